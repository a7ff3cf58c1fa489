// "loom.line": a straight line along the box's top edge (its left edge when
// it is taller than wide), in "linecolor" and "linewidth" pixels wide: a
// separator between other boxes.
#include "help_box.h"

namespace {

struct Line {
    t_jbox b;
    t_jrgba linecolor;
    double linewidth;
};

t_class *lineClass = nullptr;

void *lineNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return helpbox::newBox<Line>(lineClass, JBOX_NOBORDER | JBOX_GROWBOTH, argc, argv, [](Line *x) {
        jrgba_set(&x->linecolor, 0.65, 0.65, 0.65, 1);
        x->linewidth = 1;
        // A separator lies over other boxes: in a locked patcher their
        // clicks go through it.
        object_attr_setlong(x, gensym("ignoreclick"), 1);
    });
}

void lineFree(Line *x) { jbox_free(&x->b); }

void linePaint(Line *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g) return;
    const t_rect r = helpbox::localBounds(&x->b, view);
    const double w = x->linewidth > 0 ? x->linewidth : 1;
    // Along the top or left edge: a box is drawn taller than the one unit
    // a separator is placed with.
    if (r.width >= r.height)
        helpbox::fillRect(g, t_rect{0, 0, r.width, w}, x->linecolor);
    else
        helpbox::fillRect(g, t_rect{0, 0, w, r.height}, x->linecolor);
}

} // namespace

extern "C" TESSEL_API void ext_main(void *) {
    t_class *c = class_new("loom.line", reinterpret_cast<method>(lineNew), reinterpret_cast<method>(lineFree),
                           int32_t(sizeof(Line)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<method>(linePaint), "paint", ATOMTYPE_CANT, 0);
    helpbox::colourAttribute(c, "linecolor", offsetof(Line, linecolor), "Line Color");
    helpbox::floatAttribute(c, "linewidth", offsetof(Line, linewidth), "Line Width");
    class_register(gensym("box"), c);
    lineClass = c;
}
