// "error": while it listens (its argument, or a number into its inlet) it
// is an error subscriber and sends every posted error on out of its
// outlet as the message "error" with the error's words.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "tessel/builtins/errors.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::builtins {

namespace {

struct ErrorObject {
    t_object ob;
    void *obex;
    int32_t listening;
};

t_class *errorClass = nullptr;

void errorListen(ErrorObject *x, t_atom_long n) {
    int32_t on = n != 0 ? 1 : 0;
    if (on == x->listening) return;
    x->listening = on;
    if (on) error_subscribe(&x->ob);
    else error_unsubscribe(&x->ob);
}

void *errorNew(t_atom_long on) {
    auto *x = static_cast<ErrorObject *>(object_alloc(errorClass));
    if (!x) return nullptr;
    outlet_new_sym(x, nullptr);
    errorListen(x, on);
    return x;
}

void errorFree(ErrorObject *x) {
    if (x->listening) error_unsubscribe(&x->ob);
}

void errorFloat(ErrorObject *x, double f) { errorListen(x, truncateThrough32(f)); }

void errorError(ErrorObject *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    outlet_anything(leftOutlet(x), s, int16_t(argc), argv);
}

void errorAssist(ErrorObject *, void *, t_atom_long direction, t_atom_long, char *s) {
    assistf(s, direction == kAssistInlet ? " 1 Turns Error Listening On, 0 Turns It Off" : " Error Message Output");
}

} // namespace

void error_initclass() {
    t_class *c = class_new("error", M(errorNew), M(errorFree), int32_t(sizeof(ErrorObject)), nullptr,
                           ATOMTYPE_DEFLONG, 0);
    useObexAt(c, offsetof(ErrorObject, obex));
    class_addmethod(c, M(errorListen), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(errorFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(errorError), "error", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(errorAssist), "assist", ATOMTYPE_CANT, 0);
    errorClass = registerBoxClass(c);
}

} // namespace tessel::builtins
