#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kernel/thread_state.h"
#include "platform/clock.h"
#include "platform/mutex.h"
#include "support/console_capture.h"

namespace {

t_critical held;
std::atomic<int> tryResult{-1};

void *tryFromOtherThread(void *) {
    tryResult = int(critical_tryenter(held));
    if (tryResult == 0) critical_exit(held);
    return nullptr;
}

void *returnArg(void *arg) { return arg; }

} // namespace

TEST(CriticalSection, GlobalHandlesShareOneLock) {
    critical_enter(nullptr);
    held = reinterpret_cast<t_critical>(intptr_t(-1));
    t_systhread t;
    ASSERT_EQ(systhread_create((method)tryFromOtherThread, nullptr, 0, 0, 0, &t), 0);
    systhread_join(t, nullptr);
    EXPECT_NE(tryResult.load(), 0);
    critical_exit(reinterpret_cast<t_critical>(intptr_t(-1)));
}

TEST(CriticalSection, TryEnterIsRecursiveForTheHolderOnly) {
    critical_new(&held);
    critical_enter(held);
    EXPECT_EQ(critical_tryenter(held), 0);
    critical_exit(held);
    t_systhread t;
    systhread_create((method)tryFromOtherThread, nullptr, 0, 0, 0, &t);
    systhread_join(t, nullptr);
    EXPECT_NE(tryResult.load(), 0);
    critical_exit(held);
    critical_free(held);
    critical_new(nullptr); // does nothing
}

// Threads that take a lock nested and alone, against one that holds it long
// enough for the others to stop spinning and sleep: no two are ever inside,
// every increment counts, and each sleeper is woken by a release.
TEST(CriticalSection, ExcludesEveryOtherThreadAndWakesTheSleepers) {
    for (int spin : {0, 200}) {
        tessel::platform::RecursiveMutex lock(spin);
        int64_t counter = 0; // guarded by the lock alone
        std::atomic<int> inside{0}, overlaps{0};
        constexpr int kThreads = 4, kRounds = 20000;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kRounds; ++i) {
                    lock.lock();
                    if (i % 2) lock.lock(); // the holder takes it again
                    if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
                    ++counter;
                    if (t == 0 && i % 5000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    EXPECT_TRUE(lock.heldByCurrentThread());
                    inside.fetch_sub(1);
                    if (i % 2) lock.unlock();
                    lock.unlock();
                }
                EXPECT_FALSE(lock.heldByCurrentThread());
            });
        for (std::thread &th : threads) th.join();
        EXPECT_EQ(overlaps.load(), 0) << "spin " << spin;
        EXPECT_EQ(counter, int64_t(kThreads) * kRounds) << "spin " << spin;
        EXPECT_TRUE(lock.tryLock());
        lock.unlock();
    }
}

TEST(Mutex, NewlockMakesExactlyOneMutexUnderRace) {
    t_systhread_mutex slot = nullptr;
    std::atomic<int> inside{0}, maxInside{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 200; ++k) {
                systhread_mutex_newlock(&slot, 0);
                int now = ++inside;
                int m = maxInside;
                while (now > m && !maxInside.compare_exchange_weak(m, now)) {
                }
                --inside;
                systhread_mutex_unlock(slot);
            }
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(maxInside.load(), 1);
    systhread_mutex_free(slot);
}

TEST(Thread, JoinReturnsTheEntryResult) {
    t_systhread t = 99;
    ASSERT_EQ(systhread_create((method)returnArg, (void *)intptr_t(1234), 0, 0, 0, &t), 0);
    EXPECT_NE(t, 0u);
    uint32_t code = 0;
    EXPECT_EQ(systhread_join(t, &code), 0);
    EXPECT_EQ(code, 1234u);
    EXPECT_EQ(systhread_join(0, &code), -1);
    EXPECT_EQ(systhread_join(t, &code), -1); // already joined
}

namespace {
// How many regions of the process's memory are about `bytes` long (thread
// stacks of that size, with their guard page), from its map.
int regionsOfSize(uint64_t bytes) {
    FILE *f = fopen("/proc/self/maps", "r");
    if (!f) return -1;
    char line[512];
    int n = 0;
    while (fgets(line, sizeof line, f)) {
        unsigned long long from = 0, to = 0;
        if (sscanf(line, "%llx-%llx", &from, &to) == 2 && to - from >= bytes && to - from <= bytes + (64u << 10)) ++n;
    }
    fclose(f);
    return n;
}
} // namespace

