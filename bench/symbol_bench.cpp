// gensym of existing and new names, against lookups of the same names in
// std::unordered_map and absl::flat_hash_map.
#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "tessel/kernel/symbol.h"

namespace {

// Names that differ within their first eight characters, as selectors and
// attribute names mostly do.
std::vector<std::string> makeNames(size_t n, const char *suffix) {
    std::vector<std::string> names;
    names.reserve(n);
    for (size_t i = 0; i < n; ++i) names.push_back(std::to_string(i * 2654435761u % 1000003) + suffix);
    return names;
}

const std::vector<std::string> &existing() {
    static auto names = [] {
        auto v = makeNames(4096, "_bench_existing");
        for (auto &s : v) gensym(s.c_str());
        return v;
    }();
    return names;
}

void BM_GensymExisting(benchmark::State &state) {
    const auto &names = existing();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gensym(names[i].c_str()));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_GensymExisting);

void BM_UnorderedMapLookup(benchmark::State &state) {
    const auto &names = existing();
    std::unordered_map<std::string, int> map;
    for (size_t k = 0; k < names.size(); ++k) map[names[k]] = int(k);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(names[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_UnorderedMapLookup);

void BM_FlatHashMapLookup(benchmark::State &state) {
    const auto &names = existing();
    absl::flat_hash_map<std::string, int> map;
    for (size_t k = 0; k < names.size(); ++k) map[names[k]] = int(k);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(names[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_FlatHashMapLookup);


void BM_GensymExistingThreads(benchmark::State &state) {
    const auto &names = existing();
    size_t i = size_t(state.thread_index()) * 97;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gensym(names[i & 4095].c_str()));
        ++i;
    }
}
BENCHMARK(BM_GensymExistingThreads)->Threads(1)->Threads(4)->Threads(8);

// Names that share their first eight characters, as box texts and numbered
// names do: the chain is chosen by the whole name, so they cost what other
// names cost.
void BM_GensymSharedPrefix(benchmark::State &state) {
    static auto names = [] {
        std::vector<std::string> v;
        for (int i = 0; i < 256; ++i) v.push_back("shared_prefix_" + std::to_string(i));
        for (auto &s : v) gensym(s.c_str());
        return v;
    }();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gensym(names[i].c_str()));
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_GensymSharedPrefix);

void BM_GensymNew(benchmark::State &state) {
    size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        snprintf(buf, sizeof buf, "%zu_%d_bench_new", i++, int(state.thread_index()));
        benchmark::DoNotOptimize(gensym(buf));
    }
}
// Every new name stays for good, so a bounded count keeps the table at the
// size of a large session rather than growing without end.
BENCHMARK(BM_GensymNew)->Iterations(50000);

} // namespace
