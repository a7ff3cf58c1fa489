// The fast path cache over 10,000 files in 100 folders: a cold rescan (a
// new cache reading and watching every folder) and warm lookups by exact
// name and by a bare name completed with a type list.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/files/path_cache.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

using tessel::test::TempFolder;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
const char *const kSuffixes[] = {".json", ".txt", ".tse64", ".tesselpat"};

constexpr t_fourcc code(const char (&s)[5]) {
    return (t_fourcc(uint8_t(s[0])) << 24) | (t_fourcc(uint8_t(s[1])) << 16) | (t_fourcc(uint8_t(s[2])) << 8) |
           t_fourcc(uint8_t(s[3]));
}

// The tree, made once per process and removed at its end.
struct Tree {
    TempFolder scratch{"path-cache-bench"};
    std::filesystem::path root = scratch.path();
    std::vector<t_pathid> folders;
    std::vector<std::string> names; // every file name, folder by folder
    Tree() {
        fileformat_registertype(gensym(".json"), gensym("JSON"), 0, nullptr, nullptr);
        if (root.empty()) return;
        for (int f = 0; f < kFolders; ++f) {
            std::filesystem::path folder = root / ("folder" + std::to_string(f));
            std::filesystem::create_directories(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                std::string name = "object" + std::to_string(f * kFilesPerFolder + i) + kSuffixes[i % 4];
                std::ofstream(folder / name) << "{}";
                names.push_back(name);
            }
            t_pathentry entry;
            if (pathentry_fromfolder(&entry, folder.c_str()) == 0) folders.push_back(path_id_ensure(&entry));
        }
    }
};

Tree &tree() {
    static Tree t;
    return t;
}

t_pathcache_fast *filledCache() {
    t_pathcache_fast *cache = pathcache_fast_new();
    for (t_pathid id : tree().folders) pathcache_addfolder(cache, id);
    return cache;
}

void PathCacheColdRescan(benchmark::State &state) {
    if (tree().folders.size() != size_t(kFolders)) {
        state.SkipWithError("could not make the folders");
        return;
    }
    for (auto _ : state) {
        t_pathcache_fast *cache = filledCache();
        benchmark::DoNotOptimize(cache);
        object_free(cache);
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(PathCacheColdRescan)->Unit(benchmark::kMillisecond);

// state.range(0): 0 looks names up exactly, 1 completes bare names with a
// list of two types.
void PathCacheWarmLookup(benchmark::State &state) {
    Tree &t = tree();
    if (t.names.empty()) {
        state.SkipWithError("could not make the folders");
        return;
    }
    t_pathcache_fast *cache = filledCache();
    bool complete = state.range(0) != 0;
    const t_fourcc types[] = {code("ts64"), code("JSON")};
    // The names asked for, spread over all the folders; bare names of the
    // plug-in and JSON files for completion.
    std::vector<std::string> probes;
    for (size_t i = 0; i < t.names.size(); i += 37) {
        std::string name = t.names[i];
        if (complete) {
            if (name.find(".json") == std::string::npos && name.find(".tse64") == std::string::npos) continue;
            name.erase(name.rfind('.'));
        }
        probes.push_back(name);
    }
    char buf[MAX_PATH_CHARS];
    size_t next = 0, found = 0;
    for (auto _ : state) {
        const std::string &probe = probes[next++ % probes.size()];
        memcpy(buf, probe.c_str(), probe.size() + 1);
        t_pathid path = 0;
        t_fourcc type = 0;
        found += pathcache_fast_lookup(cache, buf, &path, &type, complete ? types : nullptr, complete ? 2 : 0,
                                       nullptr) == 0;
    }
    if (found != size_t(state.iterations())) state.SkipWithError("a cached file was not found");
    state.SetItemsProcessed(state.iterations());
    object_free(cache);
}
BENCHMARK(PathCacheWarmLookup)->Arg(0)->Arg(1);

} // namespace
