// The cord being made on the canvas: a straight line from the fixed end to
// the pointer, in world pixels, drawn in the editing-aid layer. It takes no
// clicks and is no cord of the patcher.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::patcherview {

class NewCordComponent : public juce::Component {
public:
    explicit NewCordComponent(double thickness) : thickness_(float(thickness)) {
        setInterceptsMouseClicks(false, false);
    }

    void setEnds(juce::Point<int> fixed, juce::Point<int> free) {
        fixed_ = fixed;
        free_ = free;
        setBounds(juce::Rectangle<int>(fixed, free).expanded(4));
        repaint();
    }
    juce::Point<int> freeEnd() const { return free_; }

    void paint(juce::Graphics &g) override {
        const juce::Point<float> origin = getPosition().toFloat();
        g.setColour(juce::Colour(0xff4d4d4d));
        g.drawLine(juce::Line<float>(fixed_.toFloat() - origin, free_.toFloat() - origin), thickness_);
    }

private:
    float thickness_;
    juce::Point<int> fixed_, free_;
};

} // namespace tessel::patcherview
