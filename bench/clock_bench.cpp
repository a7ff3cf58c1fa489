// Clocks among 10,000 pending ones: setting a clock for a random time, and
// passes that fire clocks which set themselves again; defer_low from four
// threads, drained on the main thread; parallel tasks on 1 to 8 workers.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "kernel/scheduler.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/parallel.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/systimer.h"
#include "tessel/object/object.h"

namespace {

constexpr int kPending = 10000;

// The system timer is stopped so that no tick runs a pass meanwhile.
struct QuietScheduler {
    QuietScheduler() { systimer_stop(); }
    ~QuietScheduler() { systimer_start(); }
};

struct PendingClocks {
    std::vector<t_clock *> clocks;
    explicit PendingClocks(method fn, double base, void *owner = nullptr) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> at(0, kPending);
        for (int i = 0; i < kPending; ++i) {
            clocks.push_back(clock_new(owner, fn));
            clock_fset(clocks.back(), base + at(rng));
        }
    }
    ~PendingClocks() {
        for (t_clock *c : clocks) freeobject(reinterpret_cast<t_object *>(c));
    }
};

void *nothing(void *) { return nullptr; }

void BM_ClockSetAmong10000Pending(benchmark::State &state) {
    QuietScheduler quiet;
    PendingClocks pending((method)nothing, 1e9);
    t_clock *c = clock_new(nullptr, (method)nothing);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> at(0, kPending);
    for (auto _ : state) clock_fset(c, 1e9 + at(rng));
    state.SetItemsProcessed(state.iterations());
    freeobject(reinterpret_cast<t_object *>(c));
}
BENCHMARK(BM_ClockSetAmong10000Pending);

// Each fired clock sets itself again up to 10,000 ms later, so the list
// keeps 10,000 clocks while passes move through time.
std::mt19937 refireRng(11);
void *refire(t_clock **slot) {
    std::uniform_real_distribution<double> ahead(0, kPending);
    clock_fdelay(*slot, ahead(refireRng));
    return nullptr;
}

void BM_ClockFireWith10000Pending(benchmark::State &state) {
    QuietScheduler quiet;
    sched_setpollthrottle(1000, nullptr);
    std::vector<t_clock *> slots(kPending);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> at(0, kPending);
    double base = 2e9;
    for (int i = 0; i < kPending; ++i) {
        slots[size_t(i)] = clock_new(&slots[size_t(i)], (method)refire);
        clock_fset(slots[size_t(i)], base + at(rng));
    }
    double T = base;
    int64_t fired = 0;
    for (auto _ : state) {
        T += 1.0; // about one clock falls due per millisecond
        tessel::kernel::schedPoll(true, T);
        ++fired;
    }
    // One pass per iteration; about one clock per pass (10,000 over 10 s).
    state.SetItemsProcessed(fired);
    sched_setpollthrottle(30, nullptr);
    for (t_clock *c : slots) freeobject(reinterpret_cast<t_object *>(c));
}
BENCHMARK(BM_ClockFireWith10000Pending);

// Four producer threads each queue a share of a batch with defer_low; the
// main thread runs queue passes until the whole batch has run.
std::atomic<int64_t> deferredRuns{0};
void *countRun(void *, t_symbol *, int16_t, t_atom *) {
    deferredRuns.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
}

void BM_DeferLowFrom4Threads(benchmark::State &state) {
    constexpr int kThreads = 4, kPerThread = 2500;
    int32_t oldThrottle = 0;
    sched_setqueuethrottle(1000, &oldThrottle);
    std::mutex m;
    std::condition_variable cv;
    int64_t round = 0;
    bool quit = false;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&] {
            int64_t seen = 0;
            for (;;) {
                {
                    std::unique_lock<std::mutex> g(m);
                    cv.wait(g, [&] { return quit || round != seen; });
                    if (quit) return;
                    seen = round;
                }
                for (int i = 0; i < kPerThread; ++i) defer_low(nullptr, (method)countRun, nullptr, 0, nullptr);
            }
        });
    for (auto _ : state) {
        int64_t target = deferredRuns.load() + kThreads * kPerThread;
        {
            std::lock_guard<std::mutex> g(m);
            ++round;
        }
        cv.notify_all();
        while (deferredRuns.load(std::memory_order_relaxed) < target) sched_queue_service();
    }
    {
        std::lock_guard<std::mutex> g(m);
        quit = true;
    }
    cv.notify_all();
    for (auto &p : producers) p.join();
    sched_setqueuethrottle(oldThrottle, nullptr);
    state.SetItemsProcessed(state.iterations() * kThreads * kPerThread);
}
BENCHMARK(BM_DeferLowFrom4Threads)->UseRealTime();

// A fixed amount of arithmetic split evenly among the workers.
constexpr int64_t kWork = 1 << 23;
struct Share {
    std::atomic<double> sink{0};
};

void *computeShare(t_sysparallel_worker *w) {
    int64_t n = w->task->workercount;
    int64_t from = kWork * w->id / n, to = kWork * (w->id + 1) / n;
    double s = 0;
    for (int64_t i = from; i < to; ++i) s += std::sqrt(double(i)) * 1.0000001;
    static_cast<Share *>(w->data)->sink.store(s, std::memory_order_relaxed);
    return nullptr;
}

void BM_ParallelTaskWorkers(benchmark::State &state) {
    Share share;
    t_sysparallel_task *task = sysparallel_task_new(&share, (method)computeShare, int32_t(state.range(0)));
    task->priority = 0x20; // a pool of its own
    for (auto _ : state) sysparallel_task_execute(task);
    object_free(task);
}
BENCHMARK(BM_ParallelTaskWorkers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
