// 10,000 parameter values set through a patcher's hub from a host's thread
// ("setautomationvalue", each at the next millisecond, so that each reaches
// the box through the value path: constrain, curve, live value, the box's
// "setvalueof"), beside 10,000 direct sets of the same box's value
// attribute "valueof" from the same kind of thread in the same run: the hub
// road should take at most 3 times as long. A third run sets a plain float
// attribute of an object, the floor of any attribute set.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <thread>

#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/json.h"

namespace {

// Registers two small classes, loads a one-box patcher from JSON, and in each iteration starts a
// thread that makes kSets calls and is joined before the next one. Thread start-up and join are
// therefore timed in all three benchmarks alike. The two that use the knob end by checking that it
// holds the last value sent, 9999, and report an error if it does not. registerClasses has to run
// before knobPatcher, because the JSON names the knob's class.
constexpr int kSets = 10000;

// A knob that answers "getvalueof" and "setvalueof": a parameter.
struct Knob {
    // Must stay the first member: the benchmarks cast the box's t_object pointer back to Knob to
    // read value.
    t_jbox b;
    double value;
};
t_class *knobClass = nullptr;

void *knobNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Knob *>(object_alloc(knobClass));
    if (!x || jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) return nullptr;
    // Set before the parameter dictionary is processed, so a value that arrives through
    // "setvalueof" during that step is not overwritten with 0.
    x->value = 0;
    outlet_append(x, nullptr, nullptr);
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) object_parameter_dictionary_process(&x->b.b_ob, d);
    jbox_ready(&x->b);
    return x;
}
void knobFree(Knob *x) {
    // The parameter is released while the box is still whole; jbox_free comes last.
    object_parameter_free(&x->b.b_ob);
    jbox_free(&x->b);
}
t_max_err knobGet(Knob *x, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    atom_setfloat(*av, x->value);
    return KERNEL_ERR_NONE;
}
t_max_err knobSet(Knob *x, t_atom_long ac, t_atom *av) {
    // An empty message leaves the value as it was and still reports success.
    if (ac > 0 && av) x->value = atom_getfloat(av);
    return KERNEL_ERR_NONE;
}

// A plain object with one float attribute.
struct Plain {
    t_object ob;
    double value;
};
t_class *plainClass = nullptr;

