/* The sample application's pad: a box of its own that paints a filled
 * rectangle, shows another colour while the mouse is pressed on it, and
 * sends a bang out of its outlet when the mouse is released. Written in C
 * against the public headers only. */
#include <stddef.h>

#include "tessel/tessel.h"

typedef struct {
    t_jbox box;
    t_outlet *out;
    t_jrgba padcolor;     /* the colour at rest */
    t_jrgba pressedcolor; /* the colour while pressed */
    char pressed;
} t_samplepad;

static t_class *pad_class;

static void *pad_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_samplepad *x;
    t_dictionary *d = object_dictionaryarg(argc, argv);
    (void)s;
    if (!d) return NULL;
    x = (t_samplepad *)object_alloc(pad_class);
    if (!x) return NULL;
    if (jbox_new(&x->box, 0, argc, argv) != 0) {
        object_free(x);
        return NULL;
    }
    jrgba_set(&x->padcolor, 0.2, 0.45, 0.85, 1.0);
    jrgba_set(&x->pressedcolor, 0.95, 0.6, 0.1, 1.0);
    x->pressed = 0;
    x->out = outlet_new(x, NULL);
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

static void pad_free(t_samplepad *x) { jbox_free(&x->box); }

/* The views of the pad's patcher paint it again. */
static void pad_redraw(t_samplepad *x) { jpatcher_boxnotify(x->box.b_patcher, &x->box.b_ob, gensym("redraw")); }

static void pad_paint(t_samplepad *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r;
    if (!g) return;
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_set_source_jrgba(g, x->pressed ? &x->pressedcolor : &x->padcolor);
    jgraphics_fill(g);
}

static void pad_mousedown(t_samplepad *x, t_object *view, t_pt pt, long modifiers) {
    (void)view;
    (void)pt;
    (void)modifiers;
    x->pressed = 1;
    pad_redraw(x);
}

static void pad_mouseup(t_samplepad *x, t_object *view, t_pt pt, long modifiers) {
    (void)view;
    (void)pt;
    (void)modifiers;
    x->pressed = 0;
    pad_redraw(x);
    outlet_bang(x->out);
}

/* A bang from a patch cord: the same as a click. */
static void pad_bang(t_samplepad *x) { outlet_bang(x->out); }

TESSEL_API void ext_main(void *module) {
    t_class *c;
    (void)module;
    c = class_new("samplepad", (method)pad_new, (method)pad_free, (int32_t)sizeof(t_samplepad), NULL, ATOMTYPE_GIMME,
                  0);
    jbox_initclass(c, 0);
    class_addmethod(c, (method)pad_paint, "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)pad_mousedown, "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)pad_mouseup, "mouseup", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)pad_bang, "bang", 0);
    class_addattr(c, attr_offset_array_new("padcolor", gensym("float64"), 4, 0, NULL, NULL, 0,
                                           (int32_t)offsetof(t_samplepad, padcolor)));
    class_addattr(c, attr_offset_array_new("pressedcolor", gensym("float64"), 4, 0, NULL, NULL, 0,
                                           (int32_t)offsetof(t_samplepad, pressedcolor)));
    class_register(gensym("box"), c);
    pad_class = c;
}
