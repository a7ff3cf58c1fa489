// Error subscribers: objects that want every posted error as a message.
// The list is copied before it is walked, so a subscriber may unsubscribe
// (or post another error) while it is being told.
#include "builtins/error_subscribers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "kernel/memory.h"
#include "object/liveness.h"
#include "tessel/builtins/errors.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace {

std::mutex listMutex;
std::vector<t_object *> &subscribers() {
    static auto *v = new std::vector<t_object *>;
    return *v;
}
std::atomic<size_t> subscriberCount{0};

// Set while this thread tells the subscribers: an error that a subscriber
// posts meanwhile is shown but not sent round again, so a subscriber that
// reports errors cannot recurse without end.
thread_local bool notifying = false;

} // namespace

namespace tessel::builtins {
bool haveErrorSubscribers() { return subscriberCount.load(std::memory_order_acquire) != 0; }
} // namespace tessel::builtins

void error_subscribe(t_object *x) {
    if (!x) return;
    std::lock_guard<std::mutex> g(listMutex);
    auto &v = subscribers();
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
    subscriberCount.store(v.size(), std::memory_order_release);
}

void error_unsubscribe(t_object *x) {
    std::lock_guard<std::mutex> g(listMutex);
    auto &v = subscribers();
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
    subscriberCount.store(v.size(), std::memory_order_release);
}

void error_notifysubscribers(t_object *x, const char *text) {
    if (notifying) return;
    std::vector<t_object *> targets;
    {
        std::lock_guard<std::mutex> g(listMutex);
        targets = subscribers();
    }
    if (targets.empty()) return;
    notifying = true;

    t_atom_long parsedCount = 0;
    t_atom *parsed = nullptr;
    atom_setparse(&parsedCount, &parsed, text ? text : "");
    bool named = tessel::object::isLiveObject(x);
    t_atom_long total = parsedCount + (named ? 1 : 0);
    if (total > INT16_MAX) total = INT16_MAX; // a message carries at most 32,767 atoms
    auto *atoms = total > 0 ? reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(total) * sizeof(t_atom))) : nullptr;
    int16_t n = 0;
    if (atoms) {
        if (named) {
            char name[1100];
            snprintf(name, sizeof name, "%s:", object_classname(x)->s_name);
            atom_setsym(&atoms[n++], gensym(name));
        }
        for (t_atom_long i = 0; i < parsedCount && n < total; ++i) atoms[n++] = parsed[i];
    }
    t_symbol *sError = gensym("error");
    for (t_object *sub : targets) {
        if (!tessel::object::isLiveObject(sub)) {
            post_warning("method %s called on invalid object", sError->s_name);
            continue;
        }
        typedmess(sub, sError, n, atoms);
    }
    sysmem_freeptr(atoms);
    sysmem_freeptr(parsed);
    notifying = false;
}
