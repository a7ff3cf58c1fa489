/* A box for the web view's black-box test: once its patcher has loaded it
 * sends its arguments as one message out of its outlet ("readfile
 * page.html"), as a patch's message box would. */
#include <stddef.h>

#include "tessel/tessel.h"

typedef struct {
    t_object ob;
    void *obex;
    void *outlet;
    long argc;
    t_atom argv[8];
} t_webloadmess;

static t_class *webloadmess_class;

static void webloadmess_send(t_webloadmess *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    (void)s;
    (void)argc;
    (void)argv;
    if (x->argc > 0 && atom_gettype(x->argv) == ATOMTYPE_SYM)
        outlet_anything(x->outlet, atom_getsym(x->argv), (short)(x->argc - 1), x->argv + 1);
}

static void webloadmess_loadbang(t_webloadmess *x) { defer_low(x, (method)webloadmess_send, NULL, 0, NULL); }

static void *webloadmess_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_webloadmess *x = (t_webloadmess *)object_alloc(webloadmess_class);
    (void)s;
    if (!x) return NULL;
    x->outlet = outlet_new(x, NULL);
    x->argc = argc < 8 ? (long)argc : 8;
    for (long i = 0; i < x->argc; ++i) x->argv[i] = argv[i];
    return x;
}

TESSEL_API void ext_main(void *module) {
    t_class *c;
    (void)module;
    c = class_new("webloadmess", (method)webloadmess_new, NULL, (int32_t)sizeof(t_webloadmess), NULL, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, (int32_t)offsetof(t_webloadmess, obex));
    class_addmethod(c, (method)webloadmess_loadbang, "loadbang", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    webloadmess_class = c;
}
