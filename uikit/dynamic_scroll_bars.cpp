// The dynamic scroll bars' manager and its listener. While the bars hide
// themselves the viewport is told to scroll without them (the wheel and the
// keys would otherwise do nothing while a bar is hidden), and the listener
// sees each wheel step and key after the viewport has scrolled.
#include "uikit/dynamic_scroll_bars.h"

#include "kernel/main_thread.h"
#include "uikit/component_fade.h"
#include "uikit/look_and_feel.h"

namespace tessel::uikit {

namespace {

juce::uint32 scrollClock() { return juce::Time::getMillisecondCounter(); }

bool isVerticalKey(const juce::KeyPress &k) {
    const int code = k.getKeyCode();
    return code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey ||
           code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey || code == juce::KeyPress::upKey ||
           code == juce::KeyPress::downKey;
}

bool isHorizontalKey(const juce::KeyPress &k) {
    const int code = k.getKeyCode();
    return isVerticalKey(k) || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;
}

} // namespace

// ---- the listener ----

DSBMMouseListener::DSBMMouseListener(DynamicScrollBarManager &manager) : manager_(manager) {
    juce::Viewport &v = manager_.viewport();
    v.addMouseListener(this, true);
    v.addKeyListener(this);
    v.addComponentListener(this);
}

DSBMMouseListener::~DSBMMouseListener() {
    stopTimer();
    juce::Viewport &v = manager_.viewport();
    v.removeMouseListener(this);
    v.removeKeyListener(this);
    v.removeComponentListener(this);
}

void DSBMMouseListener::noteActivity() {
    width_ = manager_.viewport().getWidth();
    height_ = manager_.viewport().getHeight();
    lastActivity_ = scrollClock();
}

bool DSBMMouseListener::isActive() const { return mouseIsDown_ || scrollClock() - lastActivity_ <= kShowMs; }

void DSBMMouseListener::checkHide() {
    juce::Viewport &v = manager_.viewport();
    const bool sameSize = v.getWidth() == width_ && v.getHeight() == height_;
    if (sameSize && scrollClock() - lastActivity_ <= kShowMs) return;
    stopTimer();
    manager_.autoHidePending_ = false;
    const int fade = sameSize ? DynamicScrollBarManager::kFadeOutMs : 0;
    manager_.setBarVisible(manager_.horizontalBar(), false, manager_.horizontalNeeded() ? fade : 0);
    manager_.setBarVisible(manager_.verticalBar(), false, manager_.verticalNeeded() ? fade : 0);
}

void DSBMMouseListener::componentMovedOrResized(juce::Component &, bool, bool resized) {
    if (resized && manager_.autoHidePending_) checkHide();
}

void DSBMMouseListener::showBarsUnderPointer(const juce::MouseEvent &e) {
    const juce::Point<int> at = e.getEventRelativeTo(&manager_.viewport()).getPosition();
    if (manager_.horizontalNeeded())
        manager_.showHorizontal(manager_.horizontalBar().getBounds().contains(at), 0);
    if (manager_.verticalNeeded()) manager_.showVertical(manager_.verticalBar().getBounds().contains(at), 0);
}

void DSBMMouseListener::mouseMove(const juce::MouseEvent &e) { showBarsUnderPointer(e); }
void DSBMMouseListener::mouseEnter(const juce::MouseEvent &e) { showBarsUnderPointer(e); }

void DSBMMouseListener::mouseExit(const juce::MouseEvent &) {
    manager_.showHorizontal(false, 0);
    manager_.showVertical(false, 0);
}

void DSBMMouseListener::mouseDown(const juce::MouseEvent &) { mouseIsDown_ = true; }

void DSBMMouseListener::mouseUp(const juce::MouseEvent &) {
    mouseIsDown_ = false;
    manager_.showHorizontal(false, 0);
    manager_.showVertical(false, 0);
}

void DSBMMouseListener::mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &wheel) {
    bool shown = false;
    if (wheel.deltaX != 0.0f && manager_.horizontalNeeded()) {
        manager_.autoHidePending_ = false;
        manager_.showHorizontal(true, 0);
        shown = true;
    }
    if (wheel.deltaY != 0.0f && manager_.verticalNeeded()) {
        manager_.autoHidePending_ = false;
        manager_.showVertical(true, 0);
        shown = true;
    }
    if (shown) manager_.startHideTimer();
}

bool DSBMMouseListener::keyPressed(const juce::KeyPress &key, juce::Component *) {
    // The bar is shown before the key reaches it: the viewport hands keys
    // only to a visible bar.
    if (isVerticalKey(key) && manager_.verticalNeeded()) {
        manager_.autoHidePending_ = false;
        manager_.showVertical(true, 0);
        manager_.startHideTimer();
    } else if (isHorizontalKey(key) && manager_.horizontalNeeded()) {
        manager_.autoHidePending_ = false;
        manager_.showHorizontal(true, 0);
        manager_.startHideTimer();
    }
    return false;
}

