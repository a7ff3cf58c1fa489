// The tooltip window's own search and timing. The toolkit's window looks
// only at the component under the mouse, which skips components that take
// no clicks, so its poll is replaced here: the same 123 ms poll and the
// same rules (a tip appears after the delay once the pointer rests, a new
// one replaces a shown one at once, a fast move starts the wait again).
#include "uikit/tracking_tooltip_window.h"

#include "box/tooltip_hit_test.h"
#include "kernel/main_thread.h"
#include "uikit/foreground.h"
#include "uikit/look_and_feel.h"

namespace tessel::uikit {

namespace {

// Within this time of a hide, a new tip shows at once.
constexpr juce::uint32 kReshowMs = 500;
// A pointer that moved further than this between two polls moved fast.
constexpr float kFastMove = 12.0f;

juce::String tipOf(juce::Component &c) {
    auto *client = dynamic_cast<juce::TooltipClient *>(&c);
    return client ? client->getTooltip() : juce::String();
}

} // namespace

TrackingTooltipWindow::TrackingTooltipWindow() : juce::TooltipWindow(nullptr, kDelayMs) {
    if (TesselLookAndFeel *look = programLookAndFeel()) setLookAndFeel(look);
}

TrackingTooltipWindow::~TrackingTooltipWindow() { setLookAndFeel(nullptr); }

juce::Component *TrackingTooltipWindow::getComponentUnderMouse() {
    TESSEL_ASSERT_MAIN_THREAD();
    const juce::MouseInputSource mouse = juce::Desktop::getInstance().getMainMouseSource();
    if (mouse.isTouch()) return nullptr;
    const juce::Point<int> at = mouse.getScreenPosition().roundToInt();
    const juce::ScopedValueSetter<bool> boxes(box::jbox_tooltiphittest, true);
    juce::Desktop &desktop = juce::Desktop::getInstance();
    // The frontmost window there, this one and other windows that take no
    // clicks (bubbles, proxies) left out.
    for (int i = desktop.getNumComponents(); --i >= 0;) {
        juce::Component *window = desktop.getComponent(i);
        if (!window || window == this || !window->isVisible()) continue;
        if (juce::ComponentPeer *peer = window->getPeer())
            if (peer->getStyleFlags() & juce::ComponentPeer::windowIgnoresMouseClicks) continue;
        const juce::Point<int> local = window->getLocalPoint(nullptr, at);
        if (!window->getLocalBounds().contains(local)) continue;
        for (juce::Component *c = window->getComponentAt(local); c; c = c->getParentComponent())
            if (dynamic_cast<juce::TooltipClient *>(c) && tipOf(*c).isNotEmpty()) return c;
        return nullptr;
    }
    return nullptr;
}

juce::String TrackingTooltipWindow::getTipFor(juce::Component &c) {
    if (!allowsTip()) return {};
    if (hidesTipOnClick() && juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()) return {};
    if (!applicationIsForeground()) return {};
    if (c.isCurrentlyBlockedByAnotherModalComponent()) return {};
    return tipOf(c);
}

void TrackingTooltipWindow::show(const juce::String &tip, juce::Point<int> at) {
    shown_ = tip;
    displayTip(at, tip);
    dismissed_ = false;
    repaint();
}

void TrackingTooltipWindow::hide() {
    if (isVisible()) lastHide_ = juce::Time::getApproximateMillisecondCounter();
    shown_.clear();
    hideTip();
}

void TrackingTooltipWindow::showTipFor(juce::Component *component) {
    const juce::String tip = component ? tipOf(*component) : juce::String();
    if (tip.isEmpty()) {
        hide();
        return;
    }
    lastComponent_ = component;
    lastTip_ = tip;
    show(tip, juce::Desktop::getMousePosition());
}

void TrackingTooltipWindow::mouseDown(const juce::MouseEvent &) {
    if (isVisible() && hidesTipOnClick()) dismissed_ = true;
}

void TrackingTooltipWindow::mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &) {
    if (isVisible()) dismissed_ = true;
}

void TrackingTooltipWindow::timerCallback() {
    juce::Component *under = getComponentUnderMouse();
    const juce::String tip = under ? getTipFor(*under) : juce::String();
    const juce::MouseInputSource mouse = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at = mouse.getScreenPosition();
    const bool movedFast = at.getDistanceFrom(lastMouse_) > kFastMove;
    lastMouse_ = at;
    const bool changed = tip != lastTip_ || under != lastComponent_.getComponent();
    const juce::uint32 now = juce::Time::getApproximateMillisecondCounter();
    lastComponent_ = under;
    lastTip_ = tip;
    if (changed || dismissed_ || movedFast) lastChange_ = now;
    if (isVisible() || now < lastHide_ + kReshowMs) {
        if (!under || dismissed_ || tip.isEmpty()) hide();
        else if (changed) show(tip, at.roundToInt());
        if (dismissed_ && !isVisible()) dismissed_ = false;
        return;
    }
    if (tip.isNotEmpty() && tip != shownTip() && now > lastChange_ + juce::uint32(kDelayMs) &&
        mouse.getLastMouseDownPosition() != at)
        show(tip, at.roundToInt());
}

} // namespace tessel::uikit
