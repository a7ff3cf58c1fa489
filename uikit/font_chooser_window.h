// The font panel's chooser: a floating tool window, kept above the other
// windows, with a list of font families (the fixed-pitch ones only when the
// client asks), a list of styles and a list of sizes with a field to type
// one. Each change the user makes becomes the global object's
// "fontpanelfontname", "fontpanelfontface" or "fontpanelfontsize"; a part
// the targets do not share shows no selection. Its place is kept for the
// run. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/font_panel.h"

namespace tessel::uikit {

// Opens the chooser showing the font (raised where it stands when open).
void fontChooserOpen(const SelectionFont &font);
// The open chooser shows the font; a change of the fixed-pitch choice
// refills the family list once no mouse button is held.
void fontChooserUpdate(const SelectionFont &font);
void fontChooserClose();
bool fontChooserIsOpen();
// The chooser's window while it is open, else null.
juce::DocumentWindow *fontChooserWindow();

// The chooser's content, by its child components' names: "families",
// "styles", "sizes" (list boxes) and "size" (the size field).
class FontChooserComponent : public juce::Component {
public:
    FontChooserComponent();
    ~FontChooserComponent() override;

    void show(const SelectionFont &font);
    void resized() override;
    void paint(juce::Graphics &g) override;

    // The rows of the lists as shown.
    juce::StringArray families() const;
    static juce::StringArray styleNames();
    static juce::StringArray sizeTexts();
    // "12.000000" as "12", "10.500000" as "10.5".
    static juce::String sizeText(double size);

private:
    class List;
    void chooseFamily(int row);
    void chooseStyle(int row);
    void chooseSize(double size);
    void refillFamilies(bool fixedPitch);

    std::unique_ptr<List> families_, styles_, sizes_;
    juce::TextEditor sizeField_;
    juce::Label familyLabel_, styleLabel_, sizeLabel_;
    bool fixedPitch_ = false;
    bool showing_ = false; // while the lists are set to a font, not by the user
    class FixedPitchRefill;
    std::unique_ptr<FixedPitchRefill> refill_;
};

} // namespace tessel::uikit
