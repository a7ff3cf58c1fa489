// Scroll bars that hide themselves: while dynamic scroll bars are on (the
// "Show Scroll Bars" preference at "Dynamically"), a viewport's bars stay
// hidden and show only while the user scrolls with the wheel or the keys
// (at least 400 ms after the last step, then fading out over 250 ms), while
// the pointer lies on a bar's place, and briefly when the content has just
// grown past the view. Off, the viewport shows its bars as the toolkit
// decides.
//
// The toolkit's viewport sets its bars' visibility itself each time it lays
// out its content; the manager hears each such change through the bars'
// own visibility notification, takes it as what the viewport needs, and
// puts its own visibility back. So it works on any viewport, the private
// ones of lists, trees and text editors too. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessel::uikit {

class DynamicScrollBarManager;

// The manager's mouse, key, move and timer listener, alive only while
// dynamic scroll bars are on.
class DSBMMouseListener : public juce::MouseListener,
                          public juce::KeyListener,
                          private juce::Timer,
                          private juce::ComponentListener {
public:
    static constexpr int kTickMs = 100;
    // How long after the last activity the bars stay.
    static constexpr juce::uint32 kShowMs = 400;

    explicit DSBMMouseListener(DynamicScrollBarManager &manager);
    ~DSBMMouseListener() override;

    void noteActivity();
    bool isActive() const;
    // The timer's check: hides the bars once the activity is over or the
    // viewport changed its size.
    void checkHide();

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
    bool keyPressed(const juce::KeyPress &key, juce::Component *origin) override;

private:
    friend class DynamicScrollBarManager;
    void timerCallback() override { checkHide(); }
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    void showBarsUnderPointer(const juce::MouseEvent &e);

    DynamicScrollBarManager &manager_;
    juce::uint32 lastActivity_ = 0;
    bool mouseIsDown_ = false;
    int width_ = 0, height_ = 0; // the viewport's size at the last activity
};

class DynamicScrollBarManager : private juce::ComponentListener {
public:
    static constexpr int kFadeOutMs = 250;

    explicit DynamicScrollBarManager(juce::Viewport &viewport);
    ~DynamicScrollBarManager() override;

    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // Takes the setting from the program's look-and-feel ("Show Scroll
    // Bars"); the viewport calls it when made and when its look changes.
    void updateFromLookAndFeel();

    // What the viewport needs, as it last laid itself out.
    void updateScrollBars(bool horizontalNeeded, bool verticalNeeded);
    void showHorizontal(bool show, int fadeMs);
    void showVertical(bool show, int fadeMs);
    void startHideTimer();

    // A bar the content needs and that can scroll.
    bool horizontalNeeded() const;
    bool verticalNeeded() const;
    bool isAutoHidePending() const { return autoHidePending_; }
    juce::Viewport &viewport() { return viewport_; }
    juce::ScrollBar &horizontalBar() { return viewport_.getHorizontalScrollBar(); }
    juce::ScrollBar &verticalBar() { return viewport_.getVerticalScrollBar(); }

private:
    friend class DSBMMouseListener;
    void componentVisibilityChanged(juce::Component &c) override;
    // Visibility set by the manager itself, not heard as the viewport's.
    void setBarVisible(juce::ScrollBar &bar, bool visible, int fadeMs);
    static bool canScroll(const juce::ScrollBar &bar);

    juce::Viewport &viewport_;
    bool horizontalNeeded_ = false, verticalNeeded_ = false;
    bool autoHidePending_ = false;
    bool enabled_ = false;
    bool applying_ = false;
    std::unique_ptr<DSBMMouseListener> mouseListener_;
};

} // namespace tessel::uikit
