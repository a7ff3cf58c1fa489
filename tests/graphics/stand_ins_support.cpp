// The stand-in box and view classes of the drawing tests.
#include "stand_ins_support.h"

#include <cstddef>

#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/kernel/symbol.h"

namespace tessel::test {

namespace {

void canvasToScreen(StandInView *v, double cx, double cy, int32_t *sx, int32_t *sy) {
    if (sx) *sx = int32_t(v->screenX + cx);
    if (sy) *sy = int32_t(v->screenY + cy);
}
void boxComponent(StandInView *v, t_object *, void **out) {
    if (out) *out = v->boxComponent;
}
void contentComponent(StandInView *v, void **out) {
    if (out) *out = v->canvas;
}

// The class is built and registered on the first call and the same pointer is returned from then
// on. Each attribute is tied to its field by byte offset, so the type named here must fit the
// field: float64 for double, long for t_atom_long, char for char.
t_class *boxClass() {
    static t_class *c = [] {
        t_class *k = class_new("graphics_test_box", nullptr, nullptr, int32_t(sizeof(StandInBox)), nullptr, 0);
        class_addattr(k, attr_offset_new("fontname", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(StandInBox, fontname))));
        class_addattr(k, attr_offset_new("fontsize", gensym("float64"), 0, nullptr, nullptr,
                                         int32_t(offsetof(StandInBox, fontsize))));
        class_addattr(k, attr_offset_new("fontface", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(StandInBox, fontface))));
        class_addattr(k, attr_offset_array_new("patching_rect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(StandInBox, patching_rect))));
        class_addattr(k, attr_offset_array_new("presentation_rect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(StandInBox, presentation_rect))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_class *viewClass() {
    static t_class *c = [] {
        t_class *k = class_new("graphics_test_view", nullptr, nullptr, int32_t(sizeof(StandInView)), nullptr, 0);
        class_addattr(k, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                         int32_t(offsetof(StandInView, presentation))));
        // The casts drop the parameter lists and ATOMTYPE_CANT marks messages with untyped
        // arguments, so nothing checks that a sender's arguments fit the functions above. Change
        // both sides together.
        class_addmethod(k, reinterpret_cast<method>(canvasToScreen), "canvastoscreen", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(boxComponent), "boxcomponent", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(contentComponent), "patchercontentcomponent", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

// Gives a new box on each call. The two rectangles are not filled in here, so a test that reads
// them has to set them first.
StandInBox *newStandInBox() {
    auto *b = static_cast<StandInBox *>(object_alloc(boxClass()));
    b->fontname = gensym("Arial");
    b->fontsize = 12;
    b->fontface = 0;
    return b;
}

StandInView *newStandInView() {
    auto *v = static_cast<StandInView *>(object_alloc(viewClass()));
    v->presentation = 0;
    v->screenX = v->screenY = 0;
    // Until a test sets these, both component messages answer null. The view stores bare pointers,
    // so the components must outlive their use through it.
    v->boxComponent = v->canvas = nullptr;
    return v;
}

} // namespace tessel::test
