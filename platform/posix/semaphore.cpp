// Named semaphores over POSIX sem_open. Names get the leading slash that
// POSIX requires; other slashes are not allowed in a name. A POSIX name
// outlives its handles until it is unlinked, where a system semaphore goes
// with its last handle: the name is unlinked when the last handle this
// process holds closes, so no count is carried into the next run.
#include "platform/semaphore.h"

#include <cerrno>
#include <fcntl.h>
#include <semaphore.h>

#include <mutex>
#include <string>
#include <unordered_map>

namespace tessel::platform {

struct NamedSemaphore {
    sem_t *sem;
    std::string name;
};

namespace {

std::string posixName(const char *name) {
    std::string n = "/";
    for (const char *p = name; *p; ++p) n += (*p == '/' || *p == '\\') ? '_' : *p;
    return n;
}

// Handles open in this process, per name; guarded by openMutex, which is
// also held around sem_open so an open never races the unlink of its name.
std::mutex openMutex;
std::unordered_map<std::string, int> &openCounts() {
    static auto *counts = new std::unordered_map<std::string, int>; // lives until exit
    return *counts;
}

NamedSemaphore *openNamed(const char *name, int flags, unsigned initialCount) {
    std::string n = posixName(name);
    std::lock_guard<std::mutex> g(openMutex);
    sem_t *s = (flags & O_CREAT) ? sem_open(n.c_str(), flags, 0600, initialCount) : sem_open(n.c_str(), flags);
    if (s == SEM_FAILED) return nullptr;
    ++openCounts()[n];
    return new NamedSemaphore{s, n};
}

} // namespace

NamedSemaphore *semaphoreCreate(const char *name, unsigned initialCount) {
    if (initialCount > 32768) initialCount = 32768;
    return openNamed(name, O_CREAT, initialCount);
}

NamedSemaphore *semaphoreOpen(const char *name) { return openNamed(name, 0, 0); }

bool semaphoreClose(NamedSemaphore *s) {
    bool ok;
    {
        std::lock_guard<std::mutex> g(openMutex);
        ok = sem_close(s->sem) == 0;
        auto it = openCounts().find(s->name);
        if (it != openCounts().end() && --it->second == 0) {
            openCounts().erase(it);
            sem_unlink(s->name.c_str());
        }
    }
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
