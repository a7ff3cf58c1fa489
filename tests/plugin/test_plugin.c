/* A minimal plug-in written in C against the public headers only. */
#include "tessel/tessel.h"

static t_symbol *interned;

TESSEL_API void ext_main(void *module) {
    (void)module;
    interned = gensym("tessel_test_plugin_symbol");
    post("test plugin loaded: %s", interned->s_name);
}

TESSEL_API t_symbol *test_plugin_symbol(void) { return interned; }
