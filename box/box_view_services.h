// What the box layer asks of the views above it: the canvas knows which
// boxes are selected in a view. The patcher view layer installs the table
// at start-up; without it no box counts as selected.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::box {

struct BoxViewServices {
    // Whether the box is selected in the view (never in a locked view).
    bool (*isSelectedInView)(t_object *box, t_object *view) = nullptr;
};

// The installed table (all null until installed).
BoxViewServices &boxViewServices();
void installBoxViewServices(const BoxViewServices &services);

} // namespace tessel::box
