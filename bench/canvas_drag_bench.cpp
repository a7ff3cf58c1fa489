// Dragging a selection of 200 boxes on a canvas of 1,000 boxes and 975
// cords: 100 replayed mouse moves per iteration, each one moving the boxes
// through the editing controller, the cords following, and then painting.
// After each move the window paints at once: in one run what the move
// invalidated (the boxes' old and new places, the cords that follow), in
// the other the whole canvas. The window needs a display.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/canvas_bench_box.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/patchline_component.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcherview/patcherview.h"

namespace {

using tessel::patcherview::PatcherComponent;

// At the end of the file: Xlib's macros would clash with the toolkit's names.
void ignoreXErrors();

using namespace tessel::bench;

constexpr int kSelected = 200, kMoves = 100;

// The canvas of a windowless view over the patcher, its first 200 boxes
// selected, and the components a move of them changes.
struct DragScene {
    t_object *patcher = nullptr, *view = nullptr;
    PatcherComponent *canvas = nullptr;
    std::vector<juce::Component *> changing;

    DragScene() {
        patcher = makeBenchPatcher(false);
        t_atom args[2];
        atom_setobj(args, patcher);
        atom_setsym(args + 1, gensym(""));
        view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, args));
        canvas = tessel::patcherview::asView(view)->component;
        canvas->setBounds(0, 0, kCanvasWidth, kCanvasHeight);
        // On screen, as while a user drags: a moved component keeps its
        // cached image only while it is showing.
        canvas->setVisible(true);
        canvas->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        canvas->layoutCanvas();
        std::vector<t_object *> selected;
        for (int i = 0; i < kSelected; ++i) {
            // The first rows of the grid, on screen at the window's top.
            auto *c = canvas->getBoxComponent(jpatcher_getboxbyid(patcher, gensym(("box " + std::to_string(i)).c_str())));
            canvas->boxSelection.addToSelection(c);
            changing.push_back(c);
            selected.push_back(c->box());
        }
        for (auto &c : canvas->cordComponents()) {
            t_object *a = jpatchline_get_box1(c->cord()), *b = jpatchline_get_box2(c->cord());
            for (t_object *s : selected)
                if (s == a || s == b) {
                    changing.push_back(c.get());
                    break;
                }
        }
        canvas->getPeer()->performAnyPendingRepaintsNow();
    }
    ~DragScene() {
        canvas->removeFromDesktop();
        object_free(view);
        object_free(patcher);
    }

    // The offset of move i: out and back, so that every iteration ends
    // where it started.
    static double offset(int i) { return i < kMoves / 2 ? i + 1 : kMoves - 1 - i; }

    // One replayed drag; after each move the window paints what the move
    // invalidated, or the whole canvas.
    void drag(bool whole) {
        juce::ComponentPeer *peer = canvas->getPeer();
        canvas->beginMovingSelection(1);
        for (int i = 0; i < kMoves; ++i) {
            canvas->moveBoxes(offset(i), offset(i) / 2);
            if (whole) canvas->repaint();
            peer->performAnyPendingRepaintsNow();
        }
        canvas->endMovingBoxes();
        peer->performAnyPendingRepaintsNow();
    }
};

void dragBench(benchmark::State &state, bool whole) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (DISPLAY)");
        return;
    }
    ignoreXErrors();
    DragScene scene;
    for (auto _ : state) {
        scene.drag(whole);
    }
    state.counters["moves"] = benchmark::Counter(double(kMoves), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["selected"] = double(scene.canvas->boxSelection.getNumSelected());
    state.counters["changing"] = double(scene.changing.size());
}

void CanvasDragChangedArea(benchmark::State &state) { dragBench(state, false); }

void CanvasDragWholeCanvas(benchmark::State &state) { dragBench(state, true); }
BENCHMARK(CanvasDragChangedArea)->Unit(benchmark::kMillisecond);
BENCHMARK(CanvasDragWholeCanvas)->Unit(benchmark::kMillisecond);

} // namespace

#include <X11/Xlib.h>

namespace {

// A benchmark program is no standalone toolkit application: Xlib's default
// handler would end it at the first protocol error (a display without a
// window manager lacks some atoms the toolkit asks for).
int ignoreXError(Display *, XErrorEvent *) { return 0; }

void ignoreXErrors() { XSetErrorHandler(ignoreXError); }

} // namespace
