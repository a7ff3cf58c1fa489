// The folder watcher: one system watch per watched folder, shared by every
// file watcher of that folder, opened and closed on the folder-watcher
// thread. A change notice never calls an owner: it arms the clocks of the
// folder's watchers (a burst of changes gives one look a second after the
// last), and the clocks run their watchers on the main thread.
//
// The thread is ended by a quit task, so that no notice reaches this layer
// once shutdown has begun; the thread reads only this file's records, never
// the path table (the folder's text is taken on the caller's thread).
//
// Lock: `watchLock` guards the table, the client lists, the watches'
// descriptors and the map from descriptor to watch. Arming a clock under it
// takes the scheduler's lock after it; nothing holding a scheduler lock
// ever takes `watchLock`.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/file_watcher_internal.h"
#include "platform/folder_watch.h"
#include "tessel/files/filewatcher.h"
#include "tessel/files/path.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/thread.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

struct FolderWatch {
    t_pathid path;
    std::string folder;   // its system path, taken when the watch was asked for
    int descriptor = -1;  // the system watch, -1 while it is not open
    bool ending = false;  // set by the last unregistration: notices are ignored
    std::vector<_filewatcher *> clients;
};

std::mutex watchLock;
// By folder, under watchLock. Like the tables below it is never destroyed.
std::unordered_map<t_pathid, int> &armings() {
    static auto *t = new std::unordered_map<t_pathid, int>;
    return *t;
}
std::unordered_map<t_pathid, FolderWatch *> &table() {
    static auto *t = new std::unordered_map<t_pathid, FolderWatch *>;
    return *t;
}
std::unordered_map<int, std::vector<FolderWatch *>> &byDescriptor() {
    static auto *t = new std::unordered_map<int, std::vector<FolderWatch *>>;
    return *t;
}

void armClients(FolderWatch *w) {
    if (w->ending || w->descriptor < 0) return;
    ++armings()[w->path];
    for (_filewatcher *client : w->clients)
        if (client->clock) clock_fdelay(client->clock, kWatchDelayMs);
}

// On the watcher thread: a notice for a descriptor (-1: notices were lost).
void changed(int descriptor) {
    std::lock_guard<std::mutex> g(watchLock);
    if (descriptor < 0) {
        for (auto &entry : byDescriptor())
            for (FolderWatch *w : entry.second) armClients(w);
        return;
    }
    auto found = byDescriptor().find(descriptor);
    if (found == byDescriptor().end()) return;
    for (FolderWatch *w : found->second) armClients(w);
}

// Whether the watch's last watcher has stopped (its closing is queued).
bool givenUp(FolderWatch *w) {
    std::lock_guard<std::mutex> g(watchLock);
    return w->ending;
}

// On the watcher thread: opens the system watch. A watch given up before its
// turn is not opened: its folder may be gone already (a watcher started and
// stopped at once, then its folder removed), and an error about it would
// reach whoever happens to be running, about nothing anyone still wants.
void beginWatch(void *arg) {
    auto *w = static_cast<FolderWatch *>(arg);
    if (givenUp(w)) return;
    int err = 0;
    int descriptor = platform::folderWatchAdd(w->folder.c_str(), &err);
    if (descriptor < 0) {
        // Given up while it was being opened: not a failure either.
        if (!givenUp(w)) error("folderwatcher_beginproc: error %d calling CreateFile", err);
        return;
    }
    std::lock_guard<std::mutex> g(watchLock);
    w->descriptor = descriptor;
    byDescriptor()[descriptor].push_back(w);
}

// On the watcher thread: closes the system watch (unless another folder
// identifier names the same folder and shares it) and frees the record.
void endWatch(void *arg) {
    auto *w = static_cast<FolderWatch *>(arg);
    int descriptor;
    bool shared = false;
    {
        std::lock_guard<std::mutex> g(watchLock);
        descriptor = w->descriptor;
        w->descriptor = -1; // marked closed first: a late notice neither arms nor reads clients
        if (descriptor >= 0) {
            auto &list = byDescriptor()[descriptor];
            list.erase(std::remove(list.begin(), list.end(), w), list.end());
            shared = !list.empty();
            if (!shared) byDescriptor().erase(descriptor);
        }
    }
    if (descriptor >= 0 && !shared) platform::folderWatchRemove(descriptor);
    delete w;
}