// A detached thread is never joined: its stack must go when it ends, as it
// does for threads detached while running and for those already ended.
TEST(Thread, ADetachedThreadGivesItsStackBackWhenItEnds) {
    constexpr int kThreads = 64;
    constexpr uint64_t kStack = 3u << 20; // a size nothing else here maps
    const int before = regionsOfSize(kStack);
    for (int i = 0; i < kThreads; ++i) {
        t_systhread t = 0;
        ASSERT_EQ(systhread_create((method)returnArg, (void *)intptr_t(i), kStack, 0, 0, &t), 0);
        if (i % 2) systhread_sleep(2); // ended by now: detached afterwards
        EXPECT_EQ(systhread_detach(t), 0);
        uint32_t code = 0;
        EXPECT_EQ(systhread_join(t, &code), -1) << "a detached thread cannot be joined";
    }
    systhread_sleep(50);
    // Without the detach every ended thread keeps its stack mapped, waiting
    // for a join; the system keeps a few freed stacks for reuse.
    EXPECT_LT(regionsOfSize(kStack) - before, kThreads / 4);
    EXPECT_EQ(systhread_detach(0), 0);
}

// The creator frees what it handed a new thread as soon as the thread has
// told its id: the thread must have read its entry and argument by then.
TEST(Thread, ThreadsStartedInARowEachRunTheirOwnEntryAndArgument) {
    constexpr int kThreads = 64;
    std::vector<t_systhread> threads(kThreads, 0);
    for (int i = 0; i < kThreads; ++i)
        ASSERT_EQ(systhread_create((method)returnArg, (void *)intptr_t(1000 + i), 0, 0, 0, &threads[size_t(i)]), 0);
    for (int i = 0; i < kThreads; ++i) {
        uint32_t code = 0;
        EXPECT_EQ(systhread_join(threads[size_t(i)], &code), 0);
        EXPECT_EQ(code, uint32_t(1000 + i));
    }
}

TEST(Thread, MainThreadAndMarks) {
    EXPECT_TRUE(systhread_ismainthread());
    EXPECT_FALSE(isr());
    std::atomic<int> onOther{-1};
    std::thread([&] { onOther = systhread_ismainthread(); }).join();
    EXPECT_EQ(onOther.load(), 0);
    systhread_markasaudiothread_begin();
    systhread_markasaudiothread_begin();
    systhread_markasaudiothread_end();
    EXPECT_TRUE(systhread_isaudiothread());
    systhread_markasaudiothread_end();
    EXPECT_FALSE(systhread_isaudiothread());
    EXPECT_NE(stack_base_limit(), nullptr);
}

// Each case runs on a fresh thread, so lowering and raising start from the
// process's own priority; a case the system refuses (raising without rights)
// is left out.
TEST(Thread, PriorityHalvesOnTheWayInAndDoublesOnTheWayOut) {
    struct Case {
        int32_t priority, system, readBack;
    } cases[] = {{15, 7, 14},   {-30, -15, -30}, {10, 5, 10},   {12, 6, 12},  {14, 7, 14},
                 {-10, -5, -10}, {-13, -6, -12}, {30, 15, 30},  {1, 0, 0},    {-1, 0, 0}};
    for (const Case &c : cases) {
        std::thread([&] {
            t_systhread self = systhread_self();
            if (systhread_setpriority(self, c.priority) != 0) return; // refused
            EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(self)), -c.system) << c.priority;
            EXPECT_EQ(systhread_getpriority(self), c.readBack) << c.priority;
        }).join();
    }
    // Reading a system priority w gives 2w.
    for (int w : {5, 6, 7, -5, -6, -7}) {
        std::thread([&] {
            t_systhread self = systhread_self();
            if (setpriority(PRIO_PROCESS, id_t(self), -w) != 0) return;
            EXPECT_EQ(systhread_getpriority(self), 2 * w) << w;
        }).join();
    }
    EXPECT_EQ(systhread_getpriority(0), 0);
}

