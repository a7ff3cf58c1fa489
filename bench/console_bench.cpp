// The console under a burst: 100,000 posts made on a scheduler thread (the
// task of a clock on a private scheduler, which its own thread runs) and
// drained on the main thread into the console's rows, the data view
// included; beside it the same texts appended to a std::vector of strings.
// The poster waits while the ring holds 9,000 entries, so nothing is cut
// off and every post becomes a row; the main thread runs the drain as its
// pass would, without the 200 ms throttle, so the time is the work.
//
// With a display, a second run shows the console window and posts the
// burst through the whole road (the throttle, the queue element, the
// main-thread pump and the window's table) while a small component in the
// window repaints itself every 10 ms; its longest gap between two paints is
// reported as "gap_ms".
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "inspector/console/postwindow.h"
#include "kernel/main_thread_pump.h"
#include "tessel/inspector/console.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

using namespace tessel::inspector;

constexpr int kPosts = 100000;
// The poster waits while this many entries are pending.
constexpr int32_t kRingHighWater = 9000;

const std::vector<std::string> &texts() {
    static const std::vector<std::string> t = [] {
        std::vector<std::string> out;
        out.reserve(kPosts);
        for (int i = 0; i < kPosts; ++i) out.push_back("samplereport: bang " + std::to_string(i) + " from the scheduler");
        return out;
    }();
    return t;
}

// The object posting: a class of the benchmark's own, made once.
t_object *poster() {
    static t_object *x = [] {
        t_class *c = class_new("console_bench_poster", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0, 0);
        class_register(gensym("nobox"), c);
        return static_cast<t_object *>(object_alloc(c));
    }();
    return x;
}

// The clock's task on the scheduler thread: every text posted, waiting
// (briefly asleep) while the ring is nearly full.
struct Burst {
    t_postwindow *console;
    std::atomic<bool> done{false};
    bool pace = true;
};

void *postAll(Burst *b) {
    const std::vector<std::string> &t = texts();
    for (int i = 0; i < kPosts; ++i) {
        if ((i & 255) == 0)
            while (b->console->ring->pending() > kRingHighWater) std::this_thread::sleep_for(std::chrono::microseconds(50));
        object_poststring(poster(), 0, kEntryOneRow, t[size_t(i)].c_str());
    }
    b->done.store(true, std::memory_order_release);
    return nullptr;
}

// A private scheduler whose thread runs one clock: the burst.
std::thread schedulerThread(Burst *b) {
    t_object *scheduler = scheduler_new();
    t_clock *c = clock_new_withscheduler(b, reinterpret_cast<method>(postAll), scheduler);
    clock_fdelay(c, 0);
    return std::thread([scheduler, c] {
        double now = 0;
        scheduler_gettime(scheduler, &now);
        scheduler_run(scheduler, now + 1);
        freeobject(reinterpret_cast<t_object *>(c));
        freeobject(scheduler);
    });
}

void emptyConsole(t_postwindow *x) {
    while (x->ring->pending() > 0) postwindow_drain(x);
    jdataview_clear(tesselviewer_dataview(x->viewer));
    tesselviewer_freerows(x->viewer);
    x->openrow = nullptr;
}

void BM_ConsoleDrains100000PostsFromASchedulerThread(benchmark::State &state) {
    t_postwindow *x = postwindow_get();
    if (!x) {
        state.SkipWithError("no console");
        return;
    }
    texts();
    for (auto _ : state) {
        state.PauseTiming();
        emptyConsole(x);
        Burst b;
        b.console = x;
        state.ResumeTiming();
        std::thread t = schedulerThread(&b);
        while (!b.done.load(std::memory_order_acquire) || x->ring->pending() > 0) {
            if (x->ring->pending() > 0) postwindow_drain(x);
            else std::this_thread::yield();
        }
        t.join();
        if (tesselviewer_numrows(x->viewer) != kPosts) {
            std::fprintf(stderr, "%lld rows of %d\n", (long long)tesselviewer_numrows(x->viewer), kPosts);
            state.SkipWithError("rows lost");
            break;
        }
    }
    emptyConsole(x);
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_ConsoleDrains100000PostsFromASchedulerThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VectorOfStringsTakes100000Texts(benchmark::State &state) {
    const std::vector<std::string> &t = texts();
    for (auto _ : state) {
        auto *v = new std::vector<std::string>;
        for (const std::string &s : t) v->push_back(s.c_str());
        benchmark::DoNotOptimize(v->data());
        state.PauseTiming();
        delete v;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_VectorOfStringsTakes100000Texts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Repaints itself every 10 ms and keeps the longest gap between two paints.
class PaintProbe : public juce::Component, private juce::Timer {
public:
    PaintProbe() { startTimer(10); }
    ~PaintProbe() override { stopTimer(); }
    void paint(juce::Graphics &g) override {
        const double now = juce::Time::getMillisecondCounterHiRes();
        if (last_ > 0 && measuring) longest = std::max(longest, now - last_);
        last_ = now;
        g.fillAll(juce::Colours::transparentBlack);
    }
    bool measuring = false;
    double longest = 0;

private:
    void timerCallback() override { repaint(); }
    double last_ = 0;
};

bool haveDisplay() {
    const char *d = std::getenv("DISPLAY");
    return d && *d && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void BM_ConsoleWindowPaintsDuringABurst(benchmark::State &state) {
    if (!haveDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    tessel::kernel::MainThreadEventHandler pump;
    postwindow_show();
    t_postwindow *x = postwindow_current();
    t_object *view = x && x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
    auto *canvas = view ? static_cast<juce::Component *>(nullptr) : nullptr;
    if (view) object_method(view, gensym("patchercomponent"), &canvas);
    juce::Component *window = canvas ? canvas->getTopLevelComponent() : nullptr;
    if (!window) {
        state.SkipWithError("no console window");
        return;
    }
    PaintProbe probe;
    window->addAndMakeVisible(probe);
    probe.setBounds(0, 0, 4, 4);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    double longest = 0;
    for (auto _ : state) {
        emptyConsole(x);
        probe.longest = 0;
        probe.measuring = true;
        Burst b;
        b.console = x;
        std::thread t = schedulerThread(&b);
        while (!b.done.load(std::memory_order_acquire) || x->ring->pending() > 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        t.join();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
        probe.measuring = false;
        longest = std::max(longest, probe.longest);
        if (tesselviewer_numrows(x->viewer) != kPosts) {
            state.SkipWithError("rows lost");
            break;
        }
    }
    window->removeChildComponent(&probe);
    emptyConsole(x);
    state.counters["gap_ms"] = longest;
    postwindow_free();
}
BENCHMARK(BM_ConsoleWindowPaintsDuringABurst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
