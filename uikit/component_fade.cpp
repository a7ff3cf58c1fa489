// The fade proxy and the two fades. The toolkit's components have no slot
// for a running proxy, so the proxies are kept in a table by the component
// they stand in for; an entry goes when its proxy ends or its component is
// deleted, so a component made later at the same address finds none.
#include "uikit/component_fade.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "kernel/main_thread.h"

namespace tessel::uikit {

namespace {

std::unordered_map<const juce::Component *, FadeInOutProxyComponent *> &runningProxies() {
    static std::unordered_map<const juce::Component *, FadeInOutProxyComponent *> proxies;
    return proxies;
}

} // namespace

FadeInOutProxyComponent *FadeInOutProxyComponent::of(const juce::Component &component) {
    auto &proxies = runningProxies();
    const auto it = proxies.find(&component);
    return it == proxies.end() ? nullptr : it->second;
}

FadeInOutProxyComponent::FadeInOutProxyComponent(juce::Component &target, bool fadeIn, int ms, float endScale)
    : target_(&target), alpha_(fadeIn ? 0.0f : 1.0f) {
    TESSEL_ASSERT_MAIN_THREAD();
    // The snapshot needs the component visible; it is hidden again at once.
    target.setVisible(true);
    imageScale_ = juce::Component::getApproximateScaleFactorForComponent(&target);
    image_ = target.createComponentSnapshot(target.getLocalBounds(), true, imageScale_);
    target.setVisible(false);
    setBounds(target.getBounds());
    if (juce::Component *parent = target.getParentComponent()) {
        parent->addAndMakeVisible(this);
        toBehind(&target);
    } else if (juce::ComponentPeer *peer = target.getPeer()) {
        addToDesktop(peer->getStyleFlags());
        setVisible(true);
    }
    setInterceptsMouseClicks(false, false);
    runningProxies()[&target] = this;
    target.addComponentListener(this);
    retarget(fadeIn, ms, endScale);
    startTimer(kTickMs);
}

FadeInOutProxyComponent::~FadeInOutProxyComponent() {
    stopTimer();
    image_ = juce::Image();
    if (juce::Component *target = target_.getComponent()) {
        target->removeComponentListener(this);
        auto &proxies = runningProxies();
        if (const auto it = proxies.find(target); it != proxies.end() && it->second == this) proxies.erase(it);
        if (isFadingIn()) target->setVisible(true);
    }
}

void FadeInOutProxyComponent::retarget(bool fadeIn, int ms, float endScale) {
    const float duration = float(std::max(ms, 1));
    targetAlpha_ = fadeIn ? 1.0f : 0.0f;
    alphaPerMs_ = (targetAlpha_ - alpha_) / duration;
    moveXPerMs_ = moveYPerMs_ = 0.0f;
    if (const juce::Component *target = target_.getComponent()) {
        const juce::Point<float> centre = target->getBounds().toFloat().getCentre();
        centreX_ = centre.x;
        centreY_ = centre.y;
    }
    scalePerMs_ = (endScale - 1.0f) / duration;
}

void FadeInOutProxyComponent::timerCallback() {
    if (!target_) { // its component went: nothing left to fade
        delete this;
        return;
    }
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (lastTime_ == 0) lastTime_ = now;
    const float elapsed = now >= lastTime_ ? float(now - lastTime_) : 0.0f;
    lastTime_ = now;
    alpha_ += alphaPerMs_ * elapsed;
    // Reaching the goal exactly is not the end yet; a fade turned towards
    // the opacity it already has (a rate of 0) ends at once, or it would
    // keep its component hidden for good.
    const bool ended = isFadingIn() ? (alpha_ > targetAlpha_ || alphaPerMs_ <= 0.0f)
                                    : (alpha_ < targetAlpha_ || alphaPerMs_ >= 0.0f);
    if (ended) {
        delete this;
        return;
    }
    if (moveXPerMs_ != 0.0f || moveYPerMs_ != 0.0f || scalePerMs_ != 0.0f) {
        centreX_ += moveXPerMs_ * elapsed;
        centreY_ += moveYPerMs_ * elapsed;
        scale_ += scalePerMs_ * elapsed;
        const int w = juce::roundToInt(float(image_.getWidth()) * scale_ / imageScale_);
        const int h = juce::roundToInt(float(image_.getHeight()) * scale_ / imageScale_);
        setBounds(juce::Rectangle<int>(std::max(0, w), std::max(0, h))
                      .withCentre({juce::roundToInt(centreX_), juce::roundToInt(centreY_)}));
    }
    repaint();
}

void FadeInOutProxyComponent::componentBeingDeleted(juce::Component &c) {
    c.removeComponentListener(this);
    auto &proxies = runningProxies();
    if (const auto it = proxies.find(&c); it != proxies.end() && it->second == this) proxies.erase(it);
}

void FadeInOutProxyComponent::paint(juce::Graphics &g) {
    g.setOpacity(juce::jlimit(0.0f, 1.0f, alpha_));
    g.drawImage(image_, getLocalBounds().toFloat());
}

void fadeOut(juce::Component &component, int ms, int, int, float endScale) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (FadeInOutProxyComponent *proxy = FadeInOutProxyComponent::of(component))
        proxy->retarget(false, ms, endScale);
    else if (component.isShowing() && ms > 0)
        new FadeInOutProxyComponent(component, false, ms, endScale); // deletes itself when it ends
    component.setVisible(false);
}

void fadeIn(juce::Component &component, int ms, int, int, float endScale) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (FadeInOutProxyComponent *proxy = FadeInOutProxyComponent::of(component))
        proxy->retarget(true, ms, endScale);
    else if (component.isShowing() || ms < 1)
        component.setVisible(true);
    else
        new FadeInOutProxyComponent(component, true, ms, endScale); // shows the component when it ends
}

} // namespace tessel::uikit