// ---- the manager ----

DynamicScrollBarManager::DynamicScrollBarManager(juce::Viewport &viewport) : viewport_(viewport) {
    horizontalNeeded_ = horizontalBar().isVisible();
    verticalNeeded_ = verticalBar().isVisible();
    horizontalBar().addComponentListener(this);
    verticalBar().addComponentListener(this);
    updateFromLookAndFeel();
}

DynamicScrollBarManager::~DynamicScrollBarManager() {
    mouseListener_.reset();
    horizontalBar().removeComponentListener(this);
    verticalBar().removeComponentListener(this);
}

void DynamicScrollBarManager::updateFromLookAndFeel() {
    auto *look = dynamic_cast<TesselLookAndFeel *>(&juce::LookAndFeel::getDefaultLookAndFeel());
    setEnabled(look && look->areScrollbarsDynamic());
}

void DynamicScrollBarManager::setEnabled(bool on) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (on == enabled_) return;
    enabled_ = on;
    // A viewport owner's own wish to scroll without bars is not kept: no
    // viewport of the program asks for it.
    viewport_.setScrollBarsShown(viewport_.isVerticalScrollBarShown(), viewport_.isHorizontalScrollBarShown(), on,
                                 on);
    if (on) {
        mouseListener_ = std::make_unique<DSBMMouseListener>(*this);
        setBarVisible(horizontalBar(), false, 0);
        setBarVisible(verticalBar(), false, 0);
    } else {
        mouseListener_.reset();
        autoHidePending_ = false;
        viewport_.resized(); // the viewport shows what it needs again
    }
}

bool DynamicScrollBarManager::canScroll(const juce::ScrollBar &bar) {
    const double total = bar.getMaximumRangeLimit() - bar.getMinimumRangeLimit();
    const double visible = bar.getCurrentRangeSize();
    return total > visible && visible > 0.0;
}

bool DynamicScrollBarManager::horizontalNeeded() const {
    return horizontalNeeded_ && canScroll(viewport_.getHorizontalScrollBar());
}

bool DynamicScrollBarManager::verticalNeeded() const {
    return verticalNeeded_ && canScroll(viewport_.getVerticalScrollBar());
}

void DynamicScrollBarManager::setBarVisible(juce::ScrollBar &bar, bool visible, int fadeMs) {
    const juce::ScopedValueSetter<bool> own(applying_, true);
    if (!visible && fadeMs > 0) fadeOut(bar, fadeMs, 0, 0, 1.0f);
    else bar.setVisible(visible);
}

void DynamicScrollBarManager::updateScrollBars(bool h, bool v) {
    const bool active = enabled_ && mouseListener_ && mouseListener_->isActive();
    if (!active) {
        setBarVisible(horizontalBar(), h && !enabled_, 0);
        setBarVisible(verticalBar(), v && !enabled_, 0);
    }
    if (!enabled_) return;
    const bool hadH = horizontalNeeded_, hadV = verticalNeeded_;
    horizontalNeeded_ = h;
    verticalNeeded_ = v;
    // A bar the content has just come to need shows for a moment.
    bool flash = false;
    if (h && !hadH && canScroll(horizontalBar())) {
        setBarVisible(horizontalBar(), true, 0);
        flash = true;
    }
    if (v && !hadV && canScroll(verticalBar())) {
        setBarVisible(verticalBar(), true, 0);
        flash = true;
    }
    if (flash) startHideTimer();
}

// The viewport sets a bar's visibility to what it needs each time it lays
// itself out. A bar it shows is hidden again at once and the request goes
// through updateScrollBars, as if the viewport had asked there; a bar it
// hides is not needed and stays hidden.
void DynamicScrollBarManager::componentVisibilityChanged(juce::Component &c) {
    if (applying_ || !enabled_) return;
    const bool requested = c.isVisible();
    if (requested) setBarVisible(static_cast<juce::ScrollBar &>(c), false, 0);
    const bool h = &c == &horizontalBar() ? requested : horizontalNeeded_;
    const bool v = &c == &verticalBar() ? requested : verticalNeeded_;
    updateScrollBars(h, v);
}

void DynamicScrollBarManager::startHideTimer() {
    if (!mouseListener_) return;
    mouseListener_->noteActivity();
    autoHidePending_ = true;
    mouseListener_->startTimer(DSBMMouseListener::kTickMs);
}

void DynamicScrollBarManager::showHorizontal(bool show, int fadeMs) {
    if (autoHidePending_ || horizontalBar().isVisible() == show) return;
    setBarVisible(horizontalBar(), show, fadeMs);
}

void DynamicScrollBarManager::showVertical(bool show, int fadeMs) {
    if ((autoHidePending_ && !show) || verticalBar().isVisible() == show) return;
    setBarVisible(verticalBar(), show, fadeMs);
}

} // namespace tessel::uikit
