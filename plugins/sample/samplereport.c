/* The sample application's report: an object that says on the console
 * what reaches its inlet, so that a click on the sample's pad is answered
 * where the user sees it. */
#include <stddef.h>

#include "tessel/tessel.h"

typedef struct {
    t_object ob;
    void *obex;
} t_samplereport;

static t_class *report_class;

static void *report_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
    (void)s;
    (void)argc;
    (void)argv;
    return object_alloc(report_class);
}

static void report_bang(t_samplereport *x) {
    (void)x;
    post("samplereport: bang");
}
static void report_int(t_samplereport *x, t_atom_long n) {
    (void)x;
    post("samplereport: %lld", (long long)n);
}
static void report_float(t_samplereport *x, double f) {
    (void)x;
    post("samplereport: %g", f);
}

TESSEL_API void ext_main(void *module) {
    t_class *c;
    (void)module;
    c = class_new("samplereport", (method)report_new, NULL, (int32_t)sizeof(t_samplereport), NULL, ATOMTYPE_GIMME,
                  0);
    class_obexoffset_set(c, (int32_t)offsetof(t_samplereport, obex));
    class_addmethod(c, (method)report_bang, "bang", 0);
    class_addmethod(c, (method)report_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)report_float, "float", ATOMTYPE_FLOAT, 0);
    class_register(gensym("box"), c);
    report_class = c;
}
