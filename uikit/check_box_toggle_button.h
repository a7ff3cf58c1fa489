// A toggle button drawn as a check box, its text in a font of the caller's
// choosing and in the toolkit's toggle-button text colour.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

class CheckBoxToggleButton : public juce::ToggleButton {
public:
    explicit CheckBoxToggleButton(const juce::String &text = {}) : juce::ToggleButton(text) {}

    void setFont(const juce::Font &font) {
        font_ = font;
        repaint();
    }
    const juce::Font &getFont() const { return font_; }

    // The box's side.
    static constexpr float kBoxSize = 12.0f;

    void paintButton(juce::Graphics &g, bool over, bool down) override {
        const float side = std::min(kBoxSize, float(getHeight()) - 2.0f);
        const float y = (float(getHeight()) - side) * 0.5f;
        const float x = getButtonText().isEmpty() ? (float(getWidth()) - side) * 0.5f : 2.0f;
        getLookAndFeel().drawTickBox(g, *this, x, y, side, side, getToggleState(), isEnabled(), over, down);
        if (getButtonText().isEmpty()) return;
        g.setColour(findColour(juce::ToggleButton::textColourId).withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
        g.setFont(font_);
        const int textX = int(x + side) + 4;
        g.drawFittedText(getButtonText(), textX, 0, getWidth() - textX - 2, getHeight(),
                         juce::Justification::centredLeft, 1);
    }

private:
    juce::Font font_;
};

} // namespace tessel::uikit
