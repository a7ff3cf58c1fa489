// The lateness of a 1 ms periodic clock over 10 seconds, in the two ways
// the scheduler runs: on the timer thread (overdrive) and on the main
// thread through the pump in the toolkit's message loop. A separate program,
// so that its 20 seconds do not slow the other benchmarks. With the second
// argument "transport" the global transport runs meanwhile, serving 300
// tasks that place themselves a sixteenth note on.
//
// Lateness of one run: the scheduler time when the pass ran minus the
// clock's logical time.
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "kernel/main_thread_pump.h"
#include "kernel/scheduler.h"
#include "kernel/systimer_state.h"
#include "platform/timer.h"
#include "tessel/app/runtime.h"
#include "tessel/builtins/transport.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/systimer.h"
#include "tessel/object/object.h"

namespace {

struct Periodic {
    t_clock *clock = nullptr;
    std::vector<double> lateness;
    std::vector<double> runAt; // system timer time of each run
};

void *onTick(Periodic *p) {
    double logical = tessel_clock_gettime();
    p->lateness.push_back(tessel::kernel::systimerSchedulerTime() - logical);
    p->runAt.push_back(systimer_gettime());
    clock_fdelay(p->clock, 1.0);
    return nullptr;
}

// The transport's load: tasks that place themselves again one sixteenth
// note (120 ticks) later.
constexpr int kTransportTasks = 300;
constexpr double kSixteenthTicks = 120;

struct TransportTask {
    t_itmclock *clock = nullptr;
};

void *onTransportTask(TransportTask *t) {
    itmclock_delay(t->clock, itm_getglobal(), nullptr, kSixteenthTicks, 0);
    return nullptr;
}

struct TransportLoad {
    std::vector<TransportTask> tasks;
    explicit TransportLoad(bool on) {
        if (!on) return;
        tasks.resize(kTransportTasks);
        itm_resume(itm_getglobal());
        for (TransportTask &t : tasks) {
            t.clock = itmclock_new(reinterpret_cast<t_object *>(&t), nullptr, (method)onTransportTask, nullptr, 0);
            itmclock_delay(t.clock, itm_getglobal(), nullptr, kSixteenthTicks, 0);
        }
    }
    ~TransportLoad() {
        if (tasks.empty()) return;
        itm_pause(itm_getglobal());
        for (TransportTask &t : tasks) freeobject(reinterpret_cast<t_object *>(t.clock));
    }
};

struct Stats {
    double median, p99, max;
};

Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    return {at(0.5), at(0.99), v.back()};
}

void report(const char *how, const Periodic &p, double seconds) {
    if (p.lateness.size() < 2) {
        std::printf("%s: no runs\n", how);
        return;
    }
    Stats late = stats(p.lateness);
    std::vector<double> deviation;
    for (size_t i = 1; i < p.runAt.size(); ++i) deviation.push_back(std::fabs(p.runAt[i] - p.runAt[i - 1] - 1.0));
    Stats dev = stats(deviation);
    std::printf("%s: %zu runs in %.0f s\n  lateness (scheduler time of the pass minus the clock's logical time): "
                "median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n"
                "  interval between runs, distance from 1 ms: median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n",
                how, p.lateness.size(), seconds, late.median, late.p99, late.max, dev.median, dev.p99, dev.max);
}

void measure(bool overdrive, double seconds) {
    tessel::kernel::setOverdrive(overdrive);
    Periodic p;
    p.lateness.reserve(size_t(seconds * 1200));
    p.clock = clock_new(&p, (method)onTick);
    clock_fdelay(p.clock, 1.0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(int(seconds * 1000));
    clock_unset(p.clock);
    // A pass in flight on the timer thread may still be adding its entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    freeobject(reinterpret_cast<t_object *>(p.clock));
    report(overdrive ? "timer thread (overdrive)" : "main thread (pump)", p, seconds);
    tessel::kernel::setOverdrive(false);
}

} // namespace

int main(int argc, char **argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    bool withTransport = argc > 2 && std::string(argv[2]) == "transport";
    juce::ScopedJuceInitialiser_GUI juce;
    runtime_startup();
    {
        tessel::kernel::MainThreadEventHandler pump;
        pump.startupRequest();
        TransportLoad load(withTransport);
        if (withTransport) std::printf("with the global transport serving %d tasks\n", kTransportTasks);
        measure(true, seconds);
        measure(false, seconds);
        tessel::platform::TimerPriority prio = tessel::platform::lastTimerPriority();
        std::printf("timer thread priority: %s (refusal %d)\n",
                    prio.realtime ? "real-time" : prio.raised ? "raised" : "normal", prio.error);
    }
    runtime_shutdown();
    return 0;
}
