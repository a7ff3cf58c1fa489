// A toggle button drawn as a check box, its text in a font of the caller's
// choosing and in the toolkit's toggle-button text colour (half as strong
// while disabled): a square of the font's height less 3 at the left, a
// cross in it while on, the text after it. Without a text (a table's check
// box cell) it is the look-and-feel's tick box, centred.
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

    // The tick box's side without a text.
    static constexpr float kBoxSize = 12.0f;

    void paintButton(juce::Graphics &g, bool over, bool down) override {
        if (getButtonText().isEmpty()) {
            const float side = std::min(kBoxSize, float(getHeight()) - 2.0f);
            getLookAndFeel().drawTickBox(g, *this, (float(getWidth()) - side) * 0.5f, (float(getHeight()) - side) * 0.5f,
                                         side, side, getToggleState(), isEnabled(), over, down);
            return;
        }
        const float f = font_.getHeight(), box = f - 3.0f;
        const float w = float(getWidth()), h = float(getHeight());
        g.setColour(findColour(juce::ToggleButton::textColourId).withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
        const float y = (h - box) / 2.0f;
        g.drawRect(juce::Rectangle<float>(4.0f, y, box, box), 1.0f);
        if (getToggleState()) {
            g.drawLine(7.0f, y + 3.0f, box + 1.0f, y + box - 3.0f, 2.0f);
            g.drawLine(7.0f, y + box - 3.0f, box + 1.0f, y + 3.0f, 2.0f);
        }
        g.setFont(font_);
        const float textX = f - 1.0f + 8.0f;
        g.drawText(getButtonText(), juce::Rectangle<float>(textX, 0.0f, w - box - 8.0f, h),
                   juce::Justification::centredLeft, true);
    }

private:
    juce::Font font_;
};

} // namespace tessel::uikit
