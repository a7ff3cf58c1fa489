// Quit tasks: functions run newest first at shutdown. The list is a chain
// of kernel blocks, newest first, guarded by its own lock.
#include <mutex>

#include "kernel/memory.h"
#include "kernel/thread_state.h"

namespace {

struct QuitTask {
    QuitTask *next;
    method fn;
    void *arg;
};

QuitTask *head = nullptr;

tessel::platform::RecursiveMutex &listLock() {
    static auto *m = new tessel::platform::RecursiveMutex;
    return *m;
}

template <typename Match> void removeNewest(Match match) {
    std::lock_guard<tessel::platform::RecursiveMutex> g(listLock());
    for (QuitTask **link = &head; *link; link = &(*link)->next) {
        if (match(*link)) {
            QuitTask *gone = *link;
            *link = gone->next;
            sysmem_freeptr(gone);
            return;
        }
    }
}

} // namespace

void *quittask_install(method m, void *a) {
    auto *t = reinterpret_cast<QuitTask *>(sysmem_newptr(sizeof(QuitTask)));
    if (!t) return nullptr;
    std::lock_guard<tessel::platform::RecursiveMutex> g(listLock());
    *t = QuitTask{head, m, a};
    head = t;
    return t;
}

void quittask_remove(method m) {
    removeNewest([m](QuitTask *t) { return t->fn == m; });
}

void quittask_remove2(method m, void *a) {
    removeNewest([m, a](QuitTask *t) { return t->fn == m && t->arg == a; });
}

namespace tessel::kernel {

void runQuitTasks() {
    for (;;) {
        QuitTask *t;
        {
            std::lock_guard<platform::RecursiveMutex> g(listLock());
            t = head;
            if (!t) return;
            head = t->next;
        }
        // Run without the lock: a task may install or remove others.
        if (t->fn) t->fn(t->arg);
        sysmem_freeptr(t);
    }
}

} // namespace tessel::kernel
