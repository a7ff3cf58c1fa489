// What the drawing layer's mouse and popup-menu calls ask of the patcher
// views above it: the views of a box's patcher, whether a view shows the
// presentation, and where a point of a view's canvas is on the screen. The
// views install these before the first start-up step; main thread only.
// With nothing installed a box has no view, a view shows its patching
// layout and every point is at the screen's origin.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::graphics {

struct ViewServices {
    // The first view of the box's patcher; the view after a view (null at
    // the end).
    t_object *(*firstViewOfBox)(t_object *box) = nullptr;
    t_object *(*nextView)(t_object *view) = nullptr;
    bool (*presentation)(t_object *view) = nullptr;
    void (*canvasToScreen)(t_object *view, double x, double y, int32_t *sx, int32_t *sy) = nullptr;
};

ViewServices &viewServices();

// The installed functions with their stand-ins.
t_object *firstViewOfBox(t_object *box);
t_object *nextView(t_object *view);
bool viewShowsPresentation(t_object *view);
void viewCanvasToScreen(t_object *view, double x, double y, int32_t *sx, int32_t *sy);
// The box's rectangle in the view's layout (its "presentation_rect" or
// "patching_rect"); zero where it cannot be read.
t_rect boxRectInView(t_object *box, t_object *view);

} // namespace tessel::graphics
