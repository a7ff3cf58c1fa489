// The colour cell of a data view: a rounded swatch of the cell's colour (or
// fill) that opens the program's colour popup on a click, starts a colour
// drag when dragged and takes a colour dropped on it. The popup and its
// hidden colour well are ordinary objects reporting by notification; a
// small relay object ("colorcomponentproxy") listens to both for the cell,
// and while the popup shows, a transparent click screen over the table
// closes it on a click elsewhere. Main thread only.
#pragma once

#include "dataview/ui/data_table_component.h"
#include "tessel/graphics/fill.h"

namespace tessel::dataview {

class ColorCustomComponent : public DataTableComponent, public juce::DragAndDropTarget {
public:
    ColorCustomComponent(DataViewComponent &owner, int64_t flags, t_symbol *option);
    ~ColorCustomComponent() override;

    void refresh() override;
    bool startEditing() override;
    void closePopup() override;

    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

    bool isInterestedInDragSource(const SourceDetails &details) override;
    void itemDragEnter(const SourceDetails &details) override;
    void itemDragExit(const SourceDetails &details) override;
    void itemDropped(const SourceDetails &details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    void openPopup();
    bool popupOpen() const { return popupOpen_; }
    juce::Colour colour() const { return colour_; }
    bool fillMode() const { return fillMode_; }

    // What the relay passes on.
    void colourWellNotified(t_symbol *message, t_object *sender, void *data);
    void clickedOutside();

private:
    void takeValue(void *data);
    void writeColour(const t_jrgba &c, bool bracket);
    void writeFill(const t_jfill &f, bool bracket);
    void deleteWell();

    juce::Colour colour_{juce::Colours::transparentBlack};
    bool changeOpen_ = false;
    bool popupOpen_ = false;
    bool dragHover_ = false;
    bool fillMode_ = false;
    t_jfill fill_{};
    bool dragStarted_ = false;
    t_object *well_ = nullptr;
    t_object *popup_ = nullptr;
    t_object *proxy_ = nullptr;
};

// A transparent cover over a table while a colour popup shows: a press
// anywhere on it tells its target "clickinscreen".
class DataViewClickScreenComponent : public juce::Component {
public:
    DataViewClickScreenComponent(DataViewComponent &owner, t_object *target);
    ~DataViewClickScreenComponent() override;
    void mouseDown(const juce::MouseEvent &e) override;

private:
    DataViewComponent &owner_;
    t_object *target_;
};

} // namespace tessel::dataview
