/* A plug-in written in C against the public headers only. Its entry point
 * declares three box classes: "plugcounter" through the current interface
 * (attributes, "@" arguments, an inlet proxy for its step inlet), through
 * the older interface the class its loader is building (a running total
 * with a numbered inlet), and "plugswatch", an interface box whose colour
 * and background fill come from the style system and whose "addpair" edits
 * its patcher through the editing controller. */
#include <stddef.h>

#include "tessel/tessel.h"

static t_symbol *interned;

/* ---- the current interface ---- */

typedef struct {
    t_object ob;
    void *obex;
    t_atom_long count;
    t_atom_long step;
    t_symbol *label;
    int32_t in;
    t_proxy *proxy;
    t_outlet *out;
} t_plugcounter;

static t_class *counter_class;

static void *counter_new(t_symbol *s, t_atom_long ac, t_atom *av) {
    t_plugcounter *x = (t_plugcounter *)object_alloc(counter_class);
    int32_t plain;
    (void)s;
    if (!x) return NULL;
    x->step = 1;
    x->label = gensym("");
    plain = attr_args_offset((int16_t)ac, av);
    if (plain > 0 && atom_gettype(av) == ATOMTYPE_LONG) x->count = atom_getlong(av);
    x->proxy = proxy_new(x, 1, &x->in);
    x->out = outlet_new(x, NULL);
    attr_args_process(x, (int16_t)ac, av);
    return x;
}

static void counter_free(t_plugcounter *x) { proxy_delete(x->proxy); }

static void counter_bang(t_plugcounter *x) {
    x->count += x->step;
    outlet_int(x->out, x->count);
}

/* The left inlet sets the count and sends it; the right one, through the
 * proxy, sets the step. */
static void counter_int(t_plugcounter *x, t_atom_long n) {
    if (proxy_getinlet(&x->ob) == 1) {
        x->step = n;
        return;
    }
    x->count = n;
    outlet_int(x->out, x->count);
}

static void counter_reset(t_plugcounter *x) { x->count = 0; }

static void declare_counter(void) {
    t_class *c = class_new("plugcounter", (method)counter_new, (method)counter_free, (int32_t)sizeof(t_plugcounter),
                           NULL, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, (int32_t)offsetof(t_plugcounter, obex));
    class_addmethod(c, (method)counter_bang, "bang", 0);
    class_addmethod(c, (method)counter_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)counter_reset, "reset", 0);
    class_addattr(c, attr_offset_new("step", gensym("long"), 0, NULL, NULL, (int32_t)offsetof(t_plugcounter, step)));
    class_addattr(c,
                  attr_offset_new("label", gensym("symbol"), 0, NULL, NULL, (int32_t)offsetof(t_plugcounter, label)));
    class_register(gensym("box"), c);
    counter_class = c;
}

/* ---- a styled interface box ---- */

typedef struct {
    t_jbox box;
    t_jrgba swatch;
    t_jrgba fill;
} t_plugswatch;

static t_class *swatch_class;

