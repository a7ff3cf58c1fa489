// The object model's hot paths: a method call by selector, making and
// freeing a small object, a typed int message, and the live-object check
// that every dispatch makes.
#include <benchmark/benchmark.h>

#include <vector>

#include "object/liveness.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

struct Counter {
    t_object ob;
    t_atom_long total;
};

void *counterBang(Counter *x) {
    ++x->total;
    return nullptr;
}
void *counterInt(Counter *x, t_atom_long n) {
    x->total += n;
    return nullptr;
}

t_class *counterClass() {
    static t_class *c = [] {
        t_class *k = class_new("bench_counter", nullptr, nullptr, int32_t(sizeof(Counter)), nullptr, 0);
        // A few messages in front, as a small real class has.
        class_addmethod(k, reinterpret_cast<method>(counterBang), "assist", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(counterBang), "bang", 0);
        class_addmethod(k, reinterpret_cast<method>(counterInt), "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

void BM_ObjectMethodBySelector(benchmark::State &state) {
    auto *x = static_cast<Counter *>(object_alloc(counterClass()));
    t_symbol *bang = gensym("bang");
    for (auto _ : state) benchmark::DoNotOptimize(object_method(x, bang));
    freeobject(&x->ob);
}
BENCHMARK(BM_ObjectMethodBySelector);

void BM_ObjectNewAndFree(benchmark::State &state) {
    t_class *c = counterClass();
    for (auto _ : state) {
        auto *x = static_cast<t_object *>(object_alloc(c));
        benchmark::DoNotOptimize(x);
        freeobject(x);
    }
}
BENCHMARK(BM_ObjectNewAndFree);

void BM_TypedmessInt(benchmark::State &state) {
    auto *x = static_cast<Counter *>(object_alloc(counterClass()));
    t_symbol *sel = gensym("int");
    t_atom a;
    a.a_type = ATOMTYPE_LONG;
    a.a_w.w_long = 1;
    for (auto _ : state) benchmark::DoNotOptimize(typedmess(&x->ob, sel, 1, &a));
    freeobject(&x->ob);
}
BENCHMARK(BM_TypedmessInt);

// A resolved entry called again, as an outlet that caches its receiver's
// method does.
void BM_TypedmessCallResolvedInt(benchmark::State &state) {
    auto *x = static_cast<Counter *>(object_alloc(counterClass()));
    t_symbol *sel = gensym("int");
    t_messlist *m = typedmess_resolve(&x->ob, sel, 0);
    t_atom a;
    a.a_type = ATOMTYPE_LONG;
    a.a_w.w_long = 1;
    for (auto _ : state) benchmark::DoNotOptimize(typedmess_call(&x->ob, m, sel, 1, &a));
    freeobject(&x->ob);
}
BENCHMARK(BM_TypedmessCallResolvedInt);

void BM_IsLiveObject(benchmark::State &state) {
    std::vector<t_object *> objects;
    for (int i = 0; i < 1024; ++i) objects.push_back(static_cast<t_object *>(object_alloc(counterClass())));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tessel::object::isLiveObject(objects[i]));
        i = (i + 1) & 1023;
    }
    for (t_object *x : objects) freeobject(x);
}
BENCHMARK(BM_IsLiveObject);

void BM_IsLiveObjectFromThreads(benchmark::State &state) {
    // Made once and kept for the process: every thread reads the same set.
    static const std::vector<t_object *> objects = [] {
        std::vector<t_object *> v;
        for (int i = 0; i < 1024; ++i) v.push_back(static_cast<t_object *>(object_alloc(counterClass())));
        return v;
    }();
    size_t i = size_t(state.thread_index()) * 97;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tessel::object::isLiveObject(objects[i & 1023]));
        ++i;
    }
}
BENCHMARK(BM_IsLiveObjectFromThreads)->Threads(4);

} // namespace
