// Periodic tick threads sleeping to absolute deadlines with clock_nanosleep,
// and the shared one-shot thread waiting on a monotonic condition. Every
// periodic thread asks for real-time scheduling first, then for a raised
// ordinary priority; what the system refuses is recorded, never pretended.
#include "platform/timer.h"
#include "platform/clock.h"
#include "platform/fatal_signal.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace tessel::platform {

namespace {

constexpr int64_t kNsPerMs = 1000000;
// The longest period: decades, and still small enough that the deadline
// sums below (now plus a period, four periods) stay within 64 bits. A
// longer one, from a preference, would wrap them and tick without pause.
constexpr double kMostPeriodMs = 1e12;
// A stop request is seen within this much time even for long periods.
constexpr int64_t kStopCheckNs = 50 * kNsPerMs;

void sleepUntil(int64_t deadlineNs) {
    timespec ts{time_t(deadlineNs / 1000000000), long(deadlineNs % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

std::atomic<uint64_t> nextId{1};

// ---- periodic timers ----

struct Periodic {
    TimerId id;
    int64_t periodNs;
    void (*tick)(uint64_t);
    uint64_t user;
    pthread_t thread{};
    std::atomic<bool> stop{false};
    std::atomic<bool> detached{false};
};

std::mutex periodicMutex;
std::unordered_map<TimerId, Periodic *> &periodicTable() {
    static auto *t = new std::unordered_map<TimerId, Periodic *>; // lives until exit
    return *t;
}

thread_local Periodic *currentPeriodic = nullptr;

std::mutex priorityMutex;
TimerPriority priorityOutcome;

void raiseOwnPriority() {
    TimerPriority p;
    sched_param sp{};
    sp.sched_priority = sched_get_priority_min(SCHED_FIFO) + 9;
    int err = pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
    if (err == 0) {
        p.realtime = p.raised = true;
    } else {
        p.error = err;
        if (setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), -10) == 0) p.raised = true;
        else p.error = errno;
    }
    std::lock_guard<std::mutex> g(priorityMutex);
    priorityOutcome = p;
}

void *periodicMain(void *arg) {
    auto *t = static_cast<Periodic *>(arg);
    ThreadSignalStack signalStack;
    currentPeriodic = t;
    raiseOwnPriority();
    int64_t next = monotonicNs() + t->periodNs;
    while (!t->stop.load(std::memory_order_acquire)) {
        // Long periods sleep in steps so that a stop is not kept waiting.
        while (!t->stop.load(std::memory_order_acquire)) {
            int64_t now = monotonicNs();
            if (now >= next) break;
            sleepUntil(next - now > kStopCheckNs ? now + kStopCheckNs : next);
        }
        if (t->stop.load(std::memory_order_acquire)) break;
        t->tick(t->user);
        next += t->periodNs;
        int64_t now = monotonicNs();
        if (now - next > 4 * t->periodNs) next = now + t->periodNs; // fell far behind: skip
    }
    if (t->detached.load(std::memory_order_acquire)) delete t;
    return nullptr;
}

// ---- one-shot timers ----

struct OneShot {
    void (*fn)(void *);
    void *arg;
};

class OneShotService {
public:
    TimerId add(double delayMs, void (*fn)(void *), void *arg) {
        auto when = std::chrono::steady_clock::now() +
                    std::chrono::nanoseconds(int64_t((delayMs > 0 ? delayMs : 0) * double(kNsPerMs)));
        TimerId id = nextId.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard<std::mutex> g(m_);
        if (!started_) {
            try {
                std::thread(&OneShotService::run, this).detach();
            } catch (...) {
                return 0;
            }
            started_ = true;
        }
        pending_.emplace(when, std::make_pair(id, OneShot{fn, arg}));
        cv_.notify_all();
        return id;
    }

    bool cancel(TimerId id) {
        std::unique_lock<std::mutex> g(m_);
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (it->second.first == id) {
                pending_.erase(it);
                return true;
            }
        // A callback in flight finishes before the caller may free its target.
        if (running_ == id && std::this_thread::get_id() != serviceThread_)
            done_.wait(g, [&] { return running_ != id; });
        return false;
    }

private:
    void run() {
        ThreadSignalStack signalStack;
        std::unique_lock<std::mutex> g(m_);
        serviceThread_ = std::this_thread::get_id();
        for (;;) {
            if (pending_.empty()) {
                cv_.wait(g);
                continue;
            }
            auto first = pending_.begin();
            if (std::chrono::steady_clock::now() < first->first) {
                // Copy the deadline: a cancel may erase the entry while we wait.
                auto deadline = first->first;
                cv_.wait_until(g, deadline);
                continue;
            }
            TimerId id = first->second.first;
            OneShot shot = first->second.second;
            pending_.erase(first);
            running_ = id;
            g.unlock();
            shot.fn(shot.arg);
            g.lock();
            running_ = 0;
            done_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_, done_;
    std::multimap<std::chrono::steady_clock::time_point, std::pair<TimerId, OneShot>> pending_;
    TimerId running_ = 0;
    bool started_ = false;
    std::thread::id serviceThread_;
};

OneShotService &oneShots() {
    static auto *s = new OneShotService; // its thread lives until exit
    return *s;
}

} // namespace

TimerId startPeriodicTimer(double periodMs, void (*tick)(uint64_t), uint64_t user) {
    if (!tick) return 0;
    if (!(periodMs >= 0.1)) periodMs = 0.1;
    if (periodMs > kMostPeriodMs) periodMs = kMostPeriodMs;
    auto *t = new Periodic;
    t->id = nextId.fetch_add(1, std::memory_order_relaxed);
    t->periodNs = int64_t(periodMs * double(kNsPerMs));
    t->tick = tick;
    t->user = user;
    std::lock_guard<std::mutex> g(periodicMutex);
    if (pthread_create(&t->thread, nullptr, periodicMain, t) != 0) {
        delete t;
        return 0;
    }
    periodicTable()[t->id] = t;
    return t->id;
}

void stopPeriodicTimer(TimerId id) {
    Periodic *t;
    {
        std::lock_guard<std::mutex> g(periodicMutex);
        auto it = periodicTable().find(id);
        if (it == periodicTable().end()) return;
        t = it->second;
        periodicTable().erase(it);
    }
    if (t == currentPeriodic) {
        // The tick is remaking its own timer: the thread ends after it.
        t->detached.store(true, std::memory_order_release);
        t->stop.store(true, std::memory_order_release);
        pthread_detach(t->thread);
        return;
    }
    t->stop.store(true, std::memory_order_release);
    pthread_join(t->thread, nullptr);
    delete t;
}

TimerId startOneShotTimer(double delayMs, void (*fn)(void *), void *arg) {
    if (!fn) return 0;
    return oneShots().add(delayMs, fn, arg);
}

bool cancelOneShotTimer(TimerId id) { return id && oneShots().cancel(id); }

TimerPriority lastTimerPriority() {
    std::lock_guard<std::mutex> g(priorityMutex);
    return priorityOutcome;
}

} // namespace tessel::platform
