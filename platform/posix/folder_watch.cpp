// The folder-watcher thread over inotify: the thread polls the inotify
// descriptor and an eventfd that queued calls and the stop request raise. A
// watch is an inotify watch descriptor. A removed folder ends its watch with
// a last notice.
#include "platform/folder_watch.h"

#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

#include "platform/thread.h"

namespace tessel::platform {

namespace {

struct Queued {
    void (*call)(void *);
    void *arg;
};

struct WatcherThread {
    int inotify = -1;
    int wake = -1;
    FolderChangeHandler handler = nullptr;
    ThreadId id = 0;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::deque<Queued> queue;
};

std::atomic<WatcherThread *> running{nullptr};
// Held by starting, queueing and stopping: a call is never queued to a
// thread that is ending, so every queued call runs.
std::mutex startLock;
bool stopped = false; // under startLock

constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY |
                             IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

void wakeThread(WatcherThread *w) {
    uint64_t one = 1;
    if (write(w->wake, &one, sizeof one) < 0) {
        // The counter is full of wake-ups already: the thread will run the queue.
    }
}

void runQueued(WatcherThread &w) {
    uint64_t count;
    if (read(w.wake, &count, sizeof count) < 0) {
        // Nothing pending: another pass already took it.
    }
    for (;;) {
        Queued q;
        {
            std::lock_guard<std::mutex> g(w.lock);
            if (w.queue.empty()) return;
            q = w.queue.front();
            w.queue.pop_front();
        }
        q.call(q.arg);
    }
}

// Hands each watch that had notices in this batch to the handler once.
void readNotices(WatcherThread &w) {
    alignas(inotify_event) char buf[8192];
    for (;;) {
        ssize_t n = read(w.inotify, buf, sizeof buf);
        if (n <= 0) return; // EAGAIN: all read
        std::vector<int> seen;
        for (char *p = buf; p < buf + n;) {
            auto *e = reinterpret_cast<inotify_event *>(p);
            p += sizeof(inotify_event) + e->len;
            int watch = (e->mask & IN_Q_OVERFLOW) ? -1 : e->wd;
            bool known = false;
            for (int s : seen) known = known || s == watch;
            if (!known) seen.push_back(watch);
        }
        for (int watch : seen) w.handler(watch);
    }
}

uint32_t threadMain(void *arg) {
    auto &w = *static_cast<WatcherThread *>(arg);
    for (;;) {
        pollfd fds[2] = {{w.inotify, POLLIN, 0}, {w.wake, POLLIN, 0}};
        int ready = poll(fds, 2, -1);
        // Stopping: what was queued still runs, pending notices are dropped.
        if (w.stop.load(std::memory_order_acquire)) {
            runQueued(w);
            return 0;
        }
        if (ready < 0) {
            if (errno != EINTR) sleepMs(10);
            continue;
        }
        if (fds[0].revents & POLLIN) readNotices(w);
        if (fds[1].revents & POLLIN) runQueued(w);
    }
}

} // namespace

bool folderWatchStart(FolderChangeHandler handler) {
    std::lock_guard<std::mutex> g(startLock);
    if (running.load(std::memory_order_acquire)) return true;
    if (stopped) return false;
    auto *w = new WatcherThread;
    w->handler = handler;
    w->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    w->wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (w->inotify < 0 || w->wake < 0 || createThread(threadMain, w, 0, &w->id) != 0) {
        if (w->inotify >= 0) close(w->inotify);
        if (w->wake >= 0) close(w->wake);
        delete w;
        return false;
    }
    running.store(w, std::memory_order_release);
    return true;
}

bool folderWatchQueue(void (*call)(void *), void *arg) {
    std::lock_guard<std::mutex> g(startLock);
    WatcherThread *w = running.load(std::memory_order_acquire);
    if (!w) return false;
    {
        std::lock_guard<std::mutex> q(w->lock);
        w->queue.push_back({call, arg});
    }
    wakeThread(w);
    return true;
}

void folderWatchStop() {
    std::lock_guard<std::mutex> g(startLock);
    stopped = true;
    WatcherThread *w = running.load(std::memory_order_acquire);
    if (!w) return;
    w->stop.store(true, std::memory_order_release);
    wakeThread(w);
    // `running` stays set until the thread has ended: its last queued calls
    // still open and close their watches through it.
    joinThread(w->id, nullptr);
    running.store(nullptr, std::memory_order_release);
    close(w->inotify);
    close(w->wake);
    delete w;
}

int folderWatchAdd(const char *path, int *error) {
    WatcherThread *w = running.load(std::memory_order_acquire);
    int err = 0;
    int watch = w && path ? inotify_add_watch(w->inotify, path, kEvents) : -1;
    if (watch < 0) err = w && path ? errno : EINVAL;
    if (error) *error = err;
    return watch;
}

void folderWatchRemove(int watch) {
    WatcherThread *w = running.load(std::memory_order_acquire);
    if (w && watch >= 0) inotify_rm_watch(w->inotify, watch);
}

} // namespace tessel::platform
