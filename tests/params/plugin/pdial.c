/* A dial as a plug-in that links only the plug-in interface: a box that
 * answers "getvalueof" and "setvalueof", and so is a parameter when its
 * parameter_enable is on. It paints its value as a bar and posts every
 * value it is given, so that a test driving the program sees the
 * Parameters window reach it. */
#include <stdio.h>

#include "tessel/tessel.h"

typedef struct {
    /* Stays first, so that the object pointer the runtime passes to the methods is also a pointer
       to this struct. */
    t_jbox box;
    double value;
} t_pdial;

static t_class *pdial_class;
/* Static because ext_main gives the class its address, so it has to live as long as the class
   does. */
static int32_t pdial_type = PARAM_TYPE_FLOAT;

static void *pdial_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_pdial *x;
    t_dictionary *d = object_dictionaryarg(argc, argv);
    (void)s;
    /* Without a dictionary there is no box to describe; leaving here means nothing has been
       allocated yet. */
    if (!d) return NULL;
    x = (t_pdial *)object_alloc(pdial_class);
    if (!x) return NULL;
    if (jbox_new(&x->box, 0, argc, argv) != 0) {
        object_free(x);
        return NULL;
    }
    /* Set before the parameter is attached and the box made ready, so that whatever asks for the
       value from then on finds 0. */
    x->value = 0;
    object_parameter_dictionary_process(&x->box.b_ob, d);
    jbox_ready(&x->box);
    return x;
}

static void pdial_free(t_pdial *x) {
    /* The parameter goes first, while the box it is attached to is still whole. */
    object_parameter_free(&x->box.b_ob);
    jbox_free(&x->box);
}

static void pdial_paint(t_pdial *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r;
    if (!g) return;
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    jgraphics_set_source_rgba(g, 0.2, 0.2, 0.2, 1);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_fill(g);
    jgraphics_set_source_rgba(g, 0.3, 0.8, 0.4, 1);
    /* The bar's width is the value over 10, held to 0..1: 2.5 fills a quarter, -1 nothing and 12
       the whole box. */
    jgraphics_rectangle(g, 0, 0, r.width * (x->value < 0 ? 0 : x->value > 10 ? 1 : x->value / 10), r.height);
    jgraphics_fill(g);
}

static t_max_err pdial_getvalueof(t_pdial *x, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0) return -1;
    atom_setfloat(*av, x->value);
    return 0;
}

static t_max_err pdial_setvalueof(t_pdial *x, t_atom_long ac, t_atom *av) {
    t_object *p;
    /* An empty message counts as success: the value stays and nothing is posted or redrawn. */
    if (ac < 1 || !av) return 0;
    x->value = atom_getfloat(av);
    /* The lookup gives null while the box is no parameter, and the post then shows "?" for the
       name. */
    p = object_parameter_lookup(&x->box.b_ob);
    post("pdial: %s %.2f", p ? object_attr_getsym(p, gensym("parameter_longname"))->s_name : "?", x->value);
    jpatcher_boxnotify(x->box.b_patcher, &x->box.b_ob, gensym("redraw"));
    return 0;
}

static t_max_err pdial_notify(t_pdial *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    t_param_notify_data pnd;
    /* A notification the parameter side takes ends here, and the atoms it handed out in pnd are
       freed by this method. The others go on to the box. */
    if (object_parameter_notify(&x->box.b_ob, s, msg, sender, data, &pnd)) {
        if (pnd.argv) sysmem_freeptr(pnd.argv);
        return 0;
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

TESSEL_API void ext_main(void *module) {
    t_class *c;
    (void)module;
    c = class_new("pdial", (method)pdial_new, (method)pdial_free, (int32_t)sizeof(t_pdial), NULL, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, (method)pdial_paint, "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)pdial_getvalueof, "getvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)pdial_setvalueof, "setvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)pdial_notify, "notify", ATOMTYPE_CANT, 0);
    class_extra_storeflags(c, gensym("paramtype"), (t_object *)&pdial_type, COLLFLAG_DATA);
    class_register(gensym("box"), c);
    /* Kept for pdial_new, which allocates from it. */
    pdial_class = c;
}