// A number that is another process's id is an unknown thread here: it is
// neither read nor changed.
TEST(Thread, PrioritiesOfOtherProcessesAreLeftAlone) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    ASSERT_EQ(setpriority(PRIO_PROCESS, id_t(child), 10), 0);
    EXPECT_EQ(systhread_getpriority(t_systhread(child)), 0);
    EXPECT_EQ(systhread_setpriority(t_systhread(child), 30), 0);
    EXPECT_EQ(systhread_setpriority(t_systhread(child), -30), 0);
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(child)), 10);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(Thread, TerminateStopsACooperativeThread) {
    t_systhread t;
    auto loop = [](void *) -> void * {
        while (!systhread_stoprequested()) systhread_sleep(1);
        return nullptr;
    };
    ASSERT_EQ(systhread_create((method) + loop, nullptr, 0, 0, 0, &t), 0);
    EXPECT_EQ(systhread_terminate(t), 0);
    EXPECT_EQ(systhread_terminate(0), -1);
}

TEST(ThreadKey, RefusesDestructorsAndKeepsValuesPerThread) {
    tessel::test::ConsoleCapture console;
    t_systhread_key bad;
    EXPECT_EQ(systhread_key_create(&bad, [](void *) {}), -1);
    EXPECT_TRUE(console.contains("systhread_key_create: destructor must be NULL!"));
    t_systhread_key key;
    ASSERT_EQ(systhread_key_create(&key, nullptr), 0);
    systhread_setspecific(key, (void *)0x10);
    void *other = (void *)1;
    std::thread([&] { other = systhread_getspecific(key); }).join();
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(systhread_getspecific(key), (void *)0x10);
    EXPECT_EQ(systhread_key_delete(key), 0);
    EXPECT_EQ(systhread_getspecific(nullptr), nullptr);
    EXPECT_EQ(systhread_setspecific(nullptr, nullptr), -1);
}

TEST(Condition, SignalAndBroadcastWakeWaiters) {
    t_systhread_mutex m;
    t_systhread_cond c;
    systhread_mutex_new(&m, 0);
    systhread_cond_new(&c, 0);
    int ready = 0, woken = 0;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            systhread_mutex_lock(m);
            while (!ready) systhread_cond_wait(c, m);
            ++woken;
            systhread_mutex_unlock(m);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    systhread_mutex_lock(m);
    ready = 1;
    systhread_mutex_unlock(m);
    systhread_cond_broadcast(c);
    for (auto &w : waiters) w.join();
    EXPECT_EQ(woken, 4);
    systhread_cond_free(c);
    systhread_mutex_free(m);
}

TEST(RwLock, KindsAndNullLocks) {
    t_systhread_rwlock l;
    EXPECT_EQ(systhread_rwlock_new(&l, 2), -1);
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(systhread_rwlock_rdlock(nullptr), -1);
    ASSERT_EQ(systhread_rwlock_new(&l, 1), 0);
    EXPECT_EQ(systhread_rwlock_rdlock(l), 0);
    EXPECT_EQ(systhread_rwlock_tryrdlock(l), 0);
    EXPECT_EQ(systhread_rwlock_trywrlock(l), -1);
    systhread_rwlock_rdunlock(l);
    systhread_rwlock_rdunlock(l);
    EXPECT_EQ(systhread_rwlock_trywrlock(l), 0);
    EXPECT_EQ(systhread_rwlock_tryrdlock(l), -1);
    systhread_rwlock_wrunlock(l);
    systhread_rwlock_free(l);
}

TEST(RwLock, ReaderGivesUpAfterSpinTimeAndRestoresCount) {
    t_systhread_rwlock l;
    systhread_rwlock_new(&l, 0);
    systhread_rwlock_setspintime(l, 5.0);
    double spin = 0;
    systhread_rwlock_getspintime(l, &spin);
    EXPECT_EQ(spin, 5.0);
    ASSERT_EQ(systhread_rwlock_wrlock(l), 0);
    int result = 0;
    double started = tessel::platform::monotonicMs();
    std::thread([&] { result = int(systhread_rwlock_rdlock(l)); }).join();
    EXPECT_EQ(result, -1);
    EXPECT_GE(tessel::platform::monotonicMs() - started, 5.0);
    systhread_rwlock_wrunlock(l);
    // The reader's count was taken back: a writer gets in at once.
    EXPECT_EQ(systhread_rwlock_trywrlock(l), 0);
    systhread_rwlock_wrunlock(l);
    systhread_rwlock_free(l);
}

