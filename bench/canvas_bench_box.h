// The box the canvas benchmarks fill their patchers with: a box with one
// outlet that paints a fill and one line of text, as a text box does, the
// patcher of such boxes on a grid that the benchmarks lay out, and the
// loop that repaints a patcher's canvas.
#pragma once

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"

#include "tessel/box/jbox.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcherview/patcherview.h"

namespace tessel::bench {

inline constexpr int kBoxes = 1000, kColumns = 25;
inline constexpr double kBoxWidth = 70, kBoxHeight = 22, kStepX = 90, kStepY = 60;
inline const int kCanvasWidth = int(10 + kStepX * kColumns), kCanvasHeight = int(10 + kStepY * (kBoxes / kColumns));
// The box class's name, for the patchers' "tesselclass" keys.
inline constexpr const char *kBenchBoxClass = "pvbench_box";

struct BenchBox {
    t_jbox b;
    t_outlet *out;
};

inline t_class *&benchBoxClass() {
    static t_class *c = nullptr;
    return c;
}

inline void *benchBoxNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<BenchBox *>(object_alloc(benchBoxClass()));
    if (!x) return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->out = outlet_new(x, nullptr);
    jbox_ready(&x->b);
    return x;
}

inline void benchBoxFree(BenchBox *x) { jbox_free(&x->b); }

inline void benchBoxPaint(BenchBox *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r{0, 0, 0, 0};
    jbox_get_rect_for_view(&x->b.b_ob, view, &r);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_set_source_rgba(g, 0.85, 0.85, 0.85, 1);
    jgraphics_fill(g);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_select_font_face(g, "Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL);
    jgraphics_set_font_size(g, 12);
    jgraphics_move_to(g, 4, 15);
    jgraphics_show_text(g, x->b.b_id ? x->b.b_id->s_name : "");
}

// Registered once per process, whichever benchmark runs first.
inline void registerBenchBoxClass() {
    if (benchBoxClass()) return;
    t_class *c = class_new(kBenchBoxClass, reinterpret_cast<method>(benchBoxNew),
                           reinterpret_cast<method>(benchBoxFree), int32_t(sizeof(BenchBox)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<method>(benchBoxPaint), "paint", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    benchBoxClass() = c;
}

inline std::string benchBoxLabel(int i) { return "box " + std::to_string(i); }

// Box i at its grid place, named by its label; a cord from each box to the
// one below it, and with `wrapToFirstRow` from the last row to the first.
inline t_object *makeBenchPatcher(bool wrapToFirstRow) {
    registerBenchBoxClass();
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    std::vector<t_object *> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        t_dictionary *d = dictionary_new();
        t_atom rect[4];
        atom_setfloat(rect, 10 + kStepX * (i % kColumns));
        atom_setfloat(rect + 1, 10 + kStepY * (i / kColumns));
        atom_setfloat(rect + 2, kBoxWidth);
        atom_setfloat(rect + 3, kBoxHeight);
        dictionary_appendsym(d, gensym("tesselclass"), gensym(kBenchBoxClass));
        dictionary_appendsym(d, gensym("id"), gensym(benchBoxLabel(i).c_str()));
        dictionary_appendatoms(d, gensym("patching_rect"), 4, rect);
        boxes.push_back(newobject_fromdictionary(p, d));
        object_free(d);
    }
    for (int i = 0; i < kBoxes; ++i)
        if (wrapToFirstRow || i + kColumns < kBoxes)
            jpatcher_makeline(p, boxes[size_t(i)], 0, boxes[size_t((i + kColumns) % kBoxes)], 0);
    return p;
}

// The benchmark loop of a full repaint: a view of the patcher with its
// canvas laid out at the grid's size, snapshot after snapshot.
inline void repaintCanvasLoop(benchmark::State &state, t_object *p) {
    t_atom args[2];
    atom_setobj(args, p);
    atom_setsym(args + 1, gensym(""));
    auto *view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, args));
    auto *canvas = tessel::patcherview::asView(view)->component;
    canvas->setBounds(0, 0, kCanvasWidth, kCanvasHeight);
    canvas->layoutCanvas();
    for (auto _ : state) {
        juce::Image image = canvas->createComponentSnapshot(canvas->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize(image.getPixelAt(15, 15));
    }
    state.counters["boxes"] = double(canvas->boxComponents().size());
    state.counters["cords"] = double(canvas->cordComponents().size());
    object_free(view);
}

} // namespace tessel::bench
