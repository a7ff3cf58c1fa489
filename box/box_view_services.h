// What the box layer asks of the views above it: the canvas knows which
// boxes are selected in a view, and the clue window shows what a drag does. The patcher view layer installs the table
// at start-up; without it no box counts as selected.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::box {

struct BoxViewServices {
    // Whether the box is selected in the view (never in a locked view).
    bool (*isSelectedInView)(t_object *box, t_object *view) = nullptr;
    // Shows a title and a text in the clue window (nothing without it).
    void (*showClue)(const char *title, const char *text) = nullptr;
};

// The installed table (all null until installed).
BoxViewServices &boxViewServices();
void installBoxViewServices(const BoxViewServices &services);

} // namespace tessel::box
