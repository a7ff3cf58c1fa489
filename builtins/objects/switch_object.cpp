// "switch": whatever arrives at the open data inlet goes straight out of
// the outlet; the other data inlets drop what arrives. The open inlet's
// receiver is the outlet itself, so the object's methods never see it.
#include <cstdlib>

#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::builtins {

namespace {

constexpr t_atom_long kSwitchMinInputs = 2;
constexpr t_atom_long kSwitchMaxInputs = 100;

struct Switch {
    t_object ob;
    void *obex;
    t_inlet *inputs[kSwitchMaxInputs]; // entry k - 1 is data input k
    int32_t open;                      // 0: none open
    int32_t count;
    t_outlet *outlet;
};

t_class *switchClass = nullptr;

void switchInt(Switch *x, t_atom_long n) {
    if (n < 0) n = n == INT64_MIN ? INT64_MAX : -n;
    if (n > x->count) n = x->count;
    if (n == x->open) return;
    if (x->open > 0) inlet_to(x->inputs[x->open - 1], nullptr);
    if (n > 0) inlet_to(x->inputs[n - 1], x->outlet);
    x->open = int32_t(n);
}

void *switchNew(t_atom_long inputs, t_atom_long open) {
    auto *x = static_cast<Switch *>(object_alloc(switchClass));
    if (!x) return nullptr;
    x->count = int32_t(inputs < 3 ? kSwitchMinInputs : inputs > kSwitchMaxInputs ? kSwitchMaxInputs : inputs);
    x->outlet = outlet_new_sym(x, nullptr);
    for (int32_t k = x->count; k >= 1; --k) x->inputs[k - 1] = inlet_new_sym(x, nullptr, nullptr, nullptr);
    switchInt(x, open < 0 ? 0 : open > x->count ? x->count : open);
    return x;
}

void switchBang(Switch *x) { outlet_int(x->outlet, x->open); }

void switchAssist(Switch *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistOutlet) assistf(s, "Output if Open Input Receives Anything");
    else if (index == 0) assistf(s, "0 Turns switch Off, Non-zero Selects Input");
    else assistf(s, "Switch Input %d (Currently %s)", int(index), index == x->open ? "Open" : "Closed");
}

// The control inlet is cold, the data inlets hot.
void switchInletinfo(Switch *, void *, t_atom_long index, char *t) {
    if (t) *t = index == 0 ? 1 : 0;
}

} // namespace

void switch_initclass() {
    t_class *c = class_new("switch", M(switchNew), nullptr, int32_t(sizeof(Switch)), nullptr, ATOMTYPE_DEFLONG,
                           ATOMTYPE_DEFLONG, 0);
    useObexAt(c, offsetof(Switch, obex));
    class_addmethod(c, M(switchInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(float_as_int), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(switchBang), "bang", 0);
    class_addmethod(c, M(switchAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(switchInletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    switchClass = registerBoxClass(c);
}

} // namespace tessel::builtins
