// Named semaphores of the kernel over the platform's named semaphores.
#include "kernel/thread_state.h"
#include "platform/semaphore.h"

using namespace tessel::platform;

// The third parameter is ignored. A negative count is clamped before the unsigned cast, so -3
// starts at 0, not at a huge value.
t_max_err syssem_create(t_syssem *s, const char *name, int32_t, int32_t count) {
    if (!s || !name) return -1;
    *s = semaphoreCreate(name, count < 0 ? 0u : unsigned(count));
    return *s ? 0 : -1;
}

t_max_err syssem_open(t_syssem *s, const char *name) {
    if (!s || !name) return -1;
    *s = semaphoreOpen(name);
    // On failure *s has already been overwritten with null.
    return *s ? 0 : -1;
}

t_max_err syssem_close(t_syssem s) {
    // Null counts as closed, so a handle left by a failed create or open can be passed here.
    if (!s) return 0;
    return semaphoreClose(static_cast<NamedSemaphore *>(s)) ? 0 : -1;
}

t_max_err syssem_post(t_syssem s) { return s && semaphorePost(static_cast<NamedSemaphore *>(s)) ? 0 : -1; }
t_max_err syssem_wait(t_syssem s) { return s && semaphoreWait(static_cast<NamedSemaphore *>(s)) ? 0 : -1; }
// A null handle and a failed try both give -1, so callers cannot tell them apart.
t_max_err syssem_trywait(t_syssem s) { return s && semaphoreTryWait(static_cast<NamedSemaphore *>(s)) ? 0 : -1; }
