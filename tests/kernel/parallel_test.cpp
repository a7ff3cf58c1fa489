/*
 * Checks that a parallel task splits its work over the right number of workers and threads, and
 * that its settings, timing and cancel flag behave. Most tests create a task with a worker
 * function, execute it, which returns when the workers are done, and then look at the task's
 * fields or at what the workers wrote down. A Record passed as the task's data collects the calls,
 * thread ids and worker ids. Each test frees its own tasks, and a test whose workers share a pool
 * must let them finish before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "support/console_capture.h"
#include "tessel/kernel/parallel.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace {

// The workers fill the sets at the same time, so they insert under the mutex. The tests read them
// without it, but only after the execution has returned.
struct Record {
    std::atomic<int> calls{0};
    std::mutex m;
    std::set<t_systhread> threads;
    std::set<t_atom_long> ids;
};

void *recordWorker(t_sysparallel_worker *w) {
    auto *r = static_cast<Record *>(w->data);
    std::lock_guard<std::mutex> g(r->m);
    ++r->calls;
    r->threads.insert(systhread_self());
    r->ids.insert(w->id);
    return nullptr;
}

void *noop(t_sysparallel_worker *) { return nullptr; }

struct CountCase {
    int32_t asked;
    int32_t want; // 0: the processor count
};

class ParallelWorkerCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(ParallelWorkerCounts, TaskCountIsProcessorsForZeroOrLessAndAtMost64) {
    t_sysparallel_task *t = sysparallel_task_new(nullptr, (method)noop, GetParam().asked);
    ASSERT_NE(t, nullptr);
    // A count of zero or less means one worker per processor, so -3 does not give three. The cap
    // comes last: on a machine with 96 processors the answer is 64.
    int32_t want = GetParam().want ? GetParam().want : sysparallel_processorcount();
    if (want > 64) want = 64;
    EXPECT_EQ(t->workercount, want);
    EXPECT_EQ(t->maxworkercount, want);
    for (int32_t i = 0; i < want; ++i) EXPECT_EQ(t->workers[i]->id, i);
    object_free(t);
}

INSTANTIATE_TEST_SUITE_P(Table, ParallelWorkerCounts,
                         ::testing::Values(CountCase{0, 0}, CountCase{-3, 0}, CountCase{100, 64}, CountCase{3, 3}));

TEST(ParallelTask, NullFunctionGivesNoTask) {
    EXPECT_EQ(sysparallel_task_new(nullptr, nullptr, 2), nullptr);
    // A worker can't exist without a task to belong to, so a null task gives null as well.
    EXPECT_EQ(sysparallel_worker_new(nullptr, (method)noop, nullptr), nullptr);
}

TEST(ParallelTask, WorkerCountTakesTheAbsoluteValueCappedAtTheMaximum) {
    t_sysparallel_task *t = sysparallel_task_new(nullptr, (method)noop, 4);
    struct {
        // The rows run in turn on one task made with 4 workers. Setting 2 does not lower the
        // maximum, as 9 still gives 4 afterwards. Zero means the processor count: 4 on a machine
        // with eight processors, 2 with two.
        int32_t n, want;
    } cases[] = {{-2, 2}, {9, 4}, {1, 1}, {0, std::min(4, sysparallel_processorcount())}};
    for (auto &c : cases) {
        EXPECT_EQ(sysparallel_task_workercount(t, c.n), 0);
        EXPECT_EQ(t->workercount, c.want) << c.n;
    }
    object_free(t);
}

TEST(ParallelTask, EveryWorkerRunsOnceAndTheCallerRunsTheLast) {
    Record r;
    t_sysparallel_task *t = sysparallel_task_new(&r, (method)recordWorker, 4);
    ASSERT_EQ(sysparallel_task_execute(t), 0);
    EXPECT_EQ(r.calls, 4);
    EXPECT_EQ(r.ids, (std::set<t_atom_long>{0, 1, 2, 3}));
    // Four different threads for four workers, one of them the calling thread, so the pool
    // supplies only three.
    EXPECT_EQ(r.threads.size(), 4u);
    EXPECT_EQ(r.threads.count(systhread_self()), 1u);
    object_free(t);
}

TEST(ParallelTask, ASingleWorkerRunsOnTheCallingThread) {
    Record r;
    t_sysparallel_task *t = sysparallel_task_new(&r, (method)recordWorker, 1);
    ASSERT_EQ(sysparallel_task_execute(t), 0);
    EXPECT_EQ(r.threads, (std::set<t_systhread>{systhread_self()}));
    object_free(t);
}

TEST(ParallelTask, ASecondExecutionReusesThePoolThreads) {
    Record first, second;
    t_sysparallel_task *t = sysparallel_task_new(&first, (method)recordWorker, 3);
    t->priority = 0x20; // a pool of its own, so no other test shares it
    ASSERT_EQ(sysparallel_task_execute(t), 0);
    // Gives the second run a Record of its own, so that the thread ids of the two runs can be
    // compared.
    sysparallel_task_data(t, &second);
    ASSERT_EQ(sysparallel_task_execute(t), 0);
    EXPECT_EQ(first.threads, second.threads);
    EXPECT_EQ(second.calls, 3);
    object_free(t); // stops its pool threads
}

// Globals, because the task with this worker is created without data. The test resets both before
// use.
std::atomic<bool> holdFirst{false};
std::atomic<int> firstInside{0};
void *holdingWorker(t_sysparallel_worker *) {
    ++firstInside;
    while (holdFirst.load()) std::this_thread::yield();
    return nullptr;
}

TEST(ParallelTask, TwoExecutionsOnTheDefaultPoolAtOnceRefuseTheSecond) {
    holdFirst = true;
    firstInside = 0;
    t_sysparallel_task *a = sysparallel_task_new(nullptr, (method)holdingWorker, 2);
    Record r;
    t_sysparallel_task *b = sysparallel_task_new(&r, (method)recordWorker, 2);
    // The first task runs on another thread since its execution blocks until holdFirst is cleared.
    // Both of its workers are inside before the second is tried, so the pool is surely busy.
    std::thread runner([&] { EXPECT_EQ(sysparallel_task_execute(a), 0); });
    while (firstInside < 2) std::this_thread::yield();
    EXPECT_EQ(sysparallel_task_execute(b), -1);
    EXPECT_EQ(r.calls, 0); // refused work is not run and not reported as done
    // Must come before the join: the workers spin until they see it, and the runner can't return
    // before they do.
    holdFirst = false;
    runner.join();
    // The refusal leaves the task usable: once the pool is free, the same task runs and both of
    // its workers are counted.
    EXPECT_EQ(sysparallel_task_execute(b), 0);
    EXPECT_EQ(r.calls, 2);
    object_free(a);
    object_free(b);
}

TEST(ParallelTask, TimesStayZeroWithoutBenchmarking) {
    t_sysparallel_task *t = sysparallel_task_new(nullptr, (method)noop, 2);
    sysparallel_task_execute(t);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(t->workers[i]->begintime, 0.0);
        EXPECT_EQ(t->workers[i]->endtime, 0.0);
    }
    // The same task is run again with timing on, so the difference comes from this field alone.
    t->benchmark = 1;
    sysparallel_task_execute(t);
    EXPECT_GE(t->endtime, t->begintime);
    EXPECT_GT(t->workers[0]->begintime, 0.0);
    object_free(t);
}

TEST(ParallelTask, BenchprintPostsSevenLinesForTwoWorkers) {
    t_sysparallel_task *t = sysparallel_task_new(nullptr, (method)noop, 2);
    tessel::test::ConsoleCapture cap;
    sysparallel_task_benchprint(t);
    auto texts = cap.texts();
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "SYSPARALLEL BENCH");
    EXPECT_EQ(texts[2], "WORKER COUNT: 2");
    // Searching backwards from position 0 finds the text only at the very start, so this tests the
    // prefix and leaves the measured time open.
    EXPECT_EQ(texts[4].rfind("WORKER[0] TIME:  ", 0), 0u);
    EXPECT_EQ(texts[6].rfind("AVERAGE WORKER TIME: ", 0), 0u);
    object_free(t);
}

TEST(ParallelTask, CancelRaisesTheFlagForWorkers) {
    t_sysparallel_task *t = sysparallel_task_new(nullptr, (method)noop, 2);
    EXPECT_EQ(sysparallel_task_cancelled(t), 0);
    EXPECT_EQ(sysparallel_task_cancel(t), 0);
    EXPECT_EQ(sysparallel_task_cancelled(t), 1);
    // Cancelling doesn't block a later execution; the null result is the message form of the 0
    // that sysparallel_task_execute returns.
    EXPECT_EQ(object_method(t, gensym("execute")), nullptr); // a message runs it too
    object_free(t);
}

TEST(ParallelTask, TasksAndWorkersShowTheirFieldsAsAttributes) {
    t_sysparallel_task *t = sysparallel_task_new(nullptr, (method)noop, 2);
    // Each attribute is set by name and read back from the struct, which shows that both are the
    // same storage. Timing is now on, so the run below fills in the times compared afterwards.
    EXPECT_EQ(object_attr_setchar(t, gensym("benchmark"), 1), 0);
    EXPECT_EQ(t->benchmark, 1);
    EXPECT_EQ(object_attr_setchar(t, gensym("priority"), SYSPARALLEL_PRIORITY_PRIVATE), 0);
    EXPECT_EQ(t->priority, SYSPARALLEL_PRIORITY_PRIVATE);
    EXPECT_EQ(object_attr_setlong(t, gensym("iteration"), 7), 0);
    EXPECT_EQ(t->iteration, 7);
    sysparallel_task_execute(t);
    EXPECT_EQ(object_attr_getfloat(t, gensym("begintime")), t->begintime);
    EXPECT_EQ(object_attr_getfloat(t, gensym("endtime")), t->endtime);
    for (t_atom_long i = 0; i < 2; ++i) {
        t_sysparallel_worker *w = t->workers[i];
        EXPECT_EQ(object_attr_getlong(w, gensym("id")), i);
        EXPECT_EQ(object_attr_getfloat(w, gensym("begintime")), w->begintime);
        EXPECT_EQ(object_attr_getfloat(w, gensym("endtime")), w->endtime);
    }
    object_free(t);
}

} // namespace
