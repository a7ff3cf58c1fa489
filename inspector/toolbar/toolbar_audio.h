// The audio toolbar items: "toolbaraudiopower" shows whether audio runs for
// the window's patcher and switches it, "toolbarmeterslider" shows two
// output meters and a gain knob. Both talk to the mixer owner the audio
// engine keeps in the top patcher's object extension under
// "##mixerpatcherowner##"; the owner and the mixer classes ("mixer_global",
// "mixer_gaincontrol", "mixer_audiometer") belong to the audio engine and
// are reached only by name and through their messages and attributes.
// Main thread only.
#pragma once

#include <memory>

#include "inspector/toolbar/toolbar_control.h"

namespace tessel::inspector {

// The knob's gain law: value v in 0..127 is the gain (v / 100)^P, with
// P = ln(10^0.5) / ln(1.27), so 100 is unity and 127 is +10 dB.
double toolbarGainExponent();
double toolbarGainOfValue(int value);
int toolbarValueOfGain(double gain);
// A meter level 0..127 for a peak in dB (4 more above 0 dB).
int toolbarLevelOfPeak(double dB);

struct t_toolbaraudiopower {
    t_toolbarcontrol head;
    t_object *mixerowner; // attached once found
};

struct t_toolbarmeterslider {
    t_toolbarcontrol head;
    t_object *mixerowner;  // not attached
    t_object *mixerglobal; // owned
    t_object *gaincontrol; // owned; the item is attached to it
    t_object *meter;       // owned
};

class ToolbarAudioPowerComponent : public ToolbarControlComponent {
public:
    ToolbarAudioPowerComponent(ToolbarItem *item, t_object *object, t_jcontrol *control);
    ~ToolbarAudioPowerComponent() override;

    // The state colour and whether audio runs.
    juce::Colour stateColour(bool &on);

    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;

private:
    juce::Colour audio_, localAudio_;
    std::unique_ptr<juce::Drawable> icon_;
};

class ToolbarMeterSliderComponent : public ToolbarControlComponent, private juce::Timer {
public:
    static constexpr int kTimerMs = 33, kTrackWidth = 7;

    ToolbarMeterSliderComponent(ToolbarItem *item, t_object *object, t_jcontrol *control);
    ~ToolbarMeterSliderComponent() override;

    int level(int channel) const { return levels_[channel & 1]; }
    void refreshFromGain();
    // Reads the meter's peaks (also what the timer does).
    void readMeter();

    void paint(juce::Graphics &g) override;
    void enablementChanged() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    void timerCallback() override { readMeter(); }
    void knob(const juce::MouseEvent &e);
    t_toolbarmeterslider *slider() const;

    int levels_[2] = {0, 0};
};

void toolbaraudiopower_initclass();
void toolbarmeterslider_initclass();

} // namespace tessel::inspector
