// Threads over pthreads. A thread is named by its kernel thread id (gettid),
// which fits the 32 bits the kernel's thread layer hands out; the table below
// maps the ids of threads started here to their joinable pthread handles.
#include "platform/thread.h"
#include "platform/fatal_signal.h"
#include "platform/hot_thread_local.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace tessel::platform {

namespace {

// Who frees a record: a joined thread's joiner; a detached thread's record
// goes with whichever comes last of its thread's end and the detach.
enum RecordRelease : int { kThreadEnded = 1, kThreadDetached = 2 };

struct ThreadRecord {
    pthread_t handle;
    std::atomic<bool> stopRequested{false};
    std::atomic<int> release{0};
};

void releaseRecord(ThreadRecord *record, RecordRelease step) {
    const int other = step == kThreadEnded ? kThreadDetached : kThreadEnded;
    if (record->release.fetch_or(step, std::memory_order_acq_rel) & other) delete record;
}

std::mutex tableMutex;
std::unordered_map<ThreadId, ThreadRecord *> &table() {
    static auto *t = new std::unordered_map<ThreadId, ThreadRecord *>; // lives until exit
    return *t;
}

thread_local ThreadRecord *currentRecord = nullptr;

// Runs at the end of every thread started here, by return or by
// exitThread, after which the thread reads its record no more.
struct RecordEnd {
    ~RecordEnd() {
        if (currentRecord) releaseRecord(currentRecord, kThreadEnded);
    }
};
thread_local RecordEnd recordEnd;

struct StartBlock {
    ThreadEntry entry;
    void *arg;
    ThreadRecord *record;
    std::atomic<ThreadId> id{0};
};

void *threadMain(void *p) {
    auto *start = static_cast<StartBlock *>(p);
    ThreadSignalStack signalStack; // a fault here still gets its dump
    currentRecord = start->record;
    (void)&recordEnd; // made now, so its end runs at the thread's
    // The creator frees the start block as soon as it sees the id: all of
    // it is read before the id is stored.
    ThreadEntry entry = start->entry;
    void *arg = start->arg;
    start->id.store(currentThreadId(), std::memory_order_release);
    uint32_t code = entry(arg);
    return reinterpret_cast<void *>(uintptr_t(code));
}

} // namespace

// The id is asked for on every main-thread check, and the kernel call costs
// more than the check itself: each thread asks the kernel once. A child
// made by fork is a new thread with the same memory, so it forgets the id.
constinit TESSEL_HOT_THREAD_LOCAL ThreadId detail::cachedThreadId = 0;

namespace {
void forgetThreadIdInChild() { detail::cachedThreadId = 0; }
} // namespace

ThreadId detail::askThreadId() {
    static const bool forkHook = pthread_atfork(nullptr, nullptr, forgetThreadIdInChild) == 0;
    (void)forkHook;
    return cachedThreadId = ThreadId(syscall(SYS_gettid));
}

int createThread(ThreadEntry entry, void *arg, size_t stackSize, ThreadId *out) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize) {
        if (stackSize < size_t(PTHREAD_STACK_MIN)) stackSize = size_t(PTHREAD_STACK_MIN);
        pthread_attr_setstacksize(&attr, stackSize);
    }
    auto *record = new ThreadRecord;
    auto *start = new StartBlock{entry, arg, record};
    int err = pthread_create(&record->handle, &attr, threadMain, start);
    pthread_attr_destroy(&attr);
    if (err) {
        delete start;
        delete record;
        return err;
    }
    // Wait for the id, so callers can name the thread at once.
    ThreadId id;
    while ((id = start->id.load(std::memory_order_acquire)) == 0) sched_yield();
    delete start;
    {
        std::lock_guard<std::mutex> g(tableMutex);
        table()[id] = record;
    }
    if (out) *out = id;
    return 0;
}

bool isKnownThread(ThreadId id) {
    std::lock_guard<std::mutex> g(tableMutex);
    return table().count(id) != 0;
}

