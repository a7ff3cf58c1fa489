// The signal probe listener and its bubble with the level meter. The cord
// object does the probing (its "startprobe", "getprobevalue", "showprobe",
// "exitprobe" and "endprobe"); this only drives it and shows the answers.
//
// With the "probeenable" preference on, a signal cord gets a bubble with the
// value and a 12-segment meter (3 dB a segment, a red clip segment at full
// scale), refreshed every 100 ms and its number every 300 ms; with it off the
// cord shows the value itself. A probe of a non-signal cord still ends with
// "endprobe", a mark cleared when the probe stops.
#include "kernel/toolkit_text.h"
#include "patcherview/signal_probe_listener.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kernel/main_thread.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/probes.h"

namespace tessel::patcherview {

namespace {

constexpr int kProbeBubbleStyle = 1030; // temporary, ignores clicks and keys
constexpr int kProbeFadeMs = 250;
constexpr float kProbeCornerSize = 8;
constexpr int kProbeHorizontalMargin = 12, kProbeVerticalMargin = 8;
constexpr int kProbeMeterHeight = 10; // below the text
constexpr int kProbeMinimumWidth = 53;
constexpr int kProbeTargetSide = 32; // the square around the pointer
constexpr t_atom_long kProbeValueCapacity = 16;
constexpr t_atom_long kMaxProbeText = 512;
constexpr double kProbeFloorLevel = 1e-6;
// The number changes on every third refresh.
constexpr int kProbeTextEvery = 3;

// One counter for every probe of the program: only one bubble shows at a
// time. Main thread only.
int textRefreshCounter = 0;

bool probingEnabled() { return preferences_getlong("probeenable") != 0; }

} // namespace

int probeSegmentsLit(double level) {
    const double d = std::max(level, kProbeFloorLevel);
    const long lit = std::lround(20.0 / 3.0 * std::log10(d) + 12.5);
    return int(std::clamp<long>(lit, 0, kProbeSegments));
}

bool probeClips(double level) { return std::max(level, kProbeFloorLevel) >= 1.0; }

void SignalBubbleMessageComponent::paintOverContent(juce::Graphics &g) {
    const juce::Rectangle<int> body = bodyArea();
    int contentWidth = 0, textHeight = 0;
    getContentSize(contentWidth, textHeight);
    contentWidth = body.getWidth();
    const double s = (contentWidth - 14) / 13.0;
    const int top = body.getY() + textHeight + 7;
    auto segment = [&](int i, juce::Colour c) {
        g.setColour(c);
        g.fillRect(body.getX() + int(std::lround(i * s)) + 7, top, int(std::lround(s - 1)), 5);
    };
    const int lit = probeSegmentsLit(level_);
    for (int i = 0; i < lit && i < segments_; ++i)
        segment(i, i >= 9 ? juce::Colour(255, 153, 0) : i >= 6 ? juce::Colour(214, 214, 0) : juce::Colour(0, 153, 0));
    if (probeClips(level_)) segment(segments_, juce::Colour(255, 0, 0));
}

SignalProbePatcherComponentListener::~SignalProbePatcherComponentListener() {
    stopTimer();
    if (bubble_) bubble_->disappear();
}

void SignalProbePatcherComponentListener::release(PatcherComponent &) { stop(); }

SignalProbePatcherComponentListener::Probe SignalProbePatcherComponentListener::read(t_atom_long index) const {
    Probe p;
    if (!probed_ || !probed_->cord()) return p;
    t_atom values[kProbeValueCapacity];
    t_atom *atoms = values;
    t_atom_long count = kProbeValueCapacity;
    object_method(probed_->cord(), gensym("getprobevalue"), reinterpret_cast<void *>(intptr_t(index)), &count, &atoms);
    if (count <= 0 || !atoms) return p;
    count = std::min(count, kProbeValueCapacity);
    p.any = true;
    const short first = short(atom_gettype(atoms));
    if (first == ATOMTYPE_LONG || first == ATOMTYPE_FLOAT) {
        char text[64];
        std::snprintf(text, sizeof text, "%.4f", atom_getfloat(atoms));
        p.text = text;
    } else {
        char buffer[kMaxProbeText] = "";
        char *text = buffer;
        t_atom_long size = kMaxProbeText;
        atom_gettext(count, atoms, &size, &text, 0);
        p.text = tessel::kernel::toolkitText(text);
    }
    if (count >= 2 && atom_gettype(atoms + 1) == ATOMTYPE_FLOAT) p.level = atom_getfloat(atoms + 1);
    return p;
}

void SignalProbePatcherComponentListener::showOnCord(const char *selector, double level) {
    if (!probed_ || !probed_->cord()) return;
    char repaint = 0;
    method m = object_getmethod(probed_->cord(), gensym(selector));
    if (!m) return;
    if (level >= 0)
        reinterpret_cast<void *(*)(t_object *, double, char *)>(m)(probed_->cord(), level, &repaint);
    else
        reinterpret_cast<void *(*)(t_object *, char *)>(m)(probed_->cord(), &repaint);
    if (repaint && probed_) probed_->repaint();
}

void SignalProbePatcherComponentListener::start(PatcherComponent &canvas) {
    TESSEL_ASSERT_MAIN_THREAD();
    auto *cord = dynamic_cast<PatchlineComponent *>(canvas.hoverComponent());
    if (!cord || !cord->cord()) return;
    int32_t index = -1;
    object_method(cord->cord(), gensym("startprobe"), &index);
    if (index == -1) return;
    probed_ = cord;
    const Probe first = read(index);
    if (!first.any) {
        probed_ = nullptr;
        return;
    }
    if (!probingEnabled()) {
        char repaint = 0;
        if (method m = object_getmethod(cord->cord(), gensym("showprobe")))
            reinterpret_cast<void *(*)(t_object *, double, char *)>(m)(cord->cord(), read(0).level, &repaint);
        if (repaint) {
            startTimer(kRefreshMs);
            cord->repaint();
        }
        return;
    }
    if (!jpatchline_carriestype(cord->cord(), gensym("signal"))) {
        nonSignal_ = true;
        return;
    }
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) return;
    auto *bubble = new SignalBubbleMessageComponent(); // owns itself
    bubble->setFadeTimes(kProbeFadeMs, kProbeFadeMs);
    bubble->setCornerSize(kProbeCornerSize);
    bubble->setPadding(kProbeHorizontalMargin, kProbeVerticalMargin);
    bubble->setExtraBodyHeight(kProbeMeterHeight);
    bubble->setMinimumBodyWidth(kProbeMinimumWidth);
    bubble->addToDesktop(kProbeBubbleStyle);
    bubble_ = bubble;
    const juce::Point<int> at = juce::Desktop::getMousePosition();
    bubble->showAt(at.x, at.y, juce::Rectangle<int>(kProbeTargetSide, kProbeTargetSide).withCentre(at), read(0).text);
    startTimer(kRefreshMs);
}

void SignalProbePatcherComponentListener::timerCallback() {
    const Probe p = read(0);
    if (probingEnabled()) {
        if (!bubble_) return;
        if (++textRefreshCounter >= kProbeTextEvery) {
            bubble_->setText(p.text);
            textRefreshCounter = 0;
        }
        bubble_->setLevel(p.level);
        bubble_->repaint();
        return;
    }
    showOnCord("showprobe", p.level);
}

void SignalProbePatcherComponentListener::stop() {
    stopTimer();
    if (!probingEnabled() && probed_) showOnCord("exitprobe", -1);
    if (bubble_ || nonSignal_) {
        if (probed_ && probed_->cord()) object_method(probed_->cord(), gensym("endprobe"));
        if (bubble_) bubble_->disappear();
    }
    bubble_ = nullptr;
    probed_ = nullptr;
    // Each probe decides afresh whether its cord is a signal cord.
    nonSignal_ = false;
}

void SignalProbePatcherComponentListener::patchlineRemoved(PatcherComponent &, juce::Component *cord) {
    if (cord && cord == probed_.getComponent()) stop();
}

} // namespace tessel::patcherview
