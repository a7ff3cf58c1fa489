// Background tasks on four worker threads. Tasks are named by handles made
// from a counter that never repeats, so a stale handle cannot reach a newer
// task that happens to live at the same address; the lists are searched by
// handle and a record is read only while it is in them. The task lock is
// never held while a task or completion function runs.
#include "tessel/kernel/backgroundtask.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "kernel/posting.h"
#include "platform/thread.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/object.h"

using tessel::kernel::debugPost;
using tessel::kernel::postError;

namespace {

enum State { kFinished = 0, kWaiting = 1, kRunning = 2 };

struct MethodRecord {
    t_object *object;
    t_symbol *selector;
    int32_t argc;
    t_atom *argv;
    t_object *completionObject;
    t_symbol *completionSelector;
    int32_t completionArgc;
    t_atom *completionArgv;
};

struct Task {
    int32_t flags;
    int32_t state;
    int32_t reserved;
    void *owner; // for the message variant, its method record
    void *args;
    method task;
    method completion;
    uint64_t id;
    bool isMethod;
    t_systhread runner; // the worker running it
};

constexpr int kWorkers = 4;
// Shutdown waits this long for the running tasks before it gives up on them.
constexpr double kShutdownWaitMs = 10000;

std::mutex lock;
std::condition_variable changed; // a task was queued, taken or finished
std::deque<Task *> waiting;
std::vector<Task *> running;
t_systhread workers[kWorkers];
bool initialised = false;
bool shuttingDown = false;
uint64_t nextId = 1;

t_backgroundtask *handleOf(uint64_t id) { return reinterpret_cast<t_backgroundtask *>(uintptr_t(id)); }
uint64_t idOf(t_backgroundtask *h) { return uint64_t(reinterpret_cast<uintptr_t>(h)); }

t_atom *copyAtoms(int32_t argc, const t_atom *argv, bool *failed) {
    if (argc <= 0 || !argv) return nullptr;
    auto *copy = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(argc)));
    if (!copy) *failed = true;
    else std::memcpy(copy, argv, sizeof(t_atom) * size_t(argc));
    return copy;
}

void freeMethodRecord(MethodRecord *m) {
    if (!m) return;
    if (m->argv) sysmem_freeptr(m->argv);
    if (m->completionArgv) sysmem_freeptr(m->completionArgv);
    sysmem_freeptr(m);
}

void freeTask(Task *t) {
    if (t->isMethod) freeMethodRecord(static_cast<MethodRecord *>(t->owner));
    sysmem_freeptr(t);
}

void *sendMethod(MethodRecord *m, void *, t_backgroundtask *) {
    if (m->object) object_method_typed(m->object, m->selector, m->argc, m->argv, nullptr);
    return nullptr;
}

void *sendCompletion(MethodRecord *m, void *, t_backgroundtask *) {
    if (m->completionObject)
        object_method_typed(m->completionObject, m->completionSelector, m->completionArgc, m->completionArgv, nullptr);
    return nullptr;
}

bool concerns(const Task *t, const void *object) {
    if (t->owner == object) return true;
    if (!t->isMethod) return false;
    auto *m = static_cast<const MethodRecord *>(t->owner);
    return m->object == object || m->completionObject == object;
}

// Where a task stands now: waiting, running or gone (finished or unknown).
int stateOfLocked(uint64_t id, Task **found) {
    for (Task *t : waiting)
        if (t->id == id) {
            *found = t;
            return kWaiting;
        }
    for (Task *t : running)
        if (t->id == id) {
            *found = t;
            return kRunning;
        }
    return kFinished;
}

void *workerLoop(void *) {
    std::unique_lock<std::mutex> g(lock);
    for (;;) {
        // Every change to the lists and the shutdown flag notifies under the
        // lock, so an idle worker sleeps until there is work or an end.
        changed.wait(g, [] { return shuttingDown || !waiting.empty(); });
        if (shuttingDown) break;
        Task *t = waiting.front();
        waiting.pop_front();
        running.push_back(t);
        t->state = kRunning;
        t->runner = systhread_self();
        changed.notify_all();
        g.unlock();
        using Fn = void *(*)(void *, void *, t_backgroundtask *);
        if (t->task) reinterpret_cast<Fn>(t->task)(t->owner, t->args, handleOf(t->id));
        __atomic_store_n(&t->state, int32_t(kFinished), __ATOMIC_RELEASE);
        if (t->completion) reinterpret_cast<Fn>(t->completion)(t->owner, t->args, handleOf(t->id));
        g.lock();
        running.erase(std::find(running.begin(), running.end(), t));
        freeTask(t);
        changed.notify_all();
    }
    return nullptr;
}

