// The scrolling frame of a canvas: tells the view when the visible part of
// the canvas changes, draws the corner between its scroll bars, and scrolls
// smoothly to a new position over a given time.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class PatcherComponent;

class PatcherViewport : public juce::Viewport, private juce::Timer {
public:
    static constexpr int kStepMs = 33;

    explicit PatcherViewport(PatcherComponent &canvas);
    ~PatcherViewport() override;

    // To (x, y) over the duration, or at once when it is 0.
    void scrollToAnimated(int x, int y, int durationMs);
    // Keeps the position (or a running scroll's target) inside the content.
    void clampViewPosition();
    bool animating() const { return deadline_ != 0; }
    juce::Point<int> target() const { return {targetX_, targetY_}; }
    bool clampToContent = true;
    // The toolkit shows and hides the scroll bars as the content needs.
    bool dynamicScrollBars = true;

    void paint(juce::Graphics &g) override;
    void visibleAreaChanged(const juce::Rectangle<int> &area) override;

private:
    void timerCallback() override;

    PatcherComponent &canvas_;
    uint32_t deadline_ = 0;
    int targetX_ = 0, targetY_ = 0;
};

// The box snap margin preference "patcher_boxsnapmargin", in canvas pixels,
// never negative.
int boxSnapMargin();
void setBoxSnapMargin(t_atom_long margin);
// Defines the preference, once, when the first canvas is made.
void defineBoxSnapMarginPreference();

} // namespace tessel::patcherview