void registerClasses() {
    // Every benchmark calls this, and the library may enter a benchmark function more than once
    // while it settles the iteration count; the check keeps the classes from being made again.
    if (knobClass) return;
    t_class *c = class_new("bench_paramknob", reinterpret_cast<method>(knobNew), reinterpret_cast<method>(knobFree),
                           int32_t(sizeof(Knob)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<method>(knobGet), "getvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(knobSet), "setvalueof", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    knobClass = c;
    t_class *p = class_new("bench_plainvalue", nullptr, nullptr, int32_t(sizeof(Plain)), nullptr, 0);
    // The attribute is tied to the field by its offset, so the "float64" type has to match the
    // double in Plain.
    class_addattr(p, attr_offset_new("value", gensym("float64"), 0, nullptr, nullptr, int32_t(offsetof(Plain, value))));
    class_register(gensym("nobox"), p);
    plainClass = p;
}

t_object *knobPatcher() {
    // The id "k" is the one the benchmarks look the box up by, and the parameter_mmax of 20000
    // lies above 9999, the largest value they send.
    const std::string json =
        "{\"patcher\": {\"boxes\": [{\"box\": {\"id\": \"k\", \"tesselclass\": \"bench_paramknob\", "
        "\"patching_rect\": [0.0, 0.0, 40.0, 40.0], \"parameter_enable\": 1, \"saved_attribute_attributes\": "
        "{\"valueof\": {\"parameter_type\": 0, \"parameter_longname\": \"level\", \"parameter_mmax\": 20000.0, \"parameter_speedlim\": 0.0}}}}], "
        "\"lines\": []}}";
    t_jsonreader *reader = jsonreader_new();
    t_atom a;
    // Gives the atom a type that is not an object, so a read that stores nothing ends in the null
    // return below.
    atom_setlong(&a, 0);
    jsonreader_parse(reader, json.c_str(), t_atom_long(json.size()), &a);
    object_free(reader);
    auto *d = static_cast<t_dictionary *>(atom_getobj(&a));
    if (atom_gettype(&a) != ATOMTYPE_OBJ || !d) return nullptr;
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    // Freed whether or not a patcher was made from it.
    object_free(d);
    if (p) jpatcher_loadbang(p);
    // Registrations that were queued run now.
    for (int pass = 0; pass < 100 && sched_idledequeue() == 0; ++pass) sched_queue_service();
    sched_queue_service();
    return p;
}

void BM_ParameterValuesThroughTheHubFromAHostThread(benchmark::State &state) {
    registerClasses();
    t_object *p = knobPatcher();
    t_object *hub = p ? jpatcher_get_parameterhub(p) : nullptr;
    t_object *knob = p ? jpatcher_getboxbyid(p, gensym("k")) : nullptr;
    if (!hub || !knob) {
        state.SkipWithError("no hub");
        if (p) object_free(p);
        return;
    }
    object_method(hub, gensym("gather"), nullptr);
    object_method(hub, gensym("swap"));
    // Each value a millisecond after the one before, from the scheduler's now.
    double t = 0;
    scheduler_gettime(scheduler_fromobject(knob), &t);
    for (auto _ : state) {
        std::thread host([&] {
            for (int i = 0; i < kSets; ++i) {
                double v = double(i), ramp = 0;
                // t lives outside the timed loop, so times keep rising across iterations: from a
                // start of 500, the first thread sends 501 to 10500 and the second begins at
                // 10501. The join keeps two threads from touching it at once.
                t += 1;
                // The value, time and ramp are passed by address. The selector's gensym runs on
                // every call, so it is part of the time per set.
                object_method(hub, gensym("setautomationvalue"), reinterpret_cast<void *>(0), &v, &t, &ramp, nullptr);
            }
        });
        host.join();
    }
    // The comparison can be exact, since whole numbers of this size have an exact double form.
    if (reinterpret_cast<Knob *>(knob)->value != double(kSets - 1)) {
        std::fprintf(stderr, "value %g init %lld index %lld\n", reinterpret_cast<Knob *>(knob)->value,
                     (long long)object_parameter_is_initialized(knob),
                     (long long)object_attr_getlong(object_parameter_lookup(knob), gensym("parameter_index")));
        state.SkipWithError("values lost");
    }
    state.SetItemsProcessed(state.iterations() * kSets);
    object_free(p);
}
// The work happens on the spawned thread, which the main thread's CPU time would not show, so wall
// time is used.
BENCHMARK(BM_ParameterValuesThroughTheHubFromAHostThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectValueAttributeSets(benchmark::State &state) {
    registerClasses();
    t_object *p = knobPatcher();
    t_object *knob = p ? jpatcher_getboxbyid(p, gensym("k")) : nullptr;
    if (!knob) {
        state.SkipWithError("no box");
        if (p) object_free(p);
        return;
    }
    // Looked up once, outside the timing, so the loop holds only the attribute set.
    t_symbol *valueof = gensym("valueof");
    for (auto _ : state) {
        std::thread host([&] {
            for (int i = 0; i < kSets; ++i) object_attr_setfloat(knob, valueof, double(i));
        });
        host.join();
    }
    if (reinterpret_cast<Knob *>(knob)->value != double(kSets - 1)) state.SkipWithError("values lost");
    state.SetItemsProcessed(state.iterations() * kSets);
    object_free(p);
}
BENCHMARK(BM_DirectValueAttributeSets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainAttributeSets(benchmark::State &state) {
    registerClasses();
    // Allocated directly from the class, with no patcher, box or parameter around it.
    auto *x = static_cast<t_object *>(object_alloc(plainClass));
    t_symbol *value = gensym("value");
    for (auto _ : state) {
        std::thread host([&] {
            for (int i = 0; i < kSets; ++i) object_attr_setfloat(x, value, double(i));
        });
        host.join();
    }
    state.SetItemsProcessed(state.iterations() * kSets);
    object_free(x);
}
BENCHMARK(BM_PlainAttributeSets)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
