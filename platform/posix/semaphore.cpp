// Named semaphores over POSIX sem_open. Names get the leading slash that
// POSIX requires; other slashes are not allowed in a name.
#include "platform/semaphore.h"

#include <cerrno>
#include <fcntl.h>
#include <semaphore.h>

#include <string>

namespace tessel::platform {

struct NamedSemaphore {
    sem_t *sem;
};

namespace {
std::string posixName(const char *name) {
    std::string n = "/";
    for (const char *p = name; *p; ++p) n += (*p == '/' || *p == '\\') ? '_' : *p;
    return n;
}
} // namespace

NamedSemaphore *semaphoreCreate(const char *name, unsigned initialCount) {
    if (initialCount > 32768) initialCount = 32768;
    sem_t *s = sem_open(posixName(name).c_str(), O_CREAT, 0600, initialCount);
    if (s == SEM_FAILED) return nullptr;
    return new NamedSemaphore{s};
}

NamedSemaphore *semaphoreOpen(const char *name) {
    sem_t *s = sem_open(posixName(name).c_str(), 0);
    if (s == SEM_FAILED) return nullptr;
    return new NamedSemaphore{s};
}

bool semaphoreClose(NamedSemaphore *s) {
    bool ok = sem_close(s->sem) == 0;
    delete s;
    return ok;
}

bool semaphorePost(NamedSemaphore *s) {
    // The semaphore's maximum count is 32768, as on the original system.
    int v = 0;
    if (sem_getvalue(s->sem, &v) == 0 && v >= 32768) return false;
    return sem_post(s->sem) == 0;
}

bool semaphoreWait(NamedSemaphore *s) {
    while (sem_wait(s->sem) != 0)
        if (errno != EINTR) return false;
    return true;
}

bool semaphoreTryWait(NamedSemaphore *s) { return sem_trywait(s->sem) == 0; }

} // namespace tessel::platform
