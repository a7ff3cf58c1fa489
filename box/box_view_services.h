// What the box layer and the boxes' text fields ask of the views above
// them: the canvas knows which boxes are selected in a view, a view hands
// out its drawing context while it paints, and the clue window shows what a
// drag does. The patcher view layer installs the table at start-up; without
// it no box counts as selected, no view has a drawing context (nothing is
// painted) and no clue is shown.
#pragma once

#include "tessel/graphics/types.h"
#include "tessel/kernel/types.h"

namespace tessel::box {

struct BoxViewServices {
    // Whether the box is selected in the view (never in a locked view).
    bool (*isSelectedInView)(t_object *box, t_object *view) = nullptr;
    // patcherview_get_jgraphics.
    t_jgraphics *(*drawingContext)(t_object *view) = nullptr;
    // Shows a title and a text in the clue window (nothing without it).
    void (*showClue)(const char *title, const char *text) = nullptr;
};

// The installed table (all null until installed).
BoxViewServices &boxViewServices();
void installBoxViewServices(const BoxViewServices &services);
// The view's drawing context while it paints, else null.
t_jgraphics *viewDrawingContext(t_object *view);

} // namespace tessel::box
