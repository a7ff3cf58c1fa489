// The message dot's run: a linear travel over the distances along the
// cord's path, re-placed on every frame and whenever the cord changes.
#include "patcherview/patchline_message_animation.h"

#include "graphics/path.h"
#include "object/liveness.h"
#include "patcherview/patchline_component.h"
#include "patcherview/patchline_handle_component.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::patcherview {

namespace {

// Inset and diameter put the circle's centre at 1 + 6 = 7, half of kDotSize, which is the offset
// getCanvasRect subtracts; change them together or the dot leaves the cord.
const juce::Colour kDotColour = juce::Colour(59, 182, 153).withAlpha(0.77f);
constexpr float kDotInset = 1, kDotDiameter = 12;

double now() { return juce::Time::getMillisecondCounterHiRes(); }

} // namespace

PatchlineMessageAnimation::PatchlineMessageAnimation(PatchlineComponent &cord)
    : ZoomableComponent(cord.getZoom()), cord_(cord) {
    setInterceptsMouseClicks(false, false);
    cord_.addChangeListener(this);
}

// The cord component holds this animation as a member, and its broadcaster base is destroyed after
// its members, so the reference still works here.
PatchlineMessageAnimation::~PatchlineMessageAnimation() {
    stopTimer();
    cord_.removeChangeListener(this);
}

double PatchlineMessageAnimation::pathLength() const {
    return path_.getLength({}, PatchlineHandleComponent::kPathTolerance);
}

// Clearing first means that a dead cord or one without a path leaves an empty path of length 0,
// not an outdated one.
void PatchlineMessageAnimation::copyPath() {
    path_.clear();
    t_object *cord = cord_.cord();
    if (!object::isLiveObject(cord)) return;
    if (auto *drawn = static_cast<t_jpath *>(object_method(cord, gensym("getpath")))) path_ = drawn->path;
}

// Starting the timer again also replaces a pause in progress, so a finish() during the 500 ms wait
// begins at once.
void PatchlineMessageAnimation::run(double from, double to, bool loop) {
    start_ = from;
    end_ = to;
    current_ = from;
    startTime_ = now();
    looping_ = loop;
    restart_ = false;
    place();
    startTimer(kFrameMs);
}

// The path must be copied before the stop is computed, since the stop is half of the copy's
// length.
void PatchlineMessageAnimation::startLooping() {
    copyPath();
    run(0, stopDistance(), true);
}

// The dot jumps to the stop wherever it was: on a cord of 100 it runs from 50 to 100.
void PatchlineMessageAnimation::finish() {
    copyPath();
    run(stopDistance(), pathLength(), false);
}

void PatchlineMessageAnimation::changeListenerCallback(juce::ChangeBroadcaster *) {
    copyPath();
    if (!looping_) {
        end_ = pathLength();
    } else {
        end_ = stopDistance();
        // During the pause no frame is due for up to half a second, so the dot is moved to the new
        // stop here. While travelling, the next frame works it out from the new end.
        if (restart_) current_ = end_;
    }
    place();
}

// The position comes from elapsed time, not from a count of frames, so late callbacks do not slow
// the dot: 100 ms into a run from 0 to 50 it is at 20. restart_ marks that the callback ends a
// pause.
void PatchlineMessageAnimation::timerCallback() {
    double elapsed = 0;
    if (restart_) {
        current_ = start_;
        startTime_ = now();
        restart_ = false;
        // The timer still has the pause's interval and must go back to the frame interval.
        startTimer(kFrameMs);
    } else {
        elapsed = now() - startTime_;
    }
    if (elapsed < kTravelMs) {
        current_ = start_ + elapsed / kTravelMs * (end_ - start_);
    } else if (!looping_) {
        stopTimer();
        // Lets the cord component delete this animation; nothing may
        // touch it afterwards.
        cord_.messageAnimationEnded();
        return;
    } else {
        current_ = end_;
        restart_ = true;
        startTimer(kPauseMs);
    }
    place();
}

void PatchlineMessageAnimation::place() {
    updateZoomedBounds();
    repaint();
}

void PatchlineMessageAnimation::getCanvasRect(double &x, double &y, double &width, double &height) {
    juce::Point<float> p;
    if (!path_.isEmpty()) {
        // Beyond its end the path answers its last point.
        const double d = juce::jmin(current_, pathLength());
        p = path_.getPointAlongPath(float(d), {}, PatchlineHandleComponent::kPathTolerance);
    }
    // The rectangle is 16 wide for a dot square of 14, with the spare 2 units at the right and
    // bottom; the offset stays 7, so the dot is centred on the path point.
    x = p.x - kDotSize / 2;
    y = p.y - kDotSize / 2;
    width = height = kDotSize + 2;
}

void PatchlineMessageAnimation::paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) {
    juce::Path dot;
    dot.addEllipse(kDotInset, kDotInset, kDotDiameter, kDotDiameter);
    g.setColour(kDotColour);
    g.fillPath(dot, t);
}

} // namespace tessel::patcherview
