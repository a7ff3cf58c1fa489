// Patcher reading and writing: a patcher file of 5,000 object boxes and
// 10,000 cords read and made into a live patcher (file, parse, boxes,
// objects, connections)
// and written back to its text, each beside the JSON reader or writer alone
// on the same text in the same run (and the reader beside RapidJSON).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/json.h"

#include "bench/json_support.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tessel::bench;

constexpr int kBoxes = 5000;

// The object the boxes hold: two inlets, two outlets, nothing else.
struct BenchObject {
    t_object ob;
};
t_class *benchClass = nullptr;

void *benchNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<BenchObject *>(object_alloc(benchClass));
    if (!x) return nullptr;
    inlet_new(x, nullptr);
    outlet_new(x, nullptr);
    outlet_new(x, nullptr);
    return x;
}

void registerBenchClass() {
    if (benchClass) return;
    benchClass = class_new("benchobj", reinterpret_cast<method>(benchNew), nullptr, int32_t(sizeof(BenchObject)), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), benchClass);
}

t_object *load(const std::string &text) {
    return jpatcher_load_frombuffer_namespace("bench.tesselpat", 0, text.data(), t_atom_long(text.size()), 0, nullptr,
                                              nullptr);
}

std::string patcherText(t_object *p) {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    std::string s = writeText(d);
    object_free(d);
    return s;
}

// Two cords from every box: outlet 0 to the next box's left inlet, outlet 1
// to the right inlet of a box further on. The text is the patcher's own
// written form, so reading and writing see what a saved file holds.
std::string generatedText(int count) {
    registerBenchClass();
    std::string boxes, lines;
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i + 1);
        boxes += std::string(i ? ", " : "") + "{ \"box\" : { \"id\" : \"obj-" + n +
                 "\", \"tesselclass\" : \"newobj\", \"text\" : \"benchobj " + n + "\", \"patching_rect\" : [ " +
                 std::to_string(10 + (i % 70) * 60) + ".0, " + std::to_string(20 + (i / 70) * 30) +
                 ".0, 53.0, 22.0 ], \"numinlets\" : 2, \"numoutlets\" : 2, \"outlettype\" : [ \"\", \"\" ] } }";
        std::string next = std::to_string((i + 1) % count + 1), far = std::to_string((i + 37) % count + 1);
        lines += std::string(i ? ", " : "") + "{ \"patchline\" : { \"source\" : [ \"obj-" + n +
                 "\", 0 ], \"destination\" : [ \"obj-" + next + "\", 0 ] } }, { \"patchline\" : { \"source\" : [ \"obj-" +
                 n + "\", 1 ], \"destination\" : [ \"obj-" + far + "\", 1 ] } }";
    }
    std::string compact =
        "{ \"patcher\" : { \"fileversion\" : 1, \"boxes\" : [ " + boxes + " ], \"lines\" : [ " + lines + " ] } }";
    t_object *p = load(compact);
    std::string written = patcherText(p);
    object_free(p);
    return written;
}

const std::string &fileText() {
    static const std::string text = generatedText(kBoxes);
    return text;
}

// The text as a file in a folder of this process's own, and its path ID.
struct BenchFile {
    tessel::test::TempFolder folder{"tessel-patcher-bench"};
    t_pathid path = 0;
    explicit BenchFile(const std::string &text = fileText()) {
        std::ofstream((folder.path() / "bench.tesselpat").string(), std::ios::binary) << text;
        char name[MAX_PATH_CHARS] = {};
        path_frompathname(folder.path().c_str(), &path, name);
    }
};

void BM_PatcherReadFromFile(benchmark::State &state) {
    const std::string &text = fileText();
    BenchFile file;
    for (auto _ : state) {
        t_object *p = jpatcher_load("bench.tesselpat", file.path, 0, nullptr);
        benchmark::DoNotOptimize(p);
        state.PauseTiming();
        object_free(p);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PatcherReadFromFile)->Unit(benchmark::kMillisecond);

// Growth: the same generator at ten times the boxes and cords. A load that
// grows linearly takes about ten times BM_PatcherReadFromFile.
void BM_PatcherReadFromFileTenTimesLarger(benchmark::State &state) {
    static const std::string text = generatedText(kBoxes * 10);
    BenchFile file(text);
    for (auto _ : state) {
        t_object *p = jpatcher_load("bench.tesselpat", file.path, 0, nullptr);
        benchmark::DoNotOptimize(p);
        state.PauseTiming();
        object_free(p);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PatcherReadFromFileTenTimesLarger)->Unit(benchmark::kMillisecond);

void BM_PatcherReadJsonAlone(benchmark::State &state) {
    const std::string &text = fileText();
    timeJsonRead(state, text);
}
BENCHMARK(BM_PatcherReadJsonAlone)->Unit(benchmark::kMillisecond);

// RapidJSON parsing the same text into its DOM: the JSON reader's own
// reference on this document.
void BM_PatcherReadRapidJson(benchmark::State &state) {
    const std::string &text = fileText();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PatcherReadRapidJson)->Unit(benchmark::kMillisecond);

void BM_PatcherWriteToFileText(benchmark::State &state) {
    const std::string &text = fileText();
    t_object *p = load(text);
    for (auto _ : state) {
        std::string s = patcherText(p);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    object_free(p);
}
BENCHMARK(BM_PatcherWriteToFileText)->Unit(benchmark::kMillisecond);

void BM_PatcherWriteJsonAlone(benchmark::State &state) {
    const std::string &text = fileText();
    t_dictionary *d = parse(text);
    for (auto _ : state) {
        std::string s = writeText(d);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    object_free(d);
}
BENCHMARK(BM_PatcherWriteJsonAlone)->Unit(benchmark::kMillisecond);

} // namespace
