// Helpers of the clock, queue, timer and scheduled-call tests: an outside
// driver that runs scheduler passes at chosen logical times through the
// takeover hook (so no test depends on real time), and a plain owner class.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "kernel/scheduler.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::test {

// Runs jobs on a thread of its own, as an audio driver would.
class DriverThread {
public:
    DriverThread() : thread_([this] { loop(); }) {}
    ~DriverThread() {
        {
            std::lock_guard<std::mutex> g(m_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void run(std::function<void()> job) {
        std::unique_lock<std::mutex> g(m_);
        job_ = std::move(job);
        cv_.notify_all();
        cv_.wait(g, [this] { return !job_; });
    }

private:
    void loop() {
        std::unique_lock<std::mutex> g(m_);
        for (;;) {
            cv_.wait(g, [this] { return quit_ || bool(job_); });
            if (quit_) return;
            job_();
            job_ = nullptr;
            cv_.notify_all();
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::function<void()> job_;
    bool quit_ = false;
    std::thread thread_;
};

// The scheduler taken over with overdrive on: the system timer is stopped
// and passes run only when tick is called, at the logical time given.
class TakeoverFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kernel::setOverdrive(true);
        sched_set_takeover(1);
        kernel::schedulerResume();
        record = kernel::takeoverRecord();
    }
    void TearDown() override {
        kernel::schedulerResume();
        sched_setpollthrottle(30, nullptr);
        sched_set_takeover(0);
        kernel::setOverdrive(false);
    }
    void tick(double t) {
        record->time = t;
        driver.run([this] { record->tick(); });
    }
    // Runs a job on the driver thread, as inside its audio callback.
    void onDriver(std::function<void()> job) { driver.run(std::move(job)); }

    t_sched_takeover *record = nullptr;
    DriverThread driver;
};

// A nobox class of plain objects with an obex; its free routine calls
// onFree when set.
struct TestOwner {
    t_object ob;
    void (*onFree)(TestOwner *);
    void *data;
};

inline void testOwnerFree(TestOwner *x) {
    if (x->onFree) x->onFree(x);
}

inline TestOwner *newTestOwner() {
    static t_class *c = [] {
        t_class *k = class_new("timing_test_owner", nullptr, (method)testOwnerFree, int32_t(sizeof(TestOwner)),
                               nullptr, 0, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<TestOwner *>(object_alloc(c));
}

} // namespace tessel::test
