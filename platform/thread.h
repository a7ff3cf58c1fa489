// Threads, thread-local keys and priorities of the host system. The kernel's
// thread layer names threads by 32-bit identifiers; this layer keeps the map
// from identifier to joinable system thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/hot_thread_local.h"

namespace tessel::platform {

using ThreadId = uint32_t;
using ThreadEntry = uint32_t (*)(void *arg);

// Starts a thread; on success stores its identifier and returns 0, else the
// system's error number.
int createThread(ThreadEntry entry, void *arg, size_t stackSize, ThreadId *out);

// Waits for a thread this layer started. Returns false for an unknown thread.
// timeoutMs < 0 waits without limit; on timeout returns false and sets
// *timedOut, leaving the thread joinable.
bool joinThread(ThreadId id, uint32_t *exitCode, double timeoutMs = -1, bool *timedOut = nullptr);

// Forgets a thread without waiting: its stack and record go when it ends,
// or now if it has ended. False for an unknown thread (never started here,
// or already joined or detached).
bool detachThread(ThreadId id);

[[noreturn]] void exitThread(uint32_t code);

namespace detail {
extern constinit TESSEL_HOT_THREAD_LOCAL ThreadId cachedThreadId;
ThreadId askThreadId();
} // namespace detail
// The kernel's id of the calling thread, asked of the system once a thread.
inline ThreadId currentThreadId() {
    if (ThreadId id = detail::cachedThreadId) [[likely]]
        return id;
    return detail::askThreadId();
}
bool isKnownThread(ThreadId id);
// Whether the id names a running thread of this process, however it was
// started (the main thread included). Ids of other processes are not.
bool isThreadOfThisProcess(ThreadId id);

// Cooperative stop: raised by a request to end a thread, polled by the thread.
void requestThreadStop(ThreadId id);
bool threadStopRequested();

void sleepMs(double ms);

// System priorities run from -15 (lowest) to 15 (highest). setThreadPriority
// returns false when the system refuses (for example raising without rights).
bool setThreadPriority(ThreadId id, int systemPriority);
bool getThreadPriority(ThreadId id, int *systemPriority);

// Thread-local values.
using TlsKey = uint32_t;
bool createTlsKey(TlsKey *out);
bool deleteTlsKey(TlsKey key);
void *getTls(TlsKey key);
bool setTls(TlsKey key, void *value);

// The calling thread's stack as the system reports it: its reserved base
// (lowest address) and its top; false when the system cannot tell. For the
// main thread under an unlimited stack size the base is merely where the
// next mapping begins.
bool currentStackBounds(char **base, char **top);

// Flush-to-zero and denormals-are-zero for the calling thread.
void eliminateDenormals();

} // namespace tessel::platform
