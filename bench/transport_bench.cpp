// A running transport serving 300 regular tasks per tick, each of which
// places itself one beat later, beside the kernel's plain clock list doing
// the same with 300 clocks that set themselves one beat later. Both run on
// a private scheduler of their own, one pass per beat, in the same process.
#include <benchmark/benchmark.h>

#include <vector>

#include "tessel/builtins/transport.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

constexpr int kTasks = 300;
constexpr double kBeatTicks = 480;
constexpr double kBeatMs = 500; // a beat at 120 bpm
// Private scheduler times start here: a time of 0 reads as unset.
constexpr double kStartMs = 1000;

// A private scheduler whose passes run every due clock.
struct BenchScheduler {
    t_object *s = scheduler_new();
    int32_t throttle = 0;
    double now = kStartMs;
    BenchScheduler() {
        sched_setpollthrottle(100000, &throttle);
        scheduler_run(s, now);
    }
    ~BenchScheduler() {
        freeobject(s);
        sched_setpollthrottle(throttle, nullptr);
    }
    void beat() {
        now += kBeatMs;
        scheduler_run(s, now);
    }
    // Runs fn inside a pass at the current time.
    template <class F> void inPass(F fn) {
        struct Call {
            F *fn;
        } call{&fn};
        t_clock *c = clock_new_withscheduler(&call, reinterpret_cast<method>(+[](Call *k) -> void * {
            (*k->fn)();
            return nullptr;
        }),
                                             s);
        clock_fset(c, now);
        scheduler_run(s, now);
        freeobject(reinterpret_cast<t_object *>(c));
    }
};

struct TransportTask {
    t_itmclock *clock;
    t_itm *transport;
};

void *transportTaskRun(TransportTask *t) {
    itmclock_delay(t->clock, t->transport, nullptr, kBeatTicks, 0);
    return nullptr;
}

void BM_Transport300RegularTasksPerBeat(benchmark::State &state) {
    itm_initclass();
    BenchScheduler sched;
    t_itm *x = itm_new(gensym("bench_transport"), sched.s, nullptr);
    itm_reference(x);
    std::vector<TransportTask> tasks(kTasks);
    for (TransportTask &t : tasks) {
        t.transport = x;
        t.clock = itmclock_new(reinterpret_cast<t_object *>(&t), nullptr, reinterpret_cast<method>(transportTaskRun),
                               nullptr, 0);
    }
    sched.inPass([&] {
        itm_resume(x);
        for (TransportTask &t : tasks) itmclock_delay(t.clock, x, nullptr, kBeatTicks, 0);
    });
    for (auto _ : state) sched.beat();
    state.SetItemsProcessed(state.iterations() * kTasks);
    for (TransportTask &t : tasks) freeobject(reinterpret_cast<t_object *>(t.clock));
    itm_dereference(x);
}
BENCHMARK(BM_Transport300RegularTasksPerBeat);

struct KernelTask {
    t_clock *clock;
};

void *kernelTaskRun(KernelTask *t) {
    clock_fdelay(t->clock, kBeatMs);
    return nullptr;
}

void BM_KernelClocks300PerBeat(benchmark::State &state) {
    BenchScheduler sched;
    std::vector<KernelTask> tasks(kTasks);
    for (KernelTask &t : tasks) t.clock = clock_new_withscheduler(&t, reinterpret_cast<method>(kernelTaskRun), sched.s);
    sched.inPass([&] {
        for (KernelTask &t : tasks) clock_fdelay(t.clock, kBeatMs);
    });
    for (auto _ : state) sched.beat();
    state.SetItemsProcessed(state.iterations() * kTasks);
    for (KernelTask &t : tasks) freeobject(reinterpret_cast<t_object *>(t.clock));
}
BENCHMARK(BM_KernelClocks300PerBeat);

} // namespace
