// "gate": the right inlet's messages leave through the open outlet, or
// nowhere while the gate is closed. The right inlet hands them to the open
// outlet itself, so the object's own methods never see them.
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

constexpr t_atom_long kGateMaxOutlets = 100;

struct Gate {
    t_object ob;
    void *obex;
    int32_t count;
    int32_t open; // 0 closed, else the open outlet counted from 1
    t_inlet *gated;
    t_outlet *outlets[kGateMaxOutlets]; // entry 0 is outlet 0
};

t_class *gateClass = nullptr;

void gateInt(Gate *x, t_atom_long n) {
    t_atom_long open = n == 0 ? 0 : n > x->count ? x->count : n < 0 ? 1 : n;
    x->open = int32_t(open);
    inlet_to(x->gated, open ? x->outlets[open - 1] : nullptr);
}

void *gateNew(t_atom_long count, t_atom_long open) {
    if (count <= 1) count = 1;
    if (count > kGateMaxOutlets) count = kGateMaxOutlets;
    auto *x = static_cast<Gate *>(object_alloc(gateClass));
    if (!x) return nullptr;
    x->count = int32_t(count);
    x->gated = inlet_new_sym(x, nullptr, nullptr, nullptr);
    for (int32_t i = x->count - 1; i >= 0; --i) x->outlets[i] = outlet_new_sym(x, nullptr);
    gateInt(x, open < 0 ? 0 : open > count ? count : open);
    return x;
}

void gateBang(Gate *x) { outlet_int(x->outlets[0], x->open); }

void gateAssist(Gate *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistInlet) {
        assistf(s, index == 0 ? " 0 Closes gate, Non-zero Opens Gate Outlet" : " Incoming Gated Messages");
        return;
    }
    assistf(s, "Gate Output %d (Currently %s)", int(index + 1), index + 1 == x->open ? "Open" : "Closed");
}

// The control inlet is cold, the gated inlet hot.
void gateInletinfo(Gate *, void *, t_atom_long index, char *t) {
    if (t) *t = index == 0 ? 1 : 0;
}

} // namespace

void gate_initclass() {
    t_class *c = class_new("gate", M(gateNew), nullptr, int32_t(sizeof(Gate)), nullptr, ATOMTYPE_DEFLONG,
                           ATOMTYPE_DEFLONG, 0);
    useObexAt(c, offsetof(Gate, obex));
    class_addmethod(c, M(gateInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(float_as_int), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(gateBang), "bang", 0);
    class_addmethod(c, M(gateAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(gateInletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    gateClass = registerBoxClass(c);
}

} // namespace tessel::builtins
