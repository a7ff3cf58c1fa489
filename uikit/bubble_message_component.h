// A bubble that shows a text: it fades in and out, can hide itself a while
// after it shows (or after the pointer leaves it), can carry a small
// activity dot that blinks on every new text, and follows the component it
// points at. It deletes itself when it has faded out, when it disappears
// without a fade and when its target goes away, so holders keep it through
// a safe pointer and never delete it twice. Main thread only.
//
// A bubble shows only while the application is active (uikit/foreground.h).
// Objects get one through tessel/uikit/popup.h ("print" with "popup" on).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "uikit/bubble_component.h"

namespace tessel::uikit {

class MyBubbleMessageComponent;

// The dot beside a bubble's text: lit by a blink, out again 175 ms later.
class ActivityIndicator : private juce::Timer {
public:
    ActivityIndicator(MyBubbleMessageComponent &owner, juce::Colour on, juce::Colour off, bool outlined);
    void blink();
    void paint(juce::Graphics &g, int height) const;

private:
    void timerCallback() override;

    MyBubbleMessageComponent &owner_;
    juce::Colour on_, off_;
    bool lit_ = false, outlined_;
};

class MyBubbleMessageComponent : public MyBubbleComponent, public juce::MultiTimer, public juce::ComponentListener {
public:
    MyBubbleMessageComponent();
    ~MyBubbleMessageComponent() override;

    // Lays the text out, brings the bubble to the front without focus,
    // repaints and blinks the dot.
    void setText(const juce::String &text);
    // Shows the text next to the component and follows it; nothing shows
    // while this application is in the background or another window covers
    // a corner of the target.
    void showFor(juce::Component *target, const juce::String &text);
    // Shows the text for the screen point beside the area.
    void showAt(int x, int y, juce::Rectangle<int> area, const juce::String &text);
    // Shows the text beside the screen rectangle.
    void showNear(juce::Rectangle<int> target, const juce::String &text);
    void appear();
    // Fades out and then deletes the bubble; without a fade (or when not
    // visible) deletes it at once. The bubble must not be used afterwards.
    void disappear();

    // Creates the dot once; a second call keeps the first dot.
    void startActivityIndicator(juce::Colour on, juce::Colour off, bool outlined);
    void setFadeTimes(int inMs, int outMs) {
        fadeInTime_ = inMs;
        fadeOutTime_ = outMs;
    }
    void setDisplayTime(int ms) { displayTime_ = ms; }
    // The colour of the text laid out from now on.
    void setTextColour(juce::Colour c) { textColour_ = c; }

    const juce::String &getText() const { return text_; }
    juce::Component *getTarget() const { return target_; }
    float getAlpha() const { return alpha_; }

    void getContentSize(int &width, int &height) override;
    void paintContent(juce::Graphics &g, int width, int height) override;
    // Called after each paint of the body, for subclasses to paint on top.
    virtual void paintOverContent(juce::Graphics &) {}

    void paint(juce::Graphics &g) override;
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;

    // Which of the two timers.
    enum { kFadeTimer = 0, kDisplayTimer = 1 };
    void timerCallback(int timerId) override;

    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    void componentVisibilityChanged(juce::Component &c) override;
    void componentParentHierarchyChanged(juce::Component &c) override;
    void componentBeingDeleted(juce::Component &c) override;

private:
    void layoutText(const juce::String &text);
    void watch(juce::Component *target);
    void unwatch();
    bool targetIsCovered() const;
    void targetGone();

    juce::Colour textColour_ = juce::Colours::white;
    juce::Font font_;
    juce::String text_;
    juce::TextLayout textLayout_;
    int fadeInTime_ = 0, fadeOutTime_ = 0;
    int displayTime_ = 0; // 0: stays until told to disappear
    bool mouseIsOver_ = false;
    juce::Component *target_ = nullptr; // watched while set, with its holders
    std::vector<juce::Component::SafePointer<juce::Component>> watched_;
    float alpha_ = 1.0f, targetAlpha_ = 0.0f;
    int fadeTimerInterval_ = 33;
    juce::uint32 fadeEndTime_ = 0;
    bool deleteWhenFaded_ = false;
    juce::Image snapshot_;
    std::unique_ptr<ActivityIndicator> activityIndicator_;
};

} // namespace tessel::uikit
