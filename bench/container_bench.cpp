// Opening a container of 1,000 members (its directory read and parsed) and
// finding every member by name.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "files/path_table.h"
#include "tessel/files/container.h"
#include "tessel/files/container_writer.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

using tessel::test::TempFolder;

constexpr int kMembers = 1000;
constexpr t_fourcc kContainer = 0x74734063; // ts@c

// Writes the container once and keeps the member names as symbols, so the timed loops spend
// nothing on building strings or calling gensym.
struct Fixture {
    // Must stay declared before folder, whose initializer calls scratch.path(); members are
    // initialized in declaration order.
    TempFolder scratch{"tessel-container-bench"};
    std::filesystem::path folder = scratch.path();
    t_pathid path = 0;
    std::vector<t_symbol *> names;

    Fixture() {
        path = tessel::files::pathTableAdd(folder.string());
        t_xpcoll *x = nullptr;
        if (xpcoll_create("bench.tsf", path, &x) != 0) return;
        // One 64-byte handle serves as the content of every member. It is freed before
        // xpcoll_finishwrite, so xpcoll_addhandle must be done with it when it returns.
        t_handle h = sysmem_newhandle(64);
        std::memset(*h, 'x', 64);
        for (int i = 0; i < kMembers; ++i) {
            std::string name = "Member-" + std::to_string(i) + ".tesselpat";
            xpcoll_addhandle(x, h, name.c_str(), 0x4A534F4E /* JSON */, 0, 0, 0, 0);
            names.push_back(gensym(name.c_str()));
        }
        sysmem_freehandle(h);
        xpcoll_finishwrite(x);
        object_free(x);
    }
};

Fixture &fixture() {
    // Built on the first call and shared by both benchmarks; each calls this before its loop,
    // which keeps the writing out of the measured time.
    static Fixture f;
    return f;
}

void BM_ContainerOpenAndFindEveryMember(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        t_xpcoll *x = xpcoll_open("bench.tsf", f.path, kContainer, 0, 0, nullptr);
        if (!x) {
            state.SkipWithError("the container did not open");
            break;
        }
        xpcoll_reference(x);
        int found = 0;
        for (t_symbol *name : f.names) found += xpcoll_findentry(x, name) != nullptr;
        // Keeps the compiler from dropping the lookups, whose count is otherwise unused.
        benchmark::DoNotOptimize(found);
        xpcoll_dereference(x);
    }
    // Counts members, not opens: 10 iterations report 10,000 items, with each open's cost spread
    // over its 1,000 lookups.
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_ContainerOpenAndFindEveryMember)->Unit(benchmark::kMillisecond);

void BM_ContainerFindEveryMember(benchmark::State &state) {
    Fixture &f = fixture();
    t_xpcoll *x = xpcoll_open("bench.tsf", f.path, kContainer, 0, 0, nullptr);
    // Opened and referenced once outside the loop, so only the lookups are timed.
    xpcoll_reference(x);
    for (auto _ : state) {
        int found = 0;
        for (t_symbol *name : f.names) found += xpcoll_findentry(x, name) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    xpcoll_dereference(x);
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_ContainerFindEveryMember)->Unit(benchmark::kMicrosecond);

} // namespace
