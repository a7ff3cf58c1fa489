// The built-in objects at work: an int through a chain of "+ 1" boxes made
// from box text in a patcher (per hop; the plain C chain of
// outlet_bench.cpp, BM_PlainCallChainPerHop, is the reference in the same
// run), and an expression evaluated through the expression interface
// beside the same arithmetic compiled in C (per call).
#include <benchmark/benchmark.h>

#include <vector>

#include "tessel/builtins/expr.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"

namespace {

benchmark::Counter perBuiltinItem(const benchmark::State &state, int items) {
    return benchmark::Counter(double(state.iterations()) * items,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlusBoxChainPerHop(benchmark::State &state) {
    const int hops = int(state.range(0));
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    std::vector<t_object *> boxes;
    for (int i = 0; i < hops; ++i) boxes.push_back(newobject_fromboxtext(p, "+ 1"));
    for (int i = 0; i + 1 < hops; ++i) {
        t_atom av[4];
        atom_setobj(av, boxes[size_t(i)]);
        atom_setlong(av + 1, 0);
        atom_setobj(av + 2, boxes[size_t(i) + 1]);
        atom_setlong(av + 3, 0);
        object_method_typed(p, gensym("connect"), 4, av, nullptr);
    }
    t_outlet *head = outlet_new_sym(nullptr, gensym("int"));
    outlet_add(head, jbox_get_object(boxes[0]));
    for (auto _ : state) outlet_int(head, 1);
    state.counters["ns_per_hop"] = perBuiltinItem(state, hops);
    freeobject(reinterpret_cast<t_object *>(head));
    object_free(p);
}
BENCHMARK(BM_PlusBoxChainPerHop)->Arg(10)->Arg(1000)->ArgName("hops");

void BM_ExprEvalPerCall(benchmark::State &state) {
    t_atom text;
    atom_setsym(&text, gensym("$i1 * 2 + $i2"));
    t_atom types[9];
    t_expr *e = expr_new(1, &text, types);
    t_atom args[2], result;
    atom_setlong(args, 3);
    atom_setlong(args + 1, 4);
    for (auto _ : state) {
        expr_eval(e, 2, args, &result);
        benchmark::DoNotOptimize(result);
        ++args[0].a_w.w_long;
    }
    object_free(e);
}
BENCHMARK(BM_ExprEvalPerCall);

// The reference: the same arithmetic compiled in C behind the same
// interface (argument atoms in, a result atom out), in 32 bits, behind a
// call the compiler cannot see through.
[[gnu::noinline]] int16_t timesTwoPlus(t_atom_long argc, t_atom *argv, t_atom *result) {
    if (argc < 2 || !argv || !result) return 0;
    auto a = int32_t(argv[0].a_w.w_long), b = int32_t(argv[1].a_w.w_long);
    atom_setlong(result, int32_t(uint32_t(a) * 2u + uint32_t(b)));
    return 1;
}

void BM_CompiledArithmeticPerCall(benchmark::State &state) {
    t_atom args[2], result;
    atom_setlong(args, 3);
    atom_setlong(args + 1, 4);
    for (auto _ : state) {
        timesTwoPlus(2, args, &result);
        benchmark::DoNotOptimize(result);
        ++args[0].a_w.w_long;
    }
}
BENCHMARK(BM_CompiledArithmeticPerCall);

} // namespace