bool isThreadOfThisProcess(ThreadId id) {
    if (id == 0) return false;
    // Every thread of the process has an entry in its own task folder; the
    // same number elsewhere in the system has none here.
    char path[48];
    snprintf(path, sizeof path, "/proc/self/task/%u", unsigned(id));
    return access(path, F_OK) == 0;
}

bool joinThread(ThreadId id, uint32_t *exitCode, double timeoutMs, bool *timedOut) {
    if (timedOut) *timedOut = false;
    ThreadRecord *record;
    {
        std::lock_guard<std::mutex> g(tableMutex);
        auto it = table().find(id);
        if (it == table().end()) return false;
        record = it->second;
    }
    void *result = nullptr;
    int err;
    if (timeoutMs < 0) {
        err = pthread_join(record->handle, &result);
    } else {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        long long ns = ts.tv_nsec + (long long)(timeoutMs * 1e6);
        ts.tv_sec += time_t(ns / 1000000000);
        ts.tv_nsec = long(ns % 1000000000);
        err = pthread_timedjoin_np(record->handle, &result, &ts);
        if (err == ETIMEDOUT) {
            if (timedOut) *timedOut = true;
            return false;
        }
    }
    if (err) return false;
    {
        std::lock_guard<std::mutex> g(tableMutex);
        table().erase(id);
    }
    delete record;
    if (exitCode) *exitCode = uint32_t(uintptr_t(result));
    return true;
}

bool detachThread(ThreadId id) {
    ThreadRecord *record;
    {
        std::lock_guard<std::mutex> g(tableMutex);
        auto it = table().find(id);
        if (it == table().end()) return false;
        record = it->second;
        table().erase(it);
    }
    // The system frees a detached thread's stack when it ends (or now, if it
    // has ended); the record goes with the later of the two.
    pthread_detach(record->handle);
    releaseRecord(record, kThreadDetached);
    return true;
}

void exitThread(uint32_t code) { pthread_exit(reinterpret_cast<void *>(uintptr_t(code))); }

void requestThreadStop(ThreadId id) {
    std::lock_guard<std::mutex> g(tableMutex);
    auto it = table().find(id);
    if (it != table().end()) it->second->stopRequested.store(true, std::memory_order_release);
}

bool threadStopRequested() {
    return currentRecord && currentRecord->stopRequested.load(std::memory_order_acquire);
}

void sleepMs(double ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    timespec ts;
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long((ms - double(ts.tv_sec) * 1000) * 1e6);
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// System priority p (-15..15, higher is more urgent) maps to the nice value
// -p of that thread; lowering niceness below 0 needs privileges.
bool setThreadPriority(ThreadId id, int systemPriority) {
    if (systemPriority > 15) systemPriority = 15;
    if (systemPriority < -15) systemPriority = -15;
    return setpriority(PRIO_PROCESS, id_t(id), -systemPriority) == 0;
}

bool getThreadPriority(ThreadId id, int *systemPriority) {
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(id));
    if (nice == -1 && errno != 0) return false;
    int p = -nice;
    if (p > 15) p = 15;
    if (p < -15) p = -15;
    *systemPriority = p;
    return true;
}

bool createTlsKey(TlsKey *out) {
    pthread_key_t k;
    if (pthread_key_create(&k, nullptr) != 0) return false;
    *out = TlsKey(k);
    return true;
}

bool deleteTlsKey(TlsKey key) { return pthread_key_delete(pthread_key_t(key)) == 0; }
void *getTls(TlsKey key) { return pthread_getspecific(pthread_key_t(key)); }
bool setTls(TlsKey key, void *value) { return pthread_setspecific(pthread_key_t(key), value) == 0; }

bool currentStackBounds(char **base, char **top) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    void *addr = nullptr;
    size_t size = 0;
    int err = pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    if (err || !addr) return false;
    *base = static_cast<char *>(addr);
    *top = static_cast<char *>(addr) + size;
    return true;
}

void eliminateDenormals() {
    // MXCSR bit 15 flush-to-zero, bit 6 denormals-are-zero.
    _mm_setcsr(_mm_getcsr() | 0x8040);
}

} // namespace tessel::platform
