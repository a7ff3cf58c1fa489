// Hash-table lookups by symbol (existing and missing keys), locked and
// read-only, and stores; a std::unordered_map of the same symbols for scale.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

constexpr size_t kKeys = 4096; // a power of two: indexes wrap with a mask

std::vector<t_symbol *> makeSymbols(const char *prefix) {
    std::vector<t_symbol *> out;
    for (size_t i = 0; i < kKeys; ++i) out.push_back(gensym((prefix + std::to_string(i)).c_str()));
    return out;
}

const std::vector<t_symbol *> &present() {
    static auto v = makeSymbols("hashtab_bench_present_");
    return v;
}

const std::vector<t_symbol *> &absent() {
    static auto v = makeSymbols("hashtab_bench_absent_");
    return v;
}

// One filled table per slot count (and mode), shared by the benchmark threads.
t_hashtab *filledTable(int32_t slots, bool readonly) {
    static std::unordered_map<int64_t, t_hashtab *> tables;
    static std::mutex m;
    std::lock_guard<std::mutex> g(m);
    t_hashtab *&x = tables[int64_t(slots) * 2 + readonly];
    if (!x) {
        x = hashtab_new(slots);
        hashtab_flags(x, COLLFLAG_DATA);
        for (size_t i = 0; i < kKeys; ++i) hashtab_storelong(x, present()[i], t_atom_long(i));
        if (readonly) hashtab_readonly(x, 1);
    }
    return x;
}

void lookups(benchmark::State &state, const std::vector<t_symbol *> &keys, bool readonly) {
    t_hashtab *x = filledTable(int32_t(state.range(0)), readonly);
    size_t i = size_t(state.thread_index()) * 977;
    t_object *v = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hashtab_lookup(x, keys[i & (kKeys - 1)], &v));
        ++i;
    }
}

void BM_HashtabLookupExisting(benchmark::State &state) { lookups(state, present(), false); }
void BM_HashtabLookupMissing(benchmark::State &state) { lookups(state, absent(), false); }
void BM_HashtabLookupExistingReadOnly(benchmark::State &state) { lookups(state, present(), true); }

BENCHMARK(BM_HashtabLookupExisting)->Arg(59)->Arg(10007)->Threads(1)->Threads(4);
BENCHMARK(BM_HashtabLookupMissing)->Arg(59)->Arg(10007)->Threads(1)->Threads(4);
BENCHMARK(BM_HashtabLookupExistingReadOnly)->Arg(10007)->Threads(1)->Threads(4);

// Replaces the value of an existing key (the steady state of a namespace or
// a per-object store).
void BM_HashtabStoreReplace(benchmark::State &state) {
    t_hashtab *x = hashtab_new(int32_t(state.range(0)));
    hashtab_flags(x, COLLFLAG_DATA | COLLFLAG_NONOTIFY);
    for (size_t k = 0; k < kKeys; ++k) hashtab_storelong(x, present()[k], 0);
    size_t i = 0;
    for (auto _ : state) {
        hashtab_storelong(x, present()[i & (kKeys - 1)], t_atom_long(i));
        ++i;
    }
    freeobject(reinterpret_cast<t_object *>(x));
}
BENCHMARK(BM_HashtabStoreReplace)->Arg(59)->Arg(10007);

// Stores a new key and deletes it again: an entry object made and freed.
void BM_HashtabStoreNewAndDelete(benchmark::State &state) {
    t_hashtab *x = hashtab_new(int32_t(state.range(0)));
    hashtab_flags(x, COLLFLAG_DATA | COLLFLAG_NONOTIFY);
    for (size_t k = 0; k < kKeys; ++k) hashtab_storelong(x, present()[k], 0);
    size_t i = 0;
    for (auto _ : state) {
        t_symbol *k = absent()[i & (kKeys - 1)];
        hashtab_storelong(x, k, 1);
        hashtab_delete(x, k);
        ++i;
    }
    freeobject(reinterpret_cast<t_object *>(x));
}
BENCHMARK(BM_HashtabStoreNewAndDelete)->Arg(59)->Arg(10007);

void BM_UnorderedMapSymbolLookup(benchmark::State &state) {
    std::unordered_map<t_symbol *, t_atom_long> map;
    for (size_t k = 0; k < kKeys; ++k) map[present()[k]] = t_atom_long(k);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(present()[i & (kKeys - 1)]));
        ++i;
    }
}
BENCHMARK(BM_UnorderedMapSymbolLookup);

} // namespace
