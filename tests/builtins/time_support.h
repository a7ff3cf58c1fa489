// What the musical-time tests share: a private scheduler run on the main
// thread at chosen logical times, so transports, their clocks and setclocks
// see exact times and no test waits for real time. Work is done inside
// passes (at), where "now" is the pass's logical time.
//
// The cost of a transport's service against the kernel's clock list and the 1
// ms clock's jitter with a transport running are measured in
// bench/transport_bench.cpp (docs/PERFORMANCE.md).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "kernel/scheduler.h"
#include "tessel/builtins/time.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::test {

// What transport tasks saw when they ran.
struct TaskRun {
    int tag;
    double ticks; // the transport's ticks inside the task
    double ms;    // the scheduler's time, from the fixture's base
};
inline std::vector<TaskRun> &taskRuns() {
    static std::vector<TaskRun> runs;
    return runs;
}
// The owner of a test task: its tag and the transport it reads.
struct TaskTag {
    int tag;
    t_itm *x;
    std::function<void()> then; // run after recording, when set
};
void *recordTask(TaskTag *t);

class TimingFixture : public ::testing::Test {
  public:
    // Logical times are given from here: a scheduler time of 0 reads as
    // unset, so the timeline starts well after it.
    static constexpr double kBase = 10000.0;

  protected:
    void SetUp() override {
        itm_initclass();
        scheduler = scheduler_new();
        sched_setpollthrottle(100000, &savedThrottle_);
        now_ = kBase;
        scheduler_run(scheduler, kBase);
    }
    void TearDown() override {
        for (t_itmclock *c : tasks_) freeobject(reinterpret_cast<t_object *>(c));
        tasks_.clear();
        tags_.clear();
        taskRuns().clear();
        for (t_itm *x : referenced_) itm_dereference(x);
        referenced_.clear();
        for (auto &j : jobs_)
            if (j->clock) freeobject(reinterpret_cast<t_object *>(j->clock));
        jobs_.clear();
        freeobject(scheduler);
        sched_setpollthrottle(savedThrottle_, nullptr);
    }

    // A transport on the private scheduler, freed after the test.
    t_itm *transport(const char *name, t_symbol *source = nullptr) {
        t_itm *x = itm_new(gensym(name), scheduler, source);
        itm_reference(x);
        referenced_.push_back(x);
        return x;
    }

    // A transport clock whose task records its run, freed after the test.
    t_itmclock *task(int tag, t_itm *x, bool permanent = false, std::function<void()> then = {}) {
        tags_.push_back(std::make_unique<TaskTag>(TaskTag{tag, x, std::move(then)}));
        t_itmclock *c = itmclock_new(reinterpret_cast<t_object *>(tags_.back().get()), nullptr,
                                     reinterpret_cast<method>(recordTask), nullptr, permanent ? 1 : 0);
        tasks_.push_back(c);
        return c;
    }
    std::vector<int> ranTags() const {
        std::vector<int> tags;
        for (const TaskRun &r : taskRuns()) tags.push_back(r.tag);
        return tags;
    }

    // Runs every clock of the private scheduler due up to the time (ms from
    // the base), each at its own logical time, then fn inside a pass at that
    // time (after the clocks due then).
    void at(double ms, std::function<void()> fn = {}) {
        double until = kBase + ms;
        if (fn) {
            auto job = std::make_unique<Job>();
            job->fn = std::move(fn);
            job->clock = clock_new_withscheduler(job.get(), reinterpret_cast<method>(runJob), scheduler);
            clock_fset(job->clock, until);
            jobs_.push_back(std::move(job));
        }
        runUntil(until);
    }
    // The time of the private scheduler's last pass, from the base.
    double elapsed() const { return now_ - kBase; }

    t_object *scheduler = nullptr;

  private:
    struct Job {
        std::function<void()> fn;
        t_clock *clock = nullptr;
    };
    static void *runJob(Job *j) {
        j->fn();
        return nullptr;
    }
    bool headDue(double *due) {
        kernel::Scheduler *s = kernel::schedulerOf(scheduler);
        kernel::Scheduler *home = kernel::lockHomeList(s);
        bool any = home->list.head != nullptr;
        if (any) *due = home->list.head->due;
        kernel::unlockList(home);
        return any;
    }
    void runUntil(double until) {
        double due = 0;
        for (int guard = 0; guard < 1000000 && headDue(&due) && due <= until; ++guard) {
            if (due < now_) due = now_;
            scheduler_run(scheduler, due);
            now_ = due;
        }
        if (until > now_) now_ = until;
        scheduler_run(scheduler, now_);
    }

    double now_ = kBase;
    int32_t savedThrottle_ = 30;
    std::vector<std::unique_ptr<TaskTag>> tags_;
    std::vector<t_itmclock *> tasks_;
    std::vector<t_itm *> referenced_;
    std::vector<std::unique_ptr<Job>> jobs_;
};

inline void *recordTask(TaskTag *t) {
    taskRuns().push_back({t->tag, t->x ? itm_getticks(t->x) : 0, tessel_clock_gettime() - TimingFixture::kBase});
    if (t->then) t->then();
    return nullptr;
}

} // namespace tessel::test
