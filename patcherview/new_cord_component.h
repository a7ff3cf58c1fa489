// The cord being made on the canvas: a line from the fixed end through the
// bends the user placed to the pointer, in world pixels, drawn in the
// editing-aid layer. It takes no clicks and is no cord of the patcher. A
// cord let go without a target retracts: its loose end glides back to the
// fixed end, and the component then tells its owner that it is done.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tessel::patcherview {

class NewCordComponent : public juce::Component, private juce::Timer {
public:
    explicit NewCordComponent(double thickness) : thickness_(float(thickness)) {
        setInterceptsMouseClicks(false, false);
    }

    // The bends lie between the fixed end and the free end, in that order.
    void setEnds(juce::Point<int> fixed, juce::Point<int> free) {
        fixed_ = fixed;
        free_ = free;
        place();
    }
    void setBends(std::vector<juce::Point<int>> bends) {
        bends_ = std::move(bends);
        place();
    }
    juce::Point<int> freeEnd() const { return free_; }
    const std::vector<juce::Point<int>> &bends() const { return bends_; }

    // Glides the loose end back over the time, then calls the handler
    // (which may delete this component).
    void retract(int ms, std::function<void(NewCordComponent &)> done) {
        onRetracted_ = std::move(done);
        retractFrom_ = free_;
        retractMs_ = ms > 0 ? ms : 1;
        retractStart_ = juce::Time::getMillisecondCounterHiRes();
        startTimer(kFrameMs);
    }
    bool retracting() const { return isTimerRunning(); }

    void paint(juce::Graphics &g) override {
        const juce::Point<float> origin = getPosition().toFloat();
        juce::Path p;
        p.startNewSubPath(fixed_.toFloat() - origin);
        for (juce::Point<int> b : bends_) p.lineTo(b.toFloat() - origin);
        p.lineTo(free_.toFloat() - origin);
        g.setColour(juce::Colour(0xff4d4d4d));
        g.strokePath(p, juce::PathStrokeType(thickness_));
    }

private:
    static constexpr int kFrameMs = 16;

    void place() {
        juce::Rectangle<int> r(fixed_, free_);
        for (juce::Point<int> b : bends_) r = r.getUnion(juce::Rectangle<int>(b, b));
        setBounds(r.expanded(4));
        repaint();
    }

    // The loose end runs back along the last stretch of the line.
    void timerCallback() override {
        const double t = (juce::Time::getMillisecondCounterHiRes() - retractStart_) / retractMs_;
        const juce::Point<int> anchor = bends_.empty() ? fixed_ : bends_.back();
        if (t >= 1.0) {
            stopTimer();
            free_ = anchor;
            place();
            if (auto done = std::move(onRetracted_)) done(*this);
            return;
        }
        free_ = retractFrom_ + ((anchor - retractFrom_).toDouble() * t).roundToInt();
        place();
    }

    float thickness_;
    juce::Point<int> fixed_, free_, retractFrom_;
    std::vector<juce::Point<int>> bends_;
    std::function<void(NewCordComponent &)> onRetracted_;
    double retractStart_ = 0, retractMs_ = 1;
};

} // namespace tessel::patcherview
