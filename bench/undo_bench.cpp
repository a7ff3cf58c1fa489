// Undo and redo of a large edit beside the edit itself: a paste of 1,000
// object boxes with 1,000 cords into an empty patcher (one step, read back
// from the clipboard's JSON text), then its undo (the boxes and cords taken
// away) and its redo (made again from the recorded dictionaries), each
// timed on its own in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "tessel/editing/controller.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/json.h"

namespace {

constexpr int kBoxes = 1000;

// The object the boxes hold: two inlets, two outlets, nothing else.
struct UndoBenchObject {
    t_object ob;
};
t_class *benchClass = nullptr;

void *benchNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<UndoBenchObject *>(object_alloc(benchClass));
    if (!x) return nullptr;
    inlet_new(x, nullptr);
    outlet_new(x, nullptr);
    outlet_new(x, nullptr);
    return x;
}

t_object *patcherOf(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    result.a_type = ATOMTYPE_NOTHING;
    jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    object_free(r);
    if (!atomisdictionary(&result)) return nullptr;
    t_atom a = result;
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(result.a_w.w_obj);
    return p;
}

// The copied patch: a chain of 1,000 boxes, outlet 0 to the next box's left
// inlet, and the last box's outlet 1 back to the first box's right inlet.
void fillClipboard() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    benchClass = class_new("undobenchobj", reinterpret_cast<method>(benchNew), nullptr,
                           int32_t(sizeof(UndoBenchObject)), nullptr, ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), benchClass);
    std::string boxes, lines;
    for (int i = 0; i < kBoxes; ++i) {
        const std::string n = std::to_string(i + 1);
        boxes += std::string(i ? ", " : "") + "{\"box\": {\"id\": \"obj-" + n +
                 "\", \"tesselclass\": \"newobj\", \"text\": \"undobenchobj\", \"patching_rect\": [" +
                 std::to_string(10 + (i % 40) * 80) + ", " + std::to_string(20 + (i / 40) * 40) + ", 60, 22]}}";
        const std::string to = std::to_string(i + 1 < kBoxes ? i + 2 : 1);
        lines += std::string(i ? ", " : "") + "{\"patchline\": {\"source\": [\"obj-" + n + "\", " +
                 (i + 1 < kBoxes ? "0" : "1") + "], \"destination\": [\"obj-" + to + "\", " +
                 (i + 1 < kBoxes ? "0" : "1") + "]}}";
    }
    t_object *source = patcherOf("{\"patcher\": {\"boxes\": [" + boxes + "], \"lines\": [" + lines + "]}}");
    std::vector<t_atom> all;
    t_atom_long n = 0;
    t_atom *atoms = nullptr;
    if (jpatcher_boxes_toatoms(source, &n, &atoms) == KERNEL_ERR_NONE && atoms) all.assign(atoms, atoms + n);
    sysmem_freeptr(atoms);
    jpatchercontroller_copyselection(jpatcher_get_controller(source), t_atom_long(all.size()), all.data(), 0);
    object_free(source);
}

enum class Step { Paste, Undo, Redo };

void run(benchmark::State &state, Step timed) {
    fillClipboard();
    for (auto _ : state) {
        state.PauseTiming();
        t_object *p = patcherOf("{\"patcher\": {\"boxes\": [], \"lines\": []}}");
        t_object *c = jpatcher_get_controller(p);
        if (timed == Step::Paste) state.ResumeTiming();
        benchmark::DoNotOptimize(jpatchercontroller_paste(c, gensym("paste"), 0, nullptr));
        if (timed == Step::Paste) state.PauseTiming();
        if (timed == Step::Undo) state.ResumeTiming();
        jpatchercontroller_undo(c);
        if (timed == Step::Undo) state.PauseTiming();
        if (timed == Step::Redo) state.ResumeTiming();
        if (timed != Step::Undo) jpatchercontroller_redo(c);
        if (timed == Step::Redo) state.PauseTiming();
        object_free(p);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

void BM_PasteOf1000BoxesAnd1000Cords(benchmark::State &state) { run(state, Step::Paste); }
void BM_UndoOfThatPaste(benchmark::State &state) { run(state, Step::Undo); }
void BM_RedoOfThatPaste(benchmark::State &state) { run(state, Step::Redo); }

BENCHMARK(BM_PasteOf1000BoxesAnd1000Cords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoOfThatPaste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoOfThatPaste)->Unit(benchmark::kMillisecond);

} // namespace
