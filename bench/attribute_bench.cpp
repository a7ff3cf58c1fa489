// Attribute access and notification: setting and getting a long and a float
// offset attribute through the typed accessors (the path of every attribute
// message), and object_notify to 1 and 10 attached clients.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace {

// The object header must stay first, because the kernel handles a Knob through a t_object pointer.
// The two attributes reach their fields by byte offset.
struct Knob {
    t_object ob;
    int32_t steps;
    double level;
    t_atom_long heard;
};

// Does next to nothing, so the notification benchmark measures delivery rather than the client's
// own work.
void *knobNotify(Knob *x, t_symbol *, t_symbol *, void *, void *) {
    ++x->heard;
    return nullptr;
}

t_class *knobClass() {
    // The static makes and registers the class once, whichever benchmark asks first. It has no new
    // or free method, as newKnob allocates instances straight from the class pointer.
    static t_class *c = [] {
        t_class *k = class_new("bench_knob", nullptr, nullptr, int32_t(sizeof(Knob)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(knobNotify), "notify", ATOMTYPE_CANT, 0);
        // Null getter and setter leave access to the default path, which reads and writes the
        // field at the given offset.
        class_addattr(k, attr_offset_new("steps", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Knob, steps))));
        class_addattr(k,
                      attr_offset_new("level", gensym("float64"), 0, nullptr, nullptr, int32_t(offsetof(Knob, level))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

Knob *newKnob() { return static_cast<Knob *>(object_alloc(knobClass())); }

void BM_AttrSetLong(benchmark::State &state) {
    Knob *x = newKnob();
    // Looked up before the loop, so the symbol table search is not counted as attribute access.
    t_symbol *steps = gensym("steps");
    t_atom_long v = 0;
    for (auto _ : state) object_attr_setlong(x, steps, ++v);
    freeobject(&x->ob);
}
BENCHMARK(BM_AttrSetLong);

void BM_AttrGetLong(benchmark::State &state) {
    Knob *x = newKnob();
    t_symbol *steps = gensym("steps");
    for (auto _ : state) benchmark::DoNotOptimize(object_attr_getlong(x, steps));
    freeobject(&x->ob);
}
BENCHMARK(BM_AttrGetLong);

void BM_AttrSetFloat(benchmark::State &state) {
    Knob *x = newKnob();
    t_symbol *level = gensym("level");
    double v = 0;
    // Steps through 0.5, 1.0, 1.5 and so on, so no set repeats the value before it.
    for (auto _ : state) object_attr_setfloat(x, level, v += 0.5);
    freeobject(&x->ob);
}
BENCHMARK(BM_AttrSetFloat);

void BM_AttrGetFloat(benchmark::State &state) {
    Knob *x = newKnob();
    t_symbol *level = gensym("level");
    for (auto _ : state) benchmark::DoNotOptimize(object_attr_getfloat(x, level));
    freeobject(&x->ob);
}
BENCHMARK(BM_AttrGetFloat);

// A registered sender with `clients` attached clients.
void BM_NotifyClients(benchmark::State &state) {
    Knob *server = newKnob();
    // The client count is part of the name, so the runs with 1 and 10 clients register as
    // "bench_notify_1" and "bench_notify_10".
    std::string name = "bench_notify_" + std::to_string(state.range(0));
    object_register(gensym("nobox"), gensym(name.c_str()), server);
    std::vector<Knob *> clients;
    for (int64_t i = 0; i < state.range(0); ++i) {
        clients.push_back(newKnob());
        // Attaching goes by namespace and name, not by pointer, which is why the server is
        // registered first.
        object_attach(gensym("nobox"), gensym(name.c_str()), clients.back());
    }
    t_symbol *msg = gensym("ping");
    for (auto _ : state) object_notify(server, msg, nullptr);
    // Counts deliveries, not notify calls: 100 passes with 10 clients make 1000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Clients go first, while the server they are attached to still exists.
    for (Knob *c : clients) freeobject(&c->ob);
    freeobject(&server->ob);
}
BENCHMARK(BM_NotifyClients)->Arg(1)->Arg(10);

// The common case on every hash-table store: a sender nobody listens to.
void BM_NotifyNoListeners(benchmark::State &state) {
    // Neither registered nor attached to, so the loop times what object_notify costs when there is
    // nobody to tell.
    Knob *x = newKnob();
    t_symbol *msg = gensym("ping");
    for (auto _ : state) object_notify(x, msg, nullptr);
    freeobject(&x->ob);
}
BENCHMARK(BM_NotifyNoListeners);

} // namespace
