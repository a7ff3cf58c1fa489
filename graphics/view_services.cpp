// The drawing layer's view calls and their answers while nothing is
// installed (see the header).
#include "graphics/view_services.h"

#include "tessel/graphics/conversions.h"
#include "tessel/kernel/symbol.h"

namespace tessel::graphics {

// Each question about a view goes through one shared table of function pointers, read afresh at
// every call, so a function installed later takes effect at once and an empty slot gives a fixed
// answer.
ViewServices &viewServices() {
    static ViewServices services;
    return services;
}

t_object *firstViewOfBox(t_object *box) {
    auto call = viewServices().firstViewOfBox;
    return call ? call(box) : nullptr;
}

t_object *nextView(t_object *view) {
    auto call = viewServices().nextView;
    return call ? call(view) : nullptr;
}

bool viewShowsPresentation(t_object *view) {
    auto call = viewServices().presentation;
    return call && call(view);
}

// Leaves sx and sy unwritten when nothing is installed, so the caller sets them to 0 beforehand.
void viewCanvasToScreen(t_object *view, double x, double y, int32_t *sx, int32_t *sy) {
    if (auto call = viewServices().canvasToScreen) call(view, x, y, sx, sy);
}

t_rect boxRectInView(t_object *box, t_object *view) {
    // A null box skips the read below and returns these zeros.
    t_rect r{0, 0, 0, 0};
    if (box) object_attr_get_rect(box, gensym(viewShowsPresentation(view) ? "presentation_rect" : "patching_rect"), &r);
    return r;
}

} // namespace tessel::graphics
