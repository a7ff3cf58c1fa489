// "panel": a filled rectangle behind other boxes, in one colour (mode 0) or
// in a gradient from grad1 at the top to grad2 at the bottom (mode 1), with
// a frame of "border" pixels in bordercolor.
#include "help_box.h"

namespace {

// The panel's settings, written by the attributes through their offsets. It holds no resources
// besides the box, so panelFree has only the box to release.
struct Panel {
    t_jbox b;
    t_jrgba bgcolor, bordercolor, grad1, grad2;
    t_atom_long border, mode;
};

t_class *panelClass = nullptr;

void *panelNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return helpbox::newBox<Panel>(panelClass, JBOX_GROWBOTH, argc, argv, [](Panel *x) {
        // These stand only where the dictionary names no value, since newBox applies the saved
        // attributes afterwards. The border colour has no effect until border rises above 0.
        jrgba_set(&x->bgcolor, 0.3, 0.3, 0.3, 1);
        jrgba_set(&x->bordercolor, 0.5, 0.5, 0.5, 1);
        jrgba_set(&x->grad1, 0.3, 0.3, 0.3, 1);
        jrgba_set(&x->grad2, 0.6, 0.6, 0.6, 1);
        x->border = 0;
        x->mode = 0;
    });
}

void panelFree(Panel *x) { jbox_free(&x->b); }

void panelPaint(Panel *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g) return;
    const t_rect r = helpbox::localBounds(&x->b, view);
    // Any mode other than 1 paints the single colour.
    if (x->mode == 1) {
        // Both ends share x 0, so the colour changes only downwards. With the default greys the
        // middle row is about 0.45.
        t_jpattern *gradient = jgraphics_pattern_create_linear(0, 0, 0, r.height);
        if (gradient) {
            jgraphics_pattern_add_color_stop_rgba(gradient, 0, x->grad1.red, x->grad1.green, x->grad1.blue, x->grad1.alpha);
            jgraphics_pattern_add_color_stop_rgba(gradient, 1, x->grad2.red, x->grad2.green, x->grad2.blue, x->grad2.alpha);
            jgraphics_rectangle(g, r.x, r.y, r.width, r.height);
            jgraphics_set_source(g, gradient);
            jgraphics_fill(g);
            // The pattern belongs to this paint and is released only after the fill has used it.
            jgraphics_pattern_destroy(gradient);
        }
    } else {
        helpbox::fillRect(g, r, x->bgcolor);
    }
    // Drawn after the fill so that it lies on top. frameRect insets by half the width: a border of
    // 4 in a 100 by 50 box strokes a 96 by 46 rectangle from 2, 2, which keeps the line inside the
    // box. A border of 0 draws nothing.
    helpbox::frameRect(g, r, double(x->border), x->bordercolor);
}

} // namespace

extern "C" TESSEL_API void ext_main(void *) {
    t_class *c = class_new("panel", reinterpret_cast<method>(panelNew), reinterpret_cast<method>(panelFree),
                           int32_t(sizeof(Panel)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<method>(panelPaint), "paint", ATOMTYPE_CANT, 0);
    // Each name is tied to its field by offset, so fields may be reordered but a colour must stay
    // a t_jrgba of four doubles.
    helpbox::colourAttribute(c, "bgcolor", offsetof(Panel, bgcolor), "Background Color");
    helpbox::colourAttribute(c, "bordercolor", offsetof(Panel, bordercolor), "Border Color");
    helpbox::colourAttribute(c, "grad1", offsetof(Panel, grad1), "Gradient Color 1");
    helpbox::colourAttribute(c, "grad2", offsetof(Panel, grad2), "Gradient Color 2");
    helpbox::longAttribute(c, "border", offsetof(Panel, border), "Border Size");
    helpbox::longAttribute(c, "mode", offsetof(Panel, mode), "Color Mode");
    class_register(gensym("box"), c);
    panelClass = c;
}
