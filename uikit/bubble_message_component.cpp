// The message bubble: its text layout, fades, display timer, activity dot
// and the following of its target. A bubble deletes itself from its own
// timer or listener callbacks; every such path returns at once after it.
#include "uikit/bubble_message_component.h"

#include <algorithm>
#include <cmath>

#include "kernel/main_thread.h"
#include "uikit/foreground.h"
#include "uikit/look_and_feel.h"

namespace tessel::uikit {

namespace {

constexpr int kBlinkMs = 175;
constexpr float kMaximumTextWidth = 250.0f;
constexpr int kIndicatorRoom = 11;
constexpr float kDotSize = 9.0f;
constexpr float kOutlinedDotThickness = 2.5f;

} // namespace

// ---- the activity dot ----

ActivityIndicator::ActivityIndicator(MyBubbleMessageComponent &owner, juce::Colour on, juce::Colour off,
                                     bool outlined)
    : owner_(owner), on_(on), off_(off), outlined_(outlined) {}

// Starting the timer again restarts its interval, so messages arriving faster than every 175 ms
// keep the dot lit.
void ActivityIndicator::blink() {
    lit_ = true;
    owner_.repaint();
    startTimer(kBlinkMs);
}

void ActivityIndicator::timerCallback() {
    stopTimer();
    lit_ = false;
    owner_.repaint();
}

void ActivityIndicator::paint(juce::Graphics &g, int height) const {
    const juce::Rectangle<float> dot(4.0f, float(height) / 2.0f - 3.5f, kDotSize, kDotSize);
    // An outlined dot looks the same lit or not; only the plain one changes colour.
    if (outlined_) {
        g.setColour(on_);
        g.fillEllipse(dot);
        g.setColour(off_);
        g.drawEllipse(dot, kOutlinedDotThickness);
    } else {
        g.setColour(lit_ ? on_ : off_);
        g.fillEllipse(dot);
    }
}

// ---- the bubble ----

MyBubbleMessageComponent::MyBubbleMessageComponent() : font_(interfaceFont(13.0f, juce::Font::bold)) {}

// Components that outlive the bubble would otherwise go on calling a deleted listener.
MyBubbleMessageComponent::~MyBubbleMessageComponent() { unwatch(); }

// Must run before any placement, because getContentSize measures this layout.
void MyBubbleMessageComponent::layoutText(const juce::String &text) {
    text_ = text;
    juce::AttributedString s;
    s.setJustification(juce::Justification::left);
    s.append(text, font_, textColour_);
    textLayout_.createLayoutWithBalancedLineLengths(s, kMaximumTextWidth);
}

// Changes the text but not the bounds: the bubble keeps its size until the next placement. It
// comes to the front without taking the keyboard focus.
void MyBubbleMessageComponent::setText(const juce::String &text) {
    layoutText(text);
    toFront(false);
    repaint();
    if (activityIndicator_) activityIndicator_->blink();
}

void MyBubbleMessageComponent::unwatch() {
    for (const juce::Component::SafePointer<juce::Component> &c : watched_)
        if (c) c->removeComponentListener(this);
    watched_.clear();
}

// The target moves on the screen when it or any component holding it
// moves: all of them are heard.
void MyBubbleMessageComponent::watch(juce::Component *target) {
    // Dropping the old registrations first makes this usable both to renew the chain and, with
    // null, to stop watching.
    unwatch();
    target_ = target;
    for (juce::Component *c = target; c; c = c->getParentComponent()) {
        c->addComponentListener(this);
        watched_.emplace_back(c);
    }
}

// A single corner that shows another window, or none of the program's, is enough to count as
// covered.
bool MyBubbleMessageComponent::targetIsCovered() const {
    const juce::Rectangle<int> r = target_->getScreenBounds();
    const juce::Point<int> corners[] = {r.getTopLeft(), r.getTopRight(), r.getBottomLeft(), r.getBottomRight()};
    juce::Component *window = target_->getTopLevelComponent();
    for (const juce::Point<int> &p : corners) {
        juce::Component *found = juce::Desktop::getInstance().findComponentAt(p);
        if (!found || found->getTopLevelComponent() != window) return true;
    }
    return false;
}

void MyBubbleMessageComponent::showFor(juce::Component *target, const juce::String &text) {
    TESSEL_ASSERT_MAIN_THREAD();
    // The old target is dropped first, so its events can't move or delete the bubble meanwhile. A
    // null target therefore just changes the text.
    watch(nullptr);
    setText(text);
    if (!target) return;
    setPositionNear(target->getScreenBounds());
    watch(target);
    // In the background the bubble is placed and watches its target, but isn't made to appear.
    if (!applicationIsForeground()) return;
    // The bubble itself may lie over a corner: it must not count.
    bool clicks = false, childClicks = false;
    getInterceptsMouseClicks(clicks, childClicks);
    setInterceptsMouseClicks(false, false);
    const bool covered = targetIsCovered();
    setInterceptsMouseClicks(clicks, childClicks);
    if (covered) return;
    appear();
    if (activityIndicator_) activityIndicator_->blink();
    // With the pointer over the bubble no countdown starts; mouseExit starts it later.
    if (displayTime_ > 0 && !mouseIsOver_) startTimer(kDisplayTimer, displayTime_);
}

// Neither this nor showNear watches a target, tests for the foreground or for cover, or starts the
// display timer.
void MyBubbleMessageComponent::showAt(int x, int y, juce::Rectangle<int> area, const juce::String &text) {
    layoutText(text);
    setPositionAt(x, y, area);
    appear();
    if (activityIndicator_) activityIndicator_->blink();
}

void MyBubbleMessageComponent::showNear(juce::Rectangle<int> target, const juce::String &text) {
    layoutText(text);
    setPositionNear(target);
    appear();
    if (activityIndicator_) activityIndicator_->blink();
}

void MyBubbleMessageComponent::appear() {
    // Leaves early only when fully shown and not fading. A bubble on its way out has a target of
    // 0, so it goes on and is brought back.
    if (isVisible() && alpha_ == 1.0f && targetAlpha_ == 1.0f) return;
    // The old picture has to go before a new one is taken: paint draws the live content only at
    // full alpha or without a valid picture.
    snapshot_ = juce::Image();
    if (fadeInTime_ > 0) {
        snapshot_ = createComponentSnapshot(getLocalBounds(), true, 1.0f);
        alpha_ = 0.0f;
        targetAlpha_ = 1.0f;
        fadeEndTime_ = juce::Time::getMillisecondCounter() + juce::uint32(fadeInTime_);
        deleteWhenFaded_ = false;
        startTimer(kFadeTimer, fadeTimerInterval_);
        setVisible(true);
    } else {
        alpha_ = targetAlpha_ = 1.0f;
        stopTimer(kFadeTimer);
        setVisible(true);
        repaint();
    }
}

// May delete the bubble before returning, so a caller must not touch it afterwards.
void MyBubbleMessageComponent::disappear() {
    if (fadeOutTime_ < 1 || !isVisible()) {
        delete this;
        return;
    }
    // A fade-out already under way is left alone, so repeated calls don't postpone its end.
    if (targetAlpha_ == 0.0f) return;
    if (!snapshot_.isValid()) snapshot_ = createComponentSnapshot(getLocalBounds(), true, 1.0f);
    targetAlpha_ = 0.0f;
    fadeEndTime_ = juce::Time::getMillisecondCounter() + juce::uint32(fadeOutTime_);
    deleteWhenFaded_ = true;
    startTimer(kFadeTimer, fadeTimerInterval_);
}

void MyBubbleMessageComponent::timerCallback(int timerId) {
    if (timerId == kDisplayTimer) {
        stopTimer(kDisplayTimer);
        disappear(); // may delete this
        return;
    }
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (now < fadeEndTime_) {
        // Spreads the remaining change over the remaining ticks. With 100 ms left and a 20 ms
        // interval, alpha goes from 0 to 0.2, then with 80 ms left by 0.8 / 4 to 0.4. Late ticks
        // take larger steps, and the floor of 1 prevents overshooting.
        const float stepsLeft = float(fadeEndTime_ - now) / float(fadeTimerInterval_);
        alpha_ = juce::jlimit(0.0f, 1.0f, alpha_ + (targetAlpha_ - alpha_) / std::max(stepsLeft, 1.0f));
    } else {
        alpha_ = targetAlpha_;
        stopTimer(kFadeTimer);
        if (deleteWhenFaded_) {
            delete this;
            return;
        }
    }
    repaint();
}

void MyBubbleMessageComponent::startActivityIndicator(juce::Colour on, juce::Colour off, bool outlined) {
    // A second call keeps the existing dot and its colours. The dot adds to the content width,
    // which only the next placement takes up.
    if (!activityIndicator_) activityIndicator_ = std::make_unique<ActivityIndicator>(*this, on, off, outlined);
}

void MyBubbleMessageComponent::getContentSize(int &width, int &height) {
    // Rounded up so the body is never narrower than its text: 80.3 becomes 81, or 92 with the
    // dot's room.
    width = int(std::ceil(textLayout_.getWidth())) + (activityIndicator_ ? kIndicatorRoom : 0);
    height = int(std::ceil(textLayout_.getHeight()));
}

void MyBubbleMessageComponent::paintContent(juce::Graphics &g, int width, int height) {
    int left = 0;
    if (activityIndicator_) {
        // The width passed in includes the padding. A body of 108 leaves 97 beside the dot, so
        // text 81 wide starts at 11 + 8 = 19.
        width -= kIndicatorRoom;
        left = kIndicatorRoom;
        activityIndicator_->paint(g, height);
    }
    // Centred in the room left: the layout is only as wide as its lines.
    const float x = float(left) + (float(width) - textLayout_.getWidth()) / 2.0f;
    const float y = (float(height) - textLayout_.getHeight()) / 2.0f;
    textLayout_.draw(g, {x, y, textLayout_.getWidth(), textLayout_.getHeight()});
}

void MyBubbleMessageComponent::paint(juce::Graphics &g) {
    // At full alpha the live content is drawn, so new text shows at once; during a fade the
    // picture, which already holds what paintOverContent drew, is blended as a whole.
    if (alpha_ == 1.0f || !snapshot_.isValid()) {
        MyBubbleComponent::paint(g);
        paintOverContent(g);
        return;
    }
    g.setOpacity(alpha_);
    g.drawImageAt(snapshot_, 0, 0);
}

void MyBubbleMessageComponent::mouseEnter(const juce::MouseEvent &) {
    mouseIsOver_ = true;
    if (displayTime_ > 0) stopTimer(kDisplayTimer);
}

void MyBubbleMessageComponent::mouseExit(const juce::MouseEvent &) {
    mouseIsOver_ = false;
    // The full display time starts over when the pointer leaves, however much had passed before it
    // came.
    if (displayTime_ > 0) startTimer(kDisplayTimer, displayTime_);
}

// Goes at once, without the fade that disappear may run. Callers have to return straight after it,
// since the bubble no longer exists.
void MyBubbleMessageComponent::targetGone() {
    watch(nullptr);
    delete this;
}

void MyBubbleMessageComponent::componentMovedOrResized(juce::Component &, bool, bool) {
    // The component that moved may be a holder, so the target's own screen position is asked for
    // again.
    if (target_) setPositionNear(target_->getScreenBounds());
}

void MyBubbleMessageComponent::componentVisibilityChanged(juce::Component &) {
    // A target stops showing when a holder is hidden too, so the test is on the target and not on
    // the component reported.
    if (target_ && !target_->isShowing()) targetGone();
}

// A holder added or taken away: the target may have left the screen, or
// the chain of holders to hear has changed.
void MyBubbleMessageComponent::componentParentHierarchyChanged(juce::Component &) {
    if (!target_) return;
    if (!target_->isShowing()) targetGone();
    else watch(target_);
}

void MyBubbleMessageComponent::componentBeingDeleted(juce::Component &c) {
    if (&c == target_) {
        targetGone();
        return;
    }
    // Only a holder is going here, not the target: its entry is removed together with those
    // already null, and the bubble stays.
    c.removeComponentListener(this);
    watched_.erase(std::remove_if(watched_.begin(), watched_.end(),
                                  [&c](const juce::Component::SafePointer<juce::Component> &w) {
                                      return w.getComponent() == &c || w.getComponent() == nullptr;
                                  }),
                   watched_.end());
}

} // namespace tessel::uikit
