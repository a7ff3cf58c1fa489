/* A minimal plug-in written in C against the public headers only. */
#include "tessel/tessel.h"

static t_symbol *interned;

TESSEL_API void ext_main(void *module) {
    (void)module;
    interned = gensym("tessel_test_plugin_symbol");
    post("test plugin loaded: %s", interned->s_name);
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
