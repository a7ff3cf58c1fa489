// Keeps one component against an edge of another: whenever the reference
// moves or resizes, the target's near edge meets the line (stretching, its
// far edge staying) or the target is put against it (placing, its size
// kept). The window frame builds its bars from these.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::patcherview {

class ComponentPositioner : private juce::ComponentListener {
public:
    enum Edge { kLeftOf = 0, kRightOf = 1, kAbove = 2, kBelow = 3 };
    enum Mode { kStretch = 0, kPlace = 1 };

    ComponentPositioner(juce::Component &reference, juce::Component &target, Edge edge, Mode mode, int offset = 0);
    ~ComponentPositioner() override;
    ComponentPositioner(const ComponentPositioner &) = delete;
    ComponentPositioner &operator=(const ComponentPositioner &) = delete;

    void setOffset(int offset) { offset_ = offset; }
    // The target's bounds against the reference's as they are now.
    juce::Rectangle<int> positionFor(juce::Rectangle<int> reference, juce::Rectangle<int> target) const;
    void reposition();

private:
    void componentMovedOrResized(juce::Component &, bool, bool) override { reposition(); }

    juce::Component::SafePointer<juce::Component> reference_;
    juce::Component &target_;
    Edge edge_;
    Mode mode_;
    int offset_;
};

} // namespace tessel::patcherview