TEST(RwLock, ReadersAndWritersWithoutSpinLimitNeverDeadlock) {
    t_systhread_rwlock l;
    systhread_rwlock_new(&l, 0);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 2000; ++k) {
                if (i % 2) {
                    systhread_rwlock_wrlock(l);
                    ++counter;
                    systhread_rwlock_wrunlock(l);
                } else {
                    systhread_rwlock_rdlock(l);
                    volatile long seen = counter;
                    (void)seen;
                    systhread_rwlock_rdunlock(l);
                }
            }
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(counter, 4000);
    systhread_rwlock_free(l);
}

TEST(Semaphore, TryWaitDoesNotBlock) {
    t_syssem s;
    // Named semaphores are shared by the whole system: the name is this
    // process's own, so that test programs running at once do not meet.
    std::string unique = "tessel_test_semaphore_" + std::to_string(getpid());
    const char *name = unique.c_str();
    ASSERT_EQ(syssem_create(&s, name, 0, 0), 0);
    EXPECT_EQ(syssem_trywait(s), -1);
    EXPECT_EQ(syssem_post(s), 0);
    EXPECT_EQ(syssem_trywait(s), 0);
    EXPECT_EQ(syssem_close(s), 0);
    EXPECT_EQ(syssem_close(nullptr), 0);
    EXPECT_EQ(syssem_post(nullptr), -1);
    EXPECT_EQ(syssem_create(nullptr, name, 0, 0), -1);
}

// A semaphore lives while a handle to it is open: once the last one closes,
// a new one of the same name starts from its own count, and nothing is left
// behind in the system.
TEST(Semaphore, GoesWithItsLastHandle) {
    std::string name = "tessel_test_lifetime_" + std::to_string(getpid());
    std::string file = "/dev/shm/sem." + name;
    t_syssem first = nullptr, second = nullptr;
    ASSERT_EQ(syssem_create(&first, name.c_str(), 0, 0), 0);
    ASSERT_EQ(syssem_open(&second, name.c_str()), 0);
    EXPECT_EQ(syssem_post(first), 0);
    EXPECT_EQ(syssem_post(first), 0);
    EXPECT_EQ(syssem_close(first), 0);
    // One handle is still open: the name and its count stay.
    EXPECT_EQ(syssem_trywait(second), 0);
    t_syssem again = nullptr;
    ASSERT_EQ(syssem_open(&again, name.c_str()), 0);
    EXPECT_EQ(syssem_trywait(again), 0);
    EXPECT_EQ(syssem_close(again), 0);
    EXPECT_EQ(syssem_close(second), 0);
    EXPECT_NE(access(file.c_str(), F_OK), 0);
    t_syssem missing = nullptr;
    EXPECT_EQ(syssem_open(&missing, name.c_str()), -1);
    // A fresh one does not inherit an old count.
    ASSERT_EQ(syssem_create(&first, name.c_str(), 0, 1), 0);
    EXPECT_EQ(syssem_post(first), 0);
    EXPECT_EQ(syssem_close(first), 0);
    ASSERT_EQ(syssem_create(&first, name.c_str(), 0, 0), 0);
    EXPECT_EQ(syssem_trywait(first), -1);
    EXPECT_EQ(syssem_close(first), 0);
}

namespace {
std::vector<int> ran;
void *recordTask(void *arg) {
    ran.push_back(int(intptr_t(arg)));
    return nullptr;
}
} // namespace

TEST(QuitTask, RunNewestFirstAndRemoveByFunctionAndArgument) {
    ran.clear();
    quittask_install((method)recordTask, (void *)1);
    quittask_install((method)recordTask, (void *)2);
    quittask_install((method)recordTask, (void *)3);
    quittask_remove2((method)recordTask, (void *)9); // no match: nothing goes
    quittask_remove2((method)recordTask, (void *)2);
    tessel::kernel::runQuitTasks();
    EXPECT_EQ(ran, (std::vector<int>{3, 1}));
    quittask_remove((method)recordTask); // harmless afterwards
}
