// The patcher browser's two view-mode buttons, grid and list: each is a
// label (a "markup" box), an indicator light ("modeindicator": "int" 1 lit,
// 0 dark) and a click screen over both whose press reaches the browser as
// "clickscreen_mousedown". Made only for owners that choose their results
// view ("results_classname"). Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::browser {

struct ViewModeButtons {
    t_object *gridLabel = nullptr, *listLabel = nullptr;
    t_object *gridLight = nullptr, *listLight = nullptr;
    t_object *gridArea = nullptr, *listArea = nullptr;
    bool present() const { return gridArea && listArea; }
};

// The six boxes in the browser's window patcher, the click screens telling
// the listener.
ViewModeButtons makeViewModeButtons(t_object *windowPatcher, t_object *listener);
// Their rectangles in the window (fixed: the top left of the window, below
// the title and the search field).
void layOutViewModeButtons(const ViewModeButtons &b);
// Lights the list or the grid button, the chosen label in the interface's
// "parchment" colour and the other in white.
void showViewMode(const ViewModeButtons &b, bool list);
// The height the buttons take above the results.
constexpr double kViewModeButtonsHeight = 28;

void modeindicator_initclass(); // "modeindicator"

} // namespace tessel::browser
