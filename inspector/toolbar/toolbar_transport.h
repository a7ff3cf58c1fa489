// The transport item "toolbartransport": a ring cut into one segment per
// beat of the bar, the current beat lit while the patcher's transport runs,
// and a play or pause glyph; a click starts or stops the transport. A clock
// on the item's scheduler re-arms itself once per beat and has the
// component repainted on the main thread.
#pragma once

#include "inspector/toolbar/toolbar_control.h"

typedef struct _itm t_itm;

namespace tessel::inspector {

struct t_toolbartransport {
    t_toolbarcontrol head;
    t_itm *transport; // the patcher's transport: one reference held, attached; null without a patcher
    t_clock *clock;   // on the item's scheduler
    t_qelem *redraw;  // repaints the component on the main thread
};

class ToolbarTransportComponent : public ToolbarControlComponent {
public:
    static constexpr float kRadius = 9.5f, kRingWidth = 3.5f, kSpokeLength = 24.0f;

    using ToolbarControlComponent::ToolbarControlComponent;

    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;
};

// The milliseconds from a tick position to the next beat: beats of
// (4 / denominator) quarter notes of `ticksPerQuarter` ticks at the tempo
// (120 when 0 or less); never negative.
int toolbartransport_beatdelay(double ticks, int denominator, double ticksPerQuarter, double tempo);

void toolbartransport_initclass();

} // namespace tessel::inspector
