// Dragging a selection of 200 boxes on a canvas of 1,000 boxes and 975
// cords: 100 replayed mouse moves per iteration, posted to the window's
// peer, each one moving the boxes through the editing controller, the
// cords following, and then painting.
// After each move the window paints before the next move: in one run what
// the move invalidated (the boxes' old and new places, the cords that
// follow), in the other the whole canvas. The window needs a display.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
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
#include "tessel/object/attribute_access.h"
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

// The window the canvas is shown in; it counts its paints (its children
// painted over, which happens for every painted area), so that a move can
// wait for the paint it asked for.
struct CountingWindow : juce::Component {
    int paints = 0;
    void paintOverChildren(juce::Graphics &) override { ++paints; }
};

// The canvas of a windowless view over the patcher, in a window of its
// own, its first 200 boxes selected, and the components a move of them
// changes.
struct DragScene {
    t_object *patcher = nullptr, *view = nullptr;
    PatcherComponent *canvas = nullptr;
    CountingWindow window;
    std::vector<juce::Component *> changing;

    DragScene() {
        patcher = makeBenchPatcher(false);
        t_atom args[2];
        atom_setobj(args, patcher);
        atom_setsym(args + 1, gensym(""));
        view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, args));
        object_method(view, gensym("setlocked"), nullptr);
        canvas = tessel::patcherview::asView(view)->component;
        canvas->setBounds(0, 0, kCanvasWidth, kCanvasHeight);
        window.setBounds(0, 0, kCanvasWidth, kCanvasHeight);
        window.addAndMakeVisible(canvas);
        // On screen, as while a user drags: a moved component keeps its
        // cached image only while it is showing.
        window.setVisible(true);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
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
        paintNow();
    }
    ~DragScene() {
        window.removeChildComponent(canvas);
        window.removeFromDesktop();
        object_free(view);
        object_free(patcher);
    }

    // The offset of move i: out and back, so that every iteration ends
    // where it started.
    static double offset(int i) { return i < kMoves / 2 ? i + 1 : kMoves - 1 - i; }

    // Paints what is waiting to be painted, and returns once it has. The
    // window's peer paints only when the display has shown its last picture,
    // which the message loop learns; until then it keeps collecting what
    // needs painting.
    void paintNow() {
        juce::ComponentPeer *peer = window.getPeer();
        const int before = window.paints;
        const juce::uint32 giveUp = juce::Time::getMillisecondCounter() + 2000;
        peer->performAnyPendingRepaintsNow();
        while (window.paints == before && juce::Time::getMillisecondCounter() < giveUp) {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
            if (window.paints == before) peer->performAnyPendingRepaintsNow();
        }
    }

    // A mouse event at the window point, as the system's would reach the
    // window's peer.
    void mouse(juce::Point<float> at, juce::ModifierKeys buttons) {
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, clock_ += 16);
    }

    // One replayed drag of the first selected box by the mouse: a press on
    // it, 100 moves with the button held, the release. After each move the
    // window paints what the move invalidated, or the whole canvas.
    void drag(bool whole) {
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier), none;
        const juce::Point<float> from = canvas->zoom().canvasToComponent(window, 10 + kBoxWidth / 2, 10 + kBoxHeight / 2).toFloat();
        mouse(from, none);
        mouse(from, left);
        for (int i = 0; i < kMoves; ++i) {
            mouse(from + juce::Point<float>(float(offset(i)), float(int(offset(i) / 2))), left);
            if (whole) canvas->repaint();
            paintNow();
        }
        mouse(from, none);
        paintNow();
    }
    juce::int64 clock_ = juce::Time::currentTimeMillis();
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
    state.counters["paints"] = benchmark::Counter(double(scene.window.paints), benchmark::Counter::kAvgIterations);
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
