/* A box for the text prompt's black-box test: once its patcher has loaded
 * it asks the global object for "testdialog" twice, one prompt after the
 * other ("uitest first", then "uitest second"), as a patch would. */
#include <stddef.h>

#include "tessel/tessel.h"

typedef struct {
    t_object ob;
    void *obex;
} t_uitdialog;

static t_class *uitdialog_class;

static void ask(const char *title, const char *text) {
    t_object *app = (t_object *)gensym("tessel")->s_thing;
    t_atom args[2];
    if (!app) return;
    atom_setsym(args, gensym(title));
    atom_setsym(args + 1, gensym(text));
    object_method_typed(app, gensym("testdialog"), 2, args, NULL);
}

static void uitdialog_prompts(t_uitdialog *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    (void)x;
    (void)s;
    (void)argc;
    (void)argv;
    ask("uitest first", "initial");
    ask("uitest second", "again");
    post("uitdialog: done");
}

static void uitdialog_loadbang(t_uitdialog *x) {
    /* After the load: a modal loop does not run inside the patcher's load. */
    defer_low(x, (method)uitdialog_prompts, NULL, 0, NULL);
}

static void *uitdialog_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
    (void)s;
    (void)argc;
    (void)argv;
    return object_alloc(uitdialog_class);
}

TESSEL_API void ext_main(void *module) {
    t_class *c;
    (void)module;
    c = class_new("uitdialog", (method)uitdialog_new, NULL, (int32_t)sizeof(t_uitdialog), NULL, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, (int32_t)offsetof(t_uitdialog, obex));
    class_addmethod(c, (method)uitdialog_loadbang, "loadbang", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    uitdialog_class = c;
}
