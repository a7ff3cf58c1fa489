// Patcher reading and writing: a patcher file of 5,000 object boxes and
// 10,000 cords read and made into a live patcher (file, parse, boxes,
// objects, connections)
// and written back to its text, each beside the JSON reader or writer alone
// on the same text in the same run (and the reader beside RapidJSON).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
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

// The JSON benchmarks' document names "metro" in its boxes, with two inlets
// and three outlets: a class of that shape that does nothing, so that its
// load measures the patcher and not a clock's work.
struct DocumentObject {
    t_object ob;
};
t_class *documentClass = nullptr;

void *documentObjectNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<DocumentObject *>(object_alloc(documentClass));
    if (!x) return nullptr;
    inlet_new(x, nullptr);
    for (int i = 0; i < 3; ++i) outlet_new(x, nullptr);
    return x;
}

void registerDocumentClass() {
    if (documentClass || class_findbyname(gensym("box"), gensym("metro"))) return;
    documentClass = class_new("metro", reinterpret_cast<method>(documentObjectNew), nullptr,
                              int32_t(sizeof(DocumentObject)), nullptr, ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), documentClass);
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
    explicit BenchFile(const std::string &text) {
        std::ofstream((folder.path() / "bench.tesselpat").string(), std::ios::binary) << text;
        char name[MAX_PATH_CHARS] = {};
        path_frompathname(folder.path().c_str(), &path, name);
    }
};

// Loads of the text from its file, each patcher freed outside the timing.
void readFromFile(benchmark::State &state, const std::string &text) {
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

// Saves of the patcher the text makes, to the file's text.
void writeToText(benchmark::State &state, const std::string &text) {
    t_object *p = load(text);
    for (auto _ : state) {
        std::string s = patcherText(p);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    object_free(p);
}

void BM_PatcherReadFromFile(benchmark::State &state) { readFromFile(state, fileText()); }
BENCHMARK(BM_PatcherReadFromFile)->Unit(benchmark::kMillisecond);

// Growth: the same generator at ten times the boxes and cords. A load that
// grows linearly takes about ten times BM_PatcherReadFromFile.
void BM_PatcherReadFromFileTenTimesLarger(benchmark::State &state) {
    static const std::string text = generatedText(kBoxes * 10);
    readFromFile(state, text);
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

void BM_PatcherWriteToFileText(benchmark::State &state) { writeToText(state, fileText()); }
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

// The JSON benchmarks' 16.6 MB document as a patcher file: its load and its
// save, beside BM_JsonReadToDictionary and BM_JsonWriteFromDictionary.
const std::string &documentText() {
    registerDocumentClass();
    return patcherLikeDocumentText();
}

void BM_PatcherReadDocumentFromFile(benchmark::State &state) { readFromFile(state, documentText()); }
BENCHMARK(BM_PatcherReadDocumentFromFile)->Unit(benchmark::kMillisecond);

void BM_PatcherWriteDocumentToText(benchmark::State &state) { writeToText(state, documentText()); }
BENCHMARK(BM_PatcherWriteDocumentToText)->Unit(benchmark::kMillisecond);

// A load and the JSON read of the same text taken in turn, 15 times each,
// and the shortest of each: this machine's speed moves between minutes, and
// two benchmarks run minutes apart can put their ratio well off. The
// counters are milliseconds and the ratio of the shortest load to the
// shortest read. Each side's memory is freed outside its timing.
using Clock = std::chrono::steady_clock;
constexpr int kInTurn = 15;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void loadBesideJsonReadInTurn(benchmark::State &state, const std::string &text) {
    BenchFile file(text);
    double loadMs = 1e300, readMs = 1e300;
    for (auto _ : state) {
        for (int i = 0; i < kInTurn; ++i) {
            Clock::time_point start = Clock::now();
            t_object *p = jpatcher_load("bench.tesselpat", file.path, 0, nullptr);
            loadMs = std::min(loadMs, millisecondsSince(start));
            object_free(p);
            start = Clock::now();
            t_dictionary *d = parse(text);
            readMs = std::min(readMs, millisecondsSince(start));
            object_free(d);
        }
    }
    state.counters["load_ms"] = loadMs;
    state.counters["json_read_ms"] = readMs;
    state.counters["ratio"] = loadMs / readMs;
}

// The save's two parts, the patcher's dictionary form and its JSON text,
// against the JSON writer alone on the dictionary the text reads into.
void saveBesideJsonWriteInTurn(benchmark::State &state, const std::string &text) {
    t_object *p = load(text);
    t_dictionary *read = parse(text);
    double saveMs = 1e300, writeMs = 1e300;
    for (auto _ : state) {
        for (int i = 0; i < kInTurn; ++i) {
            Clock::time_point start = Clock::now();
            std::string saved = patcherText(p);
            saveMs = std::min(saveMs, millisecondsSince(start));
            benchmark::DoNotOptimize(saved.data());
            start = Clock::now();
            std::string written = writeText(read);
            writeMs = std::min(writeMs, millisecondsSince(start));
            benchmark::DoNotOptimize(written.data());
        }
    }
    object_free(read);
    object_free(p);
    state.counters["save_ms"] = saveMs;
    state.counters["json_write_ms"] = writeMs;
    state.counters["ratio"] = saveMs / writeMs;
}

void BM_PatcherLoadBesideJsonReadInTurn(benchmark::State &state) { loadBesideJsonReadInTurn(state, fileText()); }
BENCHMARK(BM_PatcherLoadBesideJsonReadInTurn)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

void BM_PatcherSaveBesideJsonWriteInTurn(benchmark::State &state) { saveBesideJsonWriteInTurn(state, fileText()); }
BENCHMARK(BM_PatcherSaveBesideJsonWriteInTurn)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

void BM_DocumentLoadBesideJsonReadInTurn(benchmark::State &state) { loadBesideJsonReadInTurn(state, documentText()); }
BENCHMARK(BM_DocumentLoadBesideJsonReadInTurn)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

void BM_DocumentSaveBesideJsonWriteInTurn(benchmark::State &state) { saveBesideJsonWriteInTurn(state, documentText()); }
BENCHMARK(BM_DocumentSaveBesideJsonWriteInTurn)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

} // namespace
