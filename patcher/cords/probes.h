// Run-time aids hanging on a cord: probes of the value it carries, its
// watchpoint, the animations of one cord and the process-wide cord
// animator behind the curved-cords preference.
#pragma once

#include "patcher/cords/patchline_record.h"

namespace tessel::patcher {

// The running animation of one cord (owned by the cord).
struct CordAnimation {
    double progress;   // 0 .. 1, written by each step
    double split;      // share of the time the end moves before the wiggle
    double oldx, oldy; // where the moving end started
    uint8_t startmoved, endmoved;
    uint8_t retract; // the cord frees itself when the animation ends
};

// Registers the probe, watchpoint, pulsate and animation messages and
// defines the "patchline_curved" preference.
void addCordProbeMessages(t_class *k);

// Re-creates the cord's watchpoint after a connection (watchflags set).
void reattachWatchpoint(t_cord *c);
// What the destructor needs: ends a running probe, stops the animation,
// removes the watchpoint without telling the views.
void releaseCordAids(t_cord *c);

// Starts an animation of the cord (the record, or null when none starts).
CordAnimation *startCordAnimation(t_object *l, double duration);

// The phase of the cord animator while it morphs every cord (true while it
// runs, with its progress).
bool cordAnimatorRunning(double *progress);

} // namespace tessel::patcher