// Called with the lock held.
void initialiseLocked() {
    if (initialised) return;
    initialised = true;
    for (t_systhread &w : workers) {
        w = 0;
        t_max_err err = systhread_create((method)workerLoop, nullptr, 0, 0, 0, &w);
        if (err) {
            postError("backgroundtask thread could not be created: %d", int(err));
            w = 0;
        }
    }
}

t_max_err queue(Task *t, t_backgroundtask **out) {
    std::lock_guard<std::mutex> g(lock);
    if (shuttingDown) {
        freeTask(t);
        return -1;
    }
    initialiseLocked();
    t->id = nextId++;
    t->state = kWaiting;
    waiting.push_back(t);
    if (out) *out = handleOf(t->id);
    changed.notify_all();
    return 0;
}

// Waits until the task is gone from both lists. A task's own functions
// cannot wait for it: they get -1 at once instead of waiting for ever.
t_max_err waitGone(uint64_t id, bool cancelWaiting) {
    std::unique_lock<std::mutex> g(lock);
    if (!initialised) return 0;
    Task *t = nullptr;
    int state = stateOfLocked(id, &t);
    if (state == kFinished) return cancelWaiting ? 1 : -1;
    if (state == kWaiting && cancelWaiting) {
        waiting.erase(std::find(waiting.begin(), waiting.end(), t));
        freeTask(t);
        changed.notify_all();
        return 0;
    }
    if (state == kRunning && t->runner == systhread_self()) return -1;
    changed.wait(g, [&] { return stateOfLocked(id, &t) == kFinished; });
    return cancelWaiting ? 1 : 0;
}

std::vector<uint64_t> tasksConcerning(const void *object) {
    std::lock_guard<std::mutex> g(lock);
    std::vector<uint64_t> ids;
    for (Task *t : waiting)
        if (concerns(t, object)) ids.push_back(t->id);
    for (Task *t : running)
        if (concerns(t, object)) ids.push_back(t->id);
    return ids;
}

} // namespace

t_max_err backgroundtask_execute(void *owner, void *args, method task, method completion, t_backgroundtask **out,
                                 int32_t flags) {
    if (out) *out = nullptr;
    auto *t = reinterpret_cast<Task *>(sysmem_newptrclear(sizeof(Task)));
    if (!t) return -1;
    t->flags = flags;
    t->owner = owner;
    t->args = args;
    t->task = task;
    t->completion = completion;
    return queue(t, out);
}

t_max_err backgroundtask_execute_method(t_object *object, t_symbol *selector, int32_t argc, t_atom *argv,
                                        t_object *completion_object, t_symbol *completion_selector,
                                        int32_t completion_argc, t_atom *completion_argv, t_backgroundtask **out,
                                        int32_t flags) {
    if (out) *out = nullptr;
    auto *m = reinterpret_cast<MethodRecord *>(sysmem_newptrclear(sizeof(MethodRecord)));
    if (!m) return -1;
    bool failed = false;
    *m = MethodRecord{object,
                      selector,
                      argc > 0 ? argc : 0,
                      copyAtoms(argc, argv, &failed),
                      completion_object,
                      completion_selector,
                      completion_argc > 0 ? completion_argc : 0,
                      copyAtoms(completion_argc, completion_argv, &failed)};
    auto *t = failed ? nullptr : reinterpret_cast<Task *>(sysmem_newptrclear(sizeof(Task)));
    if (!t) {
        freeMethodRecord(m);
        return -1;
    }
    t->flags = flags;
    t->owner = m;
    t->task = (method)sendMethod;
    t->completion = (method)sendCompletion;
    t->isMethod = true;
    return queue(t, out);
}

t_max_err backgroundtask_join(t_backgroundtask *task) { return waitGone(idOf(task), false); }

t_max_err backgroundtask_cancel(t_backgroundtask *task) { return waitGone(idOf(task), true); }

t_max_err backgroundtask_join_object(t_object *object) {
    for (uint64_t id : tasksConcerning(object)) waitGone(id, false);
    return 0;
}

t_max_err backgroundtask_purge_object(t_object *object) {
    for (uint64_t id : tasksConcerning(object)) waitGone(id, true);
    return 0;
}

// Each worker finishes the task it runs, then sees the flag. A worker whose
// task still runs after a generous wait is reported and left behind, so
// shutdown always completes.
void backgroundtask_joinall(void) {
    {
        std::lock_guard<std::mutex> g(lock);
        if (!initialised || shuttingDown) return;
        shuttingDown = true;
        changed.notify_all();
    }
    for (t_systhread &w : workers) {
        if (!w) continue;
        bool timedOut = false;
        if (!tessel::platform::joinThread(w, nullptr, kShutdownWaitMs, &timedOut) && timedOut) {
            debugPost("backgroundtask: a task was still running at shutdown; its worker is left behind\n");
            tessel::platform::detachThread(w);
        }
        w = 0;
    }
    std::lock_guard<std::mutex> g(lock);
    for (Task *t : waiting) freeTask(t);
    waiting.clear();
}
