// The worst case of file lookup: a name found nowhere, with a type list
// (so every completion is tried), with 50 folders of 20 files each on the
// search path.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "files/path_lists_internal.h"
#include "files/path_table.h"
#include "tessel/files/locatefile.h"

namespace {

using tessel::test::TempFolder;

// Builds the folders on disk, adds each one's path ID to the Search list, and then times
// locatefile_extended on a name that none of them holds. The benchmark keeps its SearchPath as a
// function static, so the 50 x 20 = 1,000 files are written once, before the first timed pass,
// however often the function is entered.
constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 20;

struct SearchPath {
    // Declared before root, which is initialised from it. It is destroyed after the destructor's
    // body has run, so the IDs leave the Search list while the TempFolder still exists.
    TempFolder scratch{"tessel-locatefile-bench"};
    std::filesystem::path root = scratch.path();
    std::vector<t_pathid> ids;

    SearchPath() {
        for (int i = 0; i < kFolders; ++i) {
            std::filesystem::path folder = root / ("folder" + std::to_string(i));
            std::filesystem::create_directories(folder);
            for (int k = 0; k < kFilesPerFolder; ++k)
                std::ofstream(folder / ("file" + std::to_string(k) + ".tesselpat")) << "{}";
            t_pathid id = tessel::files::pathTableAdd(folder.string());
            tessel::files::pathListAppend(tessel::files::PathList::Search, id);
            ids.push_back(id);
        }
    }
    ~SearchPath() {
        for (t_pathid id : ids) tessel::files::pathListRemove(tessel::files::PathList::Search, id);
    }
};

void BM_LocatefileNotFoundAnywhere(benchmark::State &state) {
    static SearchPath searchPath;
    const t_fourcc types[] = {0x4A534F4E /* JSON */, 0x54455854 /* TEXT */};
    char name[MAX_PATH_CHARS];
    for (auto _ : state) {
        // The lookup is handed a writable buffer, so the name is copied in afresh and each pass
        // starts from the same input.
        std::strcpy(name, "nowhere-to-be-found");
        t_pathid path = 0;
        t_fourcc type = 0;
        benchmark::DoNotOptimize(locatefile_extended(name, &path, &type, types, 2));
    }
}
BENCHMARK(BM_LocatefileNotFoundAnywhere)->Unit(benchmark::kMicrosecond);

} // namespace
