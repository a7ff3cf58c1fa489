// A click on a large patcher: the hit test of a point on empty canvas (a
// miss) and of a point on a box (a hit) among 10,000 boxes, beside a plain
// linear scan of the same rectangles for the one under the point.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tessel/files/loading.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/jpatcher.h"

namespace {

constexpr int kBoxes = 10000, kColumns = 100;
constexpr double kStepX = 80, kStepY = 40, kWidth = 53, kHeight = 22;

struct HitBenchObject {
    t_object ob;
};
t_class *hitBenchClass = nullptr;

void *hitBenchNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<HitBenchObject *>(object_alloc(hitBenchClass));
    if (!x) return nullptr;
    inlet_new(x, nullptr);
    outlet_new(x, nullptr);
    return x;
}

t_rect rectOf(int i) { return t_rect{10 + kStepX * (i % kColumns), 10 + kStepY * (i / kColumns), kWidth, kHeight}; }

struct LargePatcher {
    t_object *patcher = nullptr, *view = nullptr;
    LargePatcher() {
        if (!hitBenchClass) {
            hitBenchClass = class_new("hitbenchobj", reinterpret_cast<method>(hitBenchNew), nullptr,
                                      int32_t(sizeof(HitBenchObject)), nullptr, ATOMTYPE_GIMME, 0);
            class_register(gensym("box"), hitBenchClass);
        }
        std::string boxes;
        for (int i = 0; i < kBoxes; ++i) {
            t_rect r = rectOf(i);
            boxes += std::string(i ? ", " : "") + "{ \"box\" : { \"id\" : \"obj-" + std::to_string(i + 1) +
                     "\", \"tesselclass\" : \"newobj\", \"text\" : \"hitbenchobj\", \"patching_rect\" : [ " +
                     std::to_string(r.x) + ", " + std::to_string(r.y) + ", 53.0, 22.0 ] } }";
        }
        std::string text = "{ \"patcher\" : { \"fileversion\" : 1, \"boxes\" : [ " + boxes + " ], \"lines\" : [ ] } }";
        patcher = jpatcher_load_frombuffer_namespace("hits.tesselpat", 0, text.data(), t_atom_long(text.size()), 0,
                                                     nullptr, nullptr);
        t_atom args[2];
        atom_setobj(args, patcher);
        atom_setsym(args + 1, gensym(""));
        view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, args));
    }
    ~LargePatcher() {
        object_free(view);
        object_free(patcher);
    }
};

// The middle of the grid: a point in the gap right of a box, and one inside it.
constexpr int kMiddle = kBoxes / 2 + kColumns / 2;
t_pt missPoint() { return t_pt{rectOf(kMiddle).x + kWidth + 12, rectOf(kMiddle).y + 8}; }
t_pt hitPoint() { return t_pt{rectOf(kMiddle).x + 20, rectOf(kMiddle).y + 11}; }

void HitTestMissAmong10000Boxes(benchmark::State &state) {
    LargePatcher large;
    for (auto _ : state) {
        t_object *box = nullptr;
        t_atom_long code = 0, part = 0;
        jpatcher_hittest(large.patcher, large.view, missPoint(), &code, &box, &part);
        benchmark::DoNotOptimize(box);
        if (box) state.SkipWithError("the point in the gap hit a box");
    }
}
BENCHMARK(HitTestMissAmong10000Boxes)->Unit(benchmark::kMicrosecond);

void HitTestHitAmong10000Boxes(benchmark::State &state) {
    LargePatcher large;
    for (auto _ : state) {
        t_object *box = nullptr;
        t_atom_long code = 0, part = 0;
        jpatcher_hittest(large.patcher, large.view, hitPoint(), &code, &box, &part);
        benchmark::DoNotOptimize(box);
        if (!box) state.SkipWithError("the point on a box hit nothing");
    }
}
BENCHMARK(HitTestHitAmong10000Boxes)->Unit(benchmark::kMicrosecond);

// The reference: the same rectangles in a vector, scanned back to front
// for the first that holds the point.
void LinearScanOf10000Rectangles(benchmark::State &state) {
    std::vector<t_rect> rects;
    for (int i = 0; i < kBoxes; ++i) rects.push_back(rectOf(i));
    for (auto _ : state) {
        const t_pt pt = missPoint();
        int found = -1;
        for (int i = kBoxes - 1; i >= 0; --i) {
            const t_rect &r = rects[size_t(i)];
            if (pt.x >= r.x && pt.x < r.x + r.width && pt.y >= r.y && pt.y < r.y + r.height) {
                found = i;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(LinearScanOf10000Rectangles)->Unit(benchmark::kMicrosecond);

} // namespace
