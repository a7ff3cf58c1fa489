// Fading any component out or in through an image proxy: a snapshot of the
// component stands in its place (behind it in its parent, or as a desktop
// window of its window's style), its opacity stepped every 33 ms, while the
// component itself stays hidden; the component shows again when a fade-in
// ends. A fade started while another runs only turns the running one round,
// from the opacity it has reached. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

// The distances of both fades are not used (the proxy does not travel);
// the end scale shrinks or grows the proxy about the component's centre.
void fadeOut(juce::Component &component, int ms, int dx = 0, int dy = 0, float endScale = 1.0f);
void fadeIn(juce::Component &component, int ms, int dx = 0, int dy = 0, float endScale = 1.0f);

class FadeInOutProxyComponent : public juce::Component, private juce::Timer, private juce::ComponentListener {
public:
    static constexpr int kTickMs = 33;

    // Made by the fades alone.
    FadeInOutProxyComponent(juce::Component &target, bool fadeIn, int ms, float endScale);
    ~FadeInOutProxyComponent() override;

    // The running proxy of the component, or null.
    static FadeInOutProxyComponent *of(const juce::Component &component);
    // Turns the fade towards full (fade-in) or no opacity over ms, ending
    // at the scale.
    void retarget(bool fadeIn, int ms, float endScale);

    float getAlpha() const { return alpha_; }
    float getScale() const { return scale_; }
    bool isFadingIn() const { return targetAlpha_ > 0.0f; }

    void paint(juce::Graphics &g) override;

private:
    void timerCallback() override;
    void componentBeingDeleted(juce::Component &c) override;

    juce::Component::SafePointer<juce::Component> target_;
    juce::Image image_;
    float imageScale_ = 1.0f;
    juce::uint32 lastTime_ = 0; // 0 before the first tick
    float alpha_ = 1.0f, alphaPerMs_ = 0.0f, targetAlpha_ = 0.0f;
    float centreX_ = 0.0f, centreY_ = 0.0f;
    float moveXPerMs_ = 0.0f, moveYPerMs_ = 0.0f; // always 0: the proxy does not travel
    float scale_ = 1.0f, scalePerMs_ = 0.0f;
};

} // namespace tessel::uikit
