// The label cell of a data view: a text (or a number, or a number with its
// unit) edited in place on a double click or by Return, dragged up and down
// as a number, chosen from a value menu, or set through a button at its
// left that chooses a file, opens a modal editor or clears it. Its flags
// (data_table_component.h) say which. Main thread only.
#pragma once

#include "dataview/ui/data_table_component.h"

namespace tessel::dataview {

class LabelCustomComponent : public DataTableComponent, private juce::Label::Listener, private juce::Button::Listener {
public:
    LabelCustomComponent(DataViewComponent &owner, int64_t flags, t_symbol *option);
    ~LabelCustomComponent() override;

    void refresh() override;
    void mouseHeld() override;
    bool startEditing() override;
    void showEditor() override;
    bool isEditing() const override;
    bool hasCustomPaint() const override;
    juce::TextEditor *activeEditor() const override;

    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent &e) override;

    juce::Label &label();
    juce::String buttonText() const;
    // The step a float drag takes from the character under the mouse's x.
    double dragStepAt(int x) const;
    // Opens the value menu at once (as a press or a hold would).
    void openValueMenu();

    // The up/down marker of a menu or enumeration cell at x.
    static void drawUpDownMarker(juce::Graphics &g, float x, float height, juce::Colour colour);

    class BoxyLabel;

private:
    friend class BoxyLabel;
    void labelTextChanged(juce::Label *label) override;
    void buttonClicked(juce::Button *button) override;
    void commit(const juce::String &text);
    void chooseFile();
    void editInModalWindow();
    bool dragsNumbers() const;
    bool hasUnit() const;
    void beginDrag(const juce::MouseEvent &e);
    void drag(const juce::MouseEvent &e);
    void endDrag(const juce::MouseEvent &e);
    bool valueMenuAllowed() const;

    std::unique_ptr<BoxyLabel> label_;
    std::unique_ptr<juce::TextButton> button_;
    // Number dragging.
    bool dragging_ = false;
    double dragValue_ = 0, dragStep_ = 1;
    int lastY_ = 0;
    juce::Point<int> pressedAt_;
    juce::MouseCursor savedCursor_;
};

} // namespace tessel::dataview