static void *swatch_new(t_symbol *s, t_atom_long ac, t_atom *av) {
    t_dictionary *d = object_dictionaryarg(ac, av);
    t_plugswatch *x;
    (void)s;
    if (!d) return NULL;
    x = (t_plugswatch *)object_alloc(swatch_class);
    if (!x) return NULL;
    if (jbox_new(&x->box, 0, ac, av) != 0) {
        object_free(x);
        return NULL;
    }
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

static void swatch_free(t_plugswatch *x) { jbox_free(&x->box); }

/* Two boxes below the swatch, the first cabled into the second, each an
 * undoable step of the patcher's controller. */
static void swatch_addpair(t_plugswatch *x) {
    t_object *patcher = jbox_get_patcher((t_object *)x);
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : NULL;
    t_dictionary *d;
    t_object *first = NULL, *second = NULL;
    if (!controller) return;
    d = dictionary_sprintf("@tesselclass newobj @text \"t b\" @patching_rect 10. 200. 60. 22.");
    if (d) first = jpatchercontroller_createobject(controller, d, 0);
    if (d) object_free(d);
    d = dictionary_sprintf("@tesselclass newobj @text \"t b\" @patching_rect 10. 260. 60. 22.");
    if (d) second = jpatchercontroller_createobject(controller, d, 0);
    if (d) object_free(d);
    if (first && second) jpatchercontroller_connectobjects(controller, first, 0, second, 0, NULL);
}

static void declare_swatch(void) {
    t_class *c = class_new("plugswatch", (method)swatch_new, (method)swatch_free, (int32_t)sizeof(t_plugswatch), NULL,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addattr(c, attr_offset_array_new("swatchcolor", gensym("float64"), 4, 0, NULL, (method)jgraphics_attr_setrgba,
                                           0, (int32_t)offsetof(t_plugswatch, swatch)));
    class_addattr(c, attr_offset_array_new("bgfillcolor", gensym("float64"), 4, 0, NULL, NULL, 0,
                                           (int32_t)offsetof(t_plugswatch, fill)));
    class_attr_setstyle(c, "swatchcolor");
    class_attr_stylemap(c, "swatchcolor", "accentcolor");
    class_attr_setstyle(c, "bgfillcolor");
    class_attr_setfill(c, "bgfillcolor", 1);
    class_addmethod(c, (method)swatch_addpair, "addpair", 0);
    class_register(gensym("box"), c);
    swatch_class = c;
}

/* ---- the older interface ---- */

typedef struct {
    t_object ob;
    t_atom_long total;
    t_outlet *out;
} t_plugtotal;

static t_messlist *total_class;

static void *total_new(t_atom_long start) {
    t_plugtotal *x = (t_plugtotal *)newobject(total_class);
    if (!x) return NULL;
    x->total = start;
    x->out = intout(x);
    intin(x, 1);
    return x;
}

static void total_int(t_plugtotal *x, t_atom_long n) {
    x->total += n;
    outlet_int(x->out, x->total);
}

static void total_in1(t_plugtotal *x, t_atom_long n) { x->total = n; }

static void total_bang(t_plugtotal *x) { outlet_int(x->out, x->total); }

static void total_add(t_plugtotal *x, t_symbol *s, t_atom_long ac, t_atom *av) {
    t_atom_long i;
    (void)s;
    for (i = 0; i < ac; ++i) x->total += atom_getlong(av + i);
    outlet_int(x->out, x->total);
}

static void declare_total(void) {
    setup(&total_class, (method)total_new, NULL, (int32_t)sizeof(t_plugtotal), NULL, ATOMTYPE_DEFLONG, 0);
    addint((method)total_int);
    addinx((method)total_in1, 1);
    addbang((method)total_bang);
    addmess((method)total_add, "add", ATOMTYPE_GIMME, 0);
}

TESSEL_API void ext_main(void *module) {
    (void)module;
    interned = gensym("tessel_test_plugin_symbol");
    post("test plugin loaded: %s", interned->s_name);
    declare_counter();
    declare_total();
    declare_swatch();
}

TESSEL_API t_symbol *test_plugin_symbol(void) { return interned; }

/* Builds atoms through the interface and writes their text into the
 * caller's buffer: 0, or the number of the step that failed. */
TESSEL_API int32_t test_plugin_atoms(char *text, t_atom_long size) {
    t_atom atoms[4];
    t_atom *parsed = NULL;
    t_atom_long count = 0, i;
    if (atom_setlong(&atoms[0], 7) != 0) return 1;
    if (atom_getfloat(&atoms[0]) != 7.0) return 2;
    if (atom_setparse(&count, &parsed, "1.5 \"two words\" ;") != 0 || count != 3) return 3;
    for (i = 0; i < count; ++i) atoms[i + 1] = parsed[i];
    sysmem_freeptr(parsed);
    if (atom_gettext(4, atoms, &size, &text, 0) != 0) return 4;
    return 0;
}
