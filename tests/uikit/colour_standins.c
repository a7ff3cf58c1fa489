/* Stand-ins for the box classes "panel", "comment" and "slider" that the
 * colour popup is built of and that come, in an application, as plug-ins
 * of its container: a panel fills itself with its "bgcolor", a comment
 * shows the text it was given with "set" or "@text", and a slider keeps a
 * value through "setvalueof" and "getvalueof". Each box posts what it was
 * told ("standin: <class> <message> ..."), so a test reads what the popup
 * did on the console. The popup makes its panels first, so this file is
 * packed as "panel" and registers all three. */
#include <stddef.h>
#include <stdio.h>

#include "tessel/tessel.h"

typedef struct {
    t_jbox box;
    t_jrgba bgcolor;
    t_jrgba textcolor;
    t_symbol *text;
    t_atom_long value;
} t_standin;

static t_class *panel_class, *comment_class, *slider_class;

static void *standin_new(t_class *c, t_atom_long ac, t_atom *av) {
    t_dictionary *d = object_dictionaryarg(ac, av);
    t_standin *x;
    if (!d || !c) return NULL;
    x = (t_standin *)object_alloc(c);
    if (!x) return NULL;
    if (jbox_new(&x->box, 0, ac, av) != 0) {
        object_free(x);
        return NULL;
    }
    x->text = gensym("");
    x->textcolor.alpha = 1;
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

static void *panel_new(t_symbol *s, t_atom_long ac, t_atom *av) {
    (void)s;
    return standin_new(panel_class, ac, av);
}
static void *comment_new(t_symbol *s, t_atom_long ac, t_atom *av) {
    (void)s;
    return standin_new(comment_class, ac, av);
}
static void *slider_new(t_symbol *s, t_atom_long ac, t_atom *av) {
    (void)s;
    return standin_new(slider_class, ac, av);
}

static void standin_free(t_standin *x) { jbox_free(&x->box); }

static void whole_rect(t_standin *x, t_object *view, t_rect *r) {
    jbox_get_rect_for_view((t_object *)x, view, r);
    r->x = r->y = 0;
}

static void panel_paint(t_standin *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r;
    if (!g) return;
    whole_rect(x, view, &r);
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_fill(g);
}

static void comment_paint(t_standin *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g || !x->text || !x->text->s_name[0]) return;
    jgraphics_set_source_jrgba(g, &x->textcolor);
    jgraphics_select_font_face(g, "Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL);
    jgraphics_set_font_size(g, 11);
    jgraphics_move_to(g, 2, 12);
    jgraphics_show_text(g, x->text->s_name);
}

static void slider_paint(t_standin *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r;
    if (!g) return;
    whole_rect(x, view, &r);
    jgraphics_set_source_rgba(g, 0.6, 0.6, 0.6, 1);
    jgraphics_rectangle(g, 0, r.height / 2 - 1, r.width * (double)x->value / 100.0, 2);
    jgraphics_fill(g);
}

static void comment_set(t_standin *x, t_symbol *s, t_atom_long ac, t_atom *av) {
    (void)s;
    x->text = ac > 0 && av && atom_gettype(av) == ATOMTYPE_SYM ? atom_getsym(av) : gensym("");
    post("standin: comment set %s", x->text->s_name);
    jbox_redraw(&x->box);
}

static t_max_err slider_getvalueof(t_standin *x, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0) return -1;
    atom_setlong(*av, x->value);
    return 0;
}

static t_max_err slider_setvalueof(t_standin *x, t_atom_long ac, t_atom *av) {
    if (ac > 0 && av) x->value = atom_getlong(av);
    post("standin: slider setvalueof %ld", (long)x->value);
    jbox_redraw(&x->box);
    return 0;
}

static void declare(t_class **slot, const char *name, method mnew, method paint) {
    t_class *c = class_new(name, mnew, (method)standin_free, (int32_t)sizeof(t_standin), NULL, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, NULL, (method)jgraphics_attr_setrgba,
                                           0, (int32_t)offsetof(t_standin, bgcolor)));
    class_attr_addattr_parse(c, "bgcolor", "paint", gensym("long"), 0, "1");
    class_addattr(c, attr_offset_array_new("textcolor", gensym("float64"), 4, 0, NULL,
                                           (method)jgraphics_attr_setrgba, 0, (int32_t)offsetof(t_standin, textcolor)));
    class_addattr(c, attr_offset_new("text", gensym("symbol"), 0, NULL, NULL, (int32_t)offsetof(t_standin, text)));
    class_addmethod(c, paint, "paint", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    *slot = c;
}

TESSEL_API void ext_main(void *module) {
    (void)module;
    declare(&panel_class, "panel", (method)panel_new, (method)panel_paint);
    declare(&comment_class, "comment", (method)comment_new, (method)comment_paint);
    class_addmethod(comment_class, (method)comment_set, "set", ATOMTYPE_GIMME, 0);
    declare(&slider_class, "slider", (method)slider_new, (method)slider_paint);
    class_addmethod(slider_class, (method)slider_getvalueof, "getvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(slider_class, (method)slider_setvalueof, "setvalueof", ATOMTYPE_CANT, 0);
}