std::atomic<bool> watchingEnded{false};

// A quit task: the thread ends before plug-ins and static data go. Watchers
// still started afterwards simply hear nothing more.
void *endWatchingAtQuit(void *) {
    watchingEnded.store(true, std::memory_order_release);
    platform::folderWatchStop();
    return nullptr;
}

bool startThread() {
    static std::once_flag once;
    std::call_once(once, [] { quittask_install(reinterpret_cast<method>(endWatchingAtQuit), nullptr); });
    return platform::folderWatchStart(changed);
}

} // namespace

int folderWatchArmings(t_pathid path) {
    std::lock_guard<std::mutex> g(watchLock);
    auto found = armings().find(path);
    return found == armings().end() ? 0 : found->second;
}

int openFolderWatchesOn(t_pathid path) {
    char folder[MAX_PATH_CHARS];
    if (path_topathname(path, "", folder) != 0) return 0;
    std::lock_guard<std::mutex> g(watchLock);
    int open = 0;
    for (const auto &entry : byDescriptor())
        if (std::any_of(entry.second.begin(), entry.second.end(), [&](FolderWatch *w) { return w->folder == folder; }))
            ++open;
    return open;
}

bool folderWatchIsOpen(t_pathid path) {
    std::lock_guard<std::mutex> g(watchLock);
    auto found = table().find(path);
    return found != table().end() && found->second->descriptor >= 0;
}

} // namespace tessel::files

using namespace tessel;
using namespace tessel::files;

t_max_err folderwatcher_begin(t_pathid path, t_object *watcher) {
    if (!watcher) return -1;
    auto *client = reinterpret_cast<_filewatcher *>(watcher);
    FolderWatch *fresh = nullptr;
    // The path table belongs to this thread: the watcher thread is handed
    // the folder's text, never the identifier.
    char folder[MAX_PATH_CHARS];
    if (path_topathname(path, "", folder) != 0) folder[0] = 0;
    {
        std::lock_guard<std::mutex> g(watchLock);
        FolderWatch *&w = table()[path];
        if (!w) {
            w = new FolderWatch;
            w->path = path;
            w->folder = folder;
            fresh = w;
        }
        if (std::find(w->clients.begin(), w->clients.end(), client) == w->clients.end())
            w->clients.push_back(client);
    }
    // A folder without a system path stays unwatched; so does every folder
    // once shutdown has ended watching.
    if (fresh && folder[0] && !watchingEnded.load(std::memory_order_acquire)) {
        if (!startThread() || !platform::folderWatchQueue(beginWatch, fresh))
            error("folderwatcher_begin: error getting thread handle");
    }
    return 0;
}

t_max_err folderwatcher_end(t_pathid path, t_object *watcher) {
    auto *client = reinterpret_cast<_filewatcher *>(watcher);
    FolderWatch *ended = nullptr;
    {
        std::lock_guard<std::mutex> g(watchLock);
        auto found = table().find(path);
        if (found == table().end()) return 0;
        FolderWatch *w = found->second;
        w->clients.erase(std::remove(w->clients.begin(), w->clients.end(), client), w->clients.end());
        if (!w->clients.empty()) return 0;
        w->ending = true;
        table().erase(found);
        ended = w;
    }
    // Queued behind the watch's opening, so the thread closes what it opened.
    // With no thread (never started, or ended at shutdown) nothing else can
    // refer to the record once it is out of the descriptor map.
    if (!platform::folderWatchQueue(endWatch, ended)) {
        std::lock_guard<std::mutex> g(watchLock);
        if (ended->descriptor >= 0) {
            auto found = byDescriptor().find(ended->descriptor);
            if (found != byDescriptor().end()) {
                auto &list = found->second;
                list.erase(std::remove(list.begin(), list.end(), ended), list.end());
                if (list.empty()) byDescriptor().erase(found);
            }
        }
        delete ended;
    }
    return 0;
}
