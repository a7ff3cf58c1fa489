// Error subscribers: objects that want every posted error as a message
// "error" with the error's words. The list keeps the newest subscriber
// first and may hold an object more than once. Each entry refers to its
// object weakly, so a subscriber freed without unsubscribing is reported
// instead of called. The list is copied before it is walked, so a
// subscriber may unsubscribe (or post another error) while it is told.
#include "builtins/error_subscribers.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "builtins/weak_object.h"
#include "kernel/memory.h"
#include "object/liveness.h"
#include "tessel/builtins/errors.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace {

struct Subscription {
    explicit Subscription(t_object *x) : subscriber(x), identity(x) {}
    tessel::builtins::WeakObject subscriber;
    // The address it was subscribed with, compared (never read) by
    // unsubscribing, which may come after the object went.
    const void *identity;
};
using SubscriptionList = std::vector<std::shared_ptr<Subscription>>; // newest first

std::mutex subscriptionMutex;
SubscriptionList &subscriptions() {
    static auto *list = new SubscriptionList;
    return *list;
}
std::atomic<size_t> subscriptionCount{0};

// Set while this thread tells the subscribers: an error that a subscriber
// posts meanwhile is shown but not sent round again, so a subscriber that
// reports errors cannot recurse without end.
thread_local bool notifyingSubscribers = false;

// The name the console shows for an object: the one it answers to
// "postname" when it gives one, else its class name.
t_symbol *shownNameOf(t_object *x) {
    t_symbol *name = nullptr;
    if (method f = zgetfn(x, gensym("postname")))
        reinterpret_cast<void *(*)(t_object *, t_symbol **)>(f)(x, &name);
    return name && name->s_name[0] ? name : object_classname(x);
}

} // namespace

namespace tessel::builtins {
bool haveErrorSubscribers() { return subscriptionCount.load(std::memory_order_acquire) != 0; }
} // namespace tessel::builtins

void error_subscribe(t_object *x) {
    if (!x) return;
    auto entry = std::make_shared<Subscription>(x);
    std::lock_guard<std::mutex> g(subscriptionMutex);
    auto &list = subscriptions();
    list.insert(list.begin(), std::move(entry));
    subscriptionCount.store(list.size(), std::memory_order_release);
}

void error_unsubscribe(t_object *x) {
    if (!x) return;
    std::lock_guard<std::mutex> g(subscriptionMutex);
    auto &list = subscriptions();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->identity != x) continue;
        list.erase(it);
        break;
    }
    subscriptionCount.store(list.size(), std::memory_order_release);
}

void error_notifysubscribers(t_object *x, const char *text) {
    if (notifyingSubscribers) return;
    SubscriptionList targets;
    {
        std::lock_guard<std::mutex> g(subscriptionMutex);
        targets = subscriptions();
    }
    if (targets.empty()) return;
    notifyingSubscribers = true;

    t_atom_long parsedCount = 0;
    t_atom *parsed = nullptr;
    atom_setparse(&parsedCount, &parsed, text ? text : "");
    bool named = tessel::object::isLiveObject(x);
    // Every word is delivered: the atoms are allocated to fit, up to the
    // largest count a message carries.
    t_atom_long total = parsedCount + (named ? 1 : 0);
    if (total > INT16_MAX) total = INT16_MAX;
    auto *atoms = total > 0 ? reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(total) * sizeof(t_atom))) : nullptr;
    int16_t n = 0;
    if (atoms) {
        if (named) {
            char name[1100];
            std::snprintf(name, sizeof name, "%s:", shownNameOf(x)->s_name);
            atom_setsym(&atoms[n++], gensym(name));
        }
        for (t_atom_long i = 0; i < parsedCount && n < total; ++i) atoms[n++] = parsed[i];
    }
    t_symbol *sError = gensym("error");
    for (const auto &entry : targets) {
        t_object *sub = entry->subscriber.get();
        if (!sub || !tessel::object::isLiveObject(sub)) {
            post_warning("method %s called on invalid object", sError->s_name);
            continue;
        }
        typedmess(sub, sError, n, atoms);
    }
    sysmem_freeptr(atoms);
    sysmem_freeptr(parsed);
    notifyingSubscribers = false;
}
