// A bar of the patcher window under the top toolbar or under the bar above
// it (the find bar, the message bar): it holds one bar component or none,
// sits between the left and right toolbars, and slides in below its
// reference or up behind it. While its bar slides away after being taken
// out, the last picture of the bar is shown.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "patcherview/component_positioner.h"

namespace tessel::patcherview {

class FrameBarContainer : public juce::Component {
public:
    FrameBarContainer(juce::Component &leftToolbar, juce::Component &reference, juce::Component &rightToolbar,
                      juce::Component *bar);
    ~FrameBarContainer() override;

    void setBar(juce::Component *bar); // not owned
    juce::Component *bar() const { return bar_; }
    // Slides in (shown) or out over the duration; nothing when unchanged.
    void showBar(bool shown, int durationMs);
    bool isShown() const { return shown_; }
    // Holds a bar and is shown: it takes room under the toolbar.
    bool counts() const { return bar_ && shown_; }
    void repositionAll();

    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    void setUpperOffset();

    bool shown_ = false;
    juce::Component *bar_ = nullptr;
    juce::Image snapshot_;
    std::unique_ptr<ComponentPositioner> left_, upper_, right_;
};

} // namespace tessel::patcherview
