/* A plug-in of the current interface: one box class, named by the build
 * (PLUGIN_CLASS), whose objects answer "value" with the number they were
 * made with. Its build also gives it a product version (PLUGIN_VERSION) and
 * marks it as one of the maker's own plug-ins, and it binds the symbol
 * "<class>_loaded" to its version text, so a host can tell which copy ran. */
#include <stddef.h>

#include "tessel/tessel.h"

#ifndef PLUGIN_CLASS
#error "PLUGIN_CLASS names the class"
#endif
#ifndef PLUGIN_VERSION
#define PLUGIN_VERSION 7, 3, 5, 0
#endif
#ifndef PLUGIN_VERSION_TEXT
#define PLUGIN_VERSION_TEXT "7.3.5"
#endif

TESSEL_OBJECT_PROPERTIES("{\"h31factoryexternal\": \"yes\", \"category\": \"test\", \"inlets\": 1}");
/* The build gives the four numbers as one definition: expand it first. */
#define APPLY(macro, ...) macro(__VA_ARGS__)
APPLY(TESSEL_PRODUCT_VERSION, PLUGIN_VERSION);

typedef struct {
    t_object ob;
    t_atom_long value;
} t_current;

static t_class *current_class;

static void *current_new(t_symbol *s, t_atom_long ac, t_atom *av) {
    t_current *x = (t_current *)object_alloc(current_class);
    (void)s;
    if (x && ac > 0) x->value = atom_getlong(av);
    return x;
}

static t_atom_long current_value(t_current *x) { return x->value; }

TESSEL_API void ext_main(void *module) {
    t_class *c;
    (void)module;
    c = class_new(PLUGIN_CLASS, (method)current_new, NULL, (int32_t)sizeof(t_current), NULL, ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)current_value, "value", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    current_class = c;
    gensym(PLUGIN_CLASS "_loaded")->s_thing = (void *)PLUGIN_VERSION_TEXT;
}

/* The older entry point takes the module handle, not a program's arguments. */
#pragma GCC diagnostic ignored "-Wmain"
/* Never called: the loader takes ext_main when both exist. */
TESSEL_API void main(void *module) {
    (void)module;
    gensym(PLUGIN_CLASS "_loaded")->s_thing = (void *)"main";
}
