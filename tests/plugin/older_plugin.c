/* A plug-in of the older interface: its entry point declares, with setup
 * and addmess, the class its loader is building, named after the file. Its
 * objects keep a running total. */
#include "tessel/tessel.h"

typedef struct {
    t_object ob;
    t_atom_long total;
} t_older;

static t_messlist *older_class;

static void *older_new(t_atom_long start) {
    t_older *x = (t_older *)newobject(older_class);
    if (x) x->total = start;
    return x;
}

static void older_int(t_older *x, t_atom_long n) { x->total += n; }

static t_atom_long older_total(t_older *x) { return x->total; }

/* The older entry point takes the module handle, not a program's arguments. */
#pragma GCC diagnostic ignored "-Wmain"
TESSEL_API void main(void *module) {
    (void)module;
    setup(&older_class, (method)older_new, NULL, (int32_t)sizeof(t_older), NULL, ATOMTYPE_DEFLONG, 0);
    addint((method)older_int);
    addmess((method)older_total, "total", ATOMTYPE_CANT, 0);
}
