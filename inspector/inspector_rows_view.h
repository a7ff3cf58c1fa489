// The component an inspector box shows: one row per visible attribute of
// the inspected object under a header per category, each with the editor
// its style asks for (a check box for on/off, a menu of choices for
// enumerations, an editable text otherwise). An edit sets the attribute at
// once.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "inspector/attribute_rows.h"

namespace tessel::inspector {

class InspectorRowsView : public juce::Component {
public:
    InspectorRowsView(t_object *inspected, int nameWidth);
    ~InspectorRowsView() override;

    // The editor of an attribute, or null when it is not shown.
    juce::Component *editor(const char *name) const;
    // The category headers, in order, and the rows' attributes in order.
    std::vector<std::string> categories() const;
    std::vector<t_symbol *> rowAttributes() const;
    // The font of the rows: the one the inspected object's font attributes
    // name, else the toolkit's default.
    const juce::Font &rowFont() const { return font_; }
    // Reads every shown value again.
    void refresh();

    void resized() override;

private:
    struct Row {
        AttributeRow model;
        std::unique_ptr<juce::Label> name;
        std::unique_ptr<juce::Component> editor;
    };
    void makeEditor(Row &row);
    void chooseFont();
    void showValue(Row &row);

    t_object *inspected_;
    int nameWidth_;
    juce::Font font_;
    juce::Viewport viewport_;
    juce::Component content_;
    std::vector<std::unique_ptr<juce::Label>> headers_;
    std::vector<std::unique_ptr<Row>> rows_;
};

} // namespace tessel::inspector
