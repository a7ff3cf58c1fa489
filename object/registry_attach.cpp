// Clients of registered objects: attaching and detaching by name and by
// pointer, each client's list of the servers it is attached to (so a freed
// client leaves every clients table), and subscriptions that attach a
// client whenever an object is registered under a (namespace, name).
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "kernel/diagnostics.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/thread_state.h"
#include "object/liveness.h"
#include "object/notify.h"
#include "object/obex.h"
#include "object/registry.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

using tessel::kernel::postError;

using namespace tessel::object;

namespace {

using GlobalGuard = std::lock_guard<tessel::platform::RecursiveMutex>;

constexpr int32_t kClientSlots = 13;

struct SubscriptionEntry {
    t_object ob;
    t_symbol *ns;
    t_symbol *name;
    t_hashtab *subscribers; // client -> Subscriber, owned
};

struct Subscriber {
    t_object ob;
    t_symbol *ns;
    t_symbol *name;
    t_symbol *filter;
    t_object *client;
};

t_class *entryClass = nullptr;
t_class *subscriberClass = nullptr;
// namespace -> (name -> SubscriptionEntry). Its own mutex guards the tables'
// shape and is never held while a client is attached or told.
t_hashtab *subscriptions = nullptr;
std::mutex subscriptionLock;
// Set once, with the first subscription table, and never cleared. A
// registration reads it after its record is in the table and a
// subscription sets it before it looks for the name (sequentially
// consistent, both), so when a registration reads it unset, the
// subscription that follows finds the registered object itself.
std::atomic<bool> anySubscription{false};

t_symbol *subscribeAttach() {
    static t_symbol *s = gensym("subscribe_attach");
    return s;
}

t_hashtab *quietTable(int32_t slots, int32_t flags) {
    t_hashtab *t = hashtab_new(slots);
    if (t) hashtab_flags(t, flags | COLLFLAG_NONOTIFY);
    return t;
}

void entryFree(SubscriptionEntry *x) {
    if (x->subscribers && isLiveObject(x->subscribers)) freeobject(reinterpret_cast<t_object *>(x->subscribers));
    x->subscribers = nullptr;
}

void classesInit() {
    if (entryClass) return;
    t_symbol *nobox = gensym("nobox");
    t_class *e = class_new("reg_object_subscription_entry", nullptr, reinterpret_cast<method>(entryFree),
                           int32_t(sizeof(SubscriptionEntry)), nullptr, 0);
    t_class *s = class_new("reg_object_subscriber", nullptr, nullptr, int32_t(sizeof(Subscriber)), nullptr, 0);
    if (!e || !s) return;
    class_register(nobox, e);
    class_register(nobox, s);
    subscriberClass = s;
    entryClass = e;
}

template <typename T> T *lookupIn(t_hashtab *t, const void *key) {
    t_object *v = nullptr;
    if (!t || hashtab_lookup(t, static_cast<t_symbol *>(const_cast<void *>(key)), &v) != KERNEL_ERR_NONE)
        return nullptr;
    return reinterpret_cast<T *>(v);
}

// The entry of (namespace, name), made when `make` is set (subscription lock
// held).
SubscriptionEntry *entryFor(t_symbol *ns, t_symbol *name, bool make) {
    if (!subscriptions) {
        if (!make) return nullptr;
        subscriptions = quietTable(0, 0);
        if (!subscriptions) return nullptr;
        anySubscription.store(true);
    }
    auto *names = lookupIn<_hashtab>(subscriptions, ns);
    if (!names) {
        if (!make) return nullptr;
        names = quietTable(0, 0);
        if (!names || hashtab_store(subscriptions, ns, reinterpret_cast<t_object *>(names)) != KERNEL_ERR_NONE) {
            if (names) freeobject(reinterpret_cast<t_object *>(names));
            return nullptr;
        }
    }
    auto *e = lookupIn<SubscriptionEntry>(names, name);
    if (e || !make) return e;
    if (!entryClass) classesInit();
    e = entryClass ? static_cast<SubscriptionEntry *>(object_alloc(entryClass)) : nullptr;
    if (!e) return nullptr;
    e->ns = ns;
    e->name = name;
    e->subscribers = quietTable(kClientSlots, 0);
    if (!e->subscribers || hashtab_store(names, name, &e->ob) != KERNEL_ERR_NONE) {
        freeobject(&e->ob);
        return nullptr;
    }
    return e;
}

void addServerLocked(t_obex_record *cr, t_object *server) {
    if (cr->attached_count <= 0) {
        cr->attached_to = server;
        cr->attached_count = 1;
        return;
    }
    if (cr->attached_count == 1) {
        t_linklist *list = linklist_new();
        if (!list) return;
        linklist_append(list, cr->attached_to);
        cr->attached_to = list;
    }
    linklist_append(static_cast<t_linklist *>(cr->attached_to), server);
    ++cr->attached_count;
}

// The servers the client is attached to, in the order it attached.
std::vector<t_object *> serversOfLocked(t_obex_record *cr) {
    std::vector<t_object *> out;
    if (cr->attached_count == 1) {
        out.push_back(static_cast<t_object *>(cr->attached_to));
    } else if (cr->attached_count > 1) {
        auto *list = static_cast<t_linklist *>(cr->attached_to);
        for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i)
            out.push_back(static_cast<t_object *>(linklist_getindex(list, i)));
    }
    return out;
}

// Attaches a client to the server of a record (global lock held); the
// server, or null when no clients table could be made or the client cannot
// keep its list of servers.
t_object *attachLocked(t_reg_object *rec, t_object *client, PostsAfterLock &posts) {
    auto *server = static_cast<t_object *>(rec->object);
    t_obex_record *sr = object_obex_getreginfo(server);
    if (client == server) {
        if (sr) regFlagsSet(sr, OBEX_FLAG_ATTACHED_TO_SELF);
        return server;
    }
    // A client that cannot record its servers could not be taken out of the
    // table when it is freed.
    t_obex_record *cr = tessel::object::obexEnforceRecord(client);
    if (!cr) return nullptr;
    if (sr) regFlagsSet(sr, OBEX_FLAG_HAS_CLIENTS);
    if (!rec->clients) {
        rec->clients = quietTable(kClientSlots, COLLFLAG_REF);
        if (!rec->clients) return nullptr;
    }
    auto *key = reinterpret_cast<t_symbol *>(client);
    if (lookupIn<t_object>(rec->clients, client)) {
        posts.diagnostic("object_attach: object %p is already attached to object %p", static_cast<void *>(client),
                         static_cast<void *>(server));
        return server;
    }
    if (hashtab_store(rec->clients, key, client) != KERNEL_ERR_NONE) return nullptr;
    addServerLocked(cr, server);
    return server;
}

t_max_err detachLocked(t_reg_object *rec, t_object *client, PostsAfterLock &posts) {
    auto *server = static_cast<t_object *>(rec->object);
    t_obex_record *sr = object_obex_getreginfo(server);
    if (client == server) {
        if (sr) regFlagsClear(sr, OBEX_FLAG_ATTACHED_TO_SELF);
        return KERNEL_ERR_NONE;
    }
    if (!rec->clients) {
        if (sr) regFlagsClear(sr, OBEX_FLAG_HAS_CLIENTS);
        return KERNEL_ERR_GENERIC;
    }
    bool was = lookupIn<t_object>(rec->clients, client) != nullptr;
    if (was) hashtab_chuckkey(rec->clients, reinterpret_cast<t_symbol *>(client));
    if (hashtab_getsize(rec->clients) == 0 && sr) regFlagsClear(sr, OBEX_FLAG_HAS_CLIENTS);
    if (was) removeServerLocked(client, server);
    else
        posts.diagnostic("object_detach: object %p wasn't attached to object %p", static_cast<void *>(client),
                         static_cast<void *>(server));
    return KERNEL_ERR_NONE;
}

// The record registered under (namespace, name), name already resolved.
t_reg_object *recordAtLocked(t_symbol *ns, t_symbol *name) {
    t_object *v = nullptr;
    t_hashtab *table = reg_object_namespace_lookup(ns);
    if (!table || hashtab_lookup(table, name, &v) != KERNEL_ERR_NONE) return nullptr;
    auto *rec = reinterpret_cast<t_reg_object *>(v);
    return rec && rec->object ? rec : nullptr;
}

// The name a lookup goes with: a single name stands for its inner name.
t_symbol *innerName(t_symbol *ns, t_symbol *s) {
    t_symbol *innerNs = nullptr, *inner = nullptr;
    if (reg_object_parse_objname(s, &innerNs, &inner) == KERNEL_ERR_NONE && innerNs == ns) return inner;
    return s;
}

} // namespace

namespace tessel::object {

bool subscriptionsMade() { return anySubscription.load(); }

void removeServerLocked(t_object *client, t_object *server) {
    if (!isLiveObject(client)) return;
    t_obex_record *cr = object_obex_getreginfo(client);
    if (!cr || cr->attached_count <= 0) return;
    if (cr->attached_count == 1) {
        if (cr->attached_to == server) {
            cr->attached_to = nullptr;
            cr->attached_count = 0;
        }
        return;
    }
    auto *list = static_cast<t_linklist *>(cr->attached_to);
    if (linklist_chuckobject(list, server) < 0) return;
    if (--cr->attached_count == 1) {
        void *rest = linklist_getindex(list, 0);
        linklist_chuck(list);
        cr->attached_to = rest;
    }
}

void detachFromAllServers(t_object *x) {
    GlobalGuard g(tessel::kernel::globalLock());
    t_obex_record *cr = object_obex_getreginfo(x);
    if (!cr) return;
    for (t_object *server : serversOfLocked(cr)) {
        t_reg_object *rec = isLiveObject(server) ? recordOfLocked(server) : nullptr;
        if (!rec || !rec->clients) continue;
        hashtab_chuckkey(rec->clients, reinterpret_cast<t_symbol *>(x));
        if (hashtab_getsize(rec->clients) == 0)
            if (t_obex_record *sr = object_obex_getreginfo(server)) regFlagsClear(sr, OBEX_FLAG_HAS_CLIENTS);
    }
    if (cr->attached_count > 1) linklist_chuck(static_cast<t_linklist *>(cr->attached_to));
    cr->attached_to = nullptr;
    cr->attached_count = 0;
}

void attachSubscribers(t_symbol *ns, t_symbol *name, t_object *server) {
    if (!subscriptionsMade()) return;
    std::vector<t_object *> clients;
    {
        std::lock_guard<std::mutex> g(subscriptionLock);
        SubscriptionEntry *e = entryFor(ns, name, false);
        if (!e) return;
        t_symbol *cls = object_classname(server);
        int32_t n = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(e->subscribers, &n, &keys);
        for (int32_t i = 0; i < n; ++i) {
            auto *sub = lookupIn<Subscriber>(e->subscribers, keys[i]);
            if (sub && (!sub->filter || !sub->filter->s_name[0] || sub->filter == cls)) clients.push_back(sub->client);
        }
        sysmem_freeptr(keys);
    }
    for (t_object *c : clients)
        if (isLiveObject(c)) object_attach(ns, name, c);
    object_notify(server, subscribeAttach(), server);
}

} // namespace tessel::object

void *object_attach(t_symbol *ns, t_symbol *s, void *x) {
    auto *client = static_cast<t_object *>(x);
    if (!client || !s) return nullptr;
    t_symbol *name = innerName(ns, s);
    PostsAfterLock posts;
    GlobalGuard g(tessel::kernel::globalLock());
    t_reg_object *rec = recordAtLocked(ns, name);
    return rec ? attachLocked(rec, client, posts) : nullptr;
}

t_max_err object_detach(t_symbol *ns, t_symbol *s, void *x) {
    auto *client = static_cast<t_object *>(x);
    if (!client || !s) return KERNEL_ERR_GENERIC;
    t_symbol *name = innerName(ns, s);
    PostsAfterLock posts;
    GlobalGuard g(tessel::kernel::globalLock());
    t_reg_object *rec = recordAtLocked(ns, name);
    return rec ? detachLocked(rec, client, posts) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err object_attach_byptr(void *x, void *server) {
    {
        PostsAfterLock posts;
        GlobalGuard g(tessel::kernel::globalLock());
        t_reg_object *rec = recordOfLocked(static_cast<t_object *>(server));
        if (rec && isLiveObject(server)) {
            return attachLocked(rec, static_cast<t_object *>(x), posts) ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
        }
    }
    postError("object_attach_byptr: %s is not registered. trying to attach %s", object_classname(server)->s_name,
              object_classname(x)->s_name);
    return KERNEL_ERR_GENERIC;
}

t_max_err object_attach_byptr_register(void *x, void *server, t_symbol *ns) {
    auto *s = static_cast<t_object *>(server);
    // An object registering and attaching itself (every text field, at
    // every box a load makes): when it is live, holds an obex record and no
    // registration, it is registered under a unique name and attached to
    // itself in one hold of the lock, where the general roads below take it
    // three times and find the namespace, the record and the registration
    // again at each. Diagnostics take the general roads, which post them.
    t_obex_record *r = x == server && ns && isLiveObject(s) ? obexRecordOfLiveObject(s) : nullptr;
    if (r && !(regFlags(r) & OBEX_FLAG_REGISTERED) && !tessel::kernel::diagnosticsOn()) {
        t_symbol *name = symbol_unique();
        t_hashtab *table = reg_object_namespace_findorcreate(ns);
        switch (table ? registerUniqueAttachedToSelf(ns, table, name, s, r) : SelfRegistration::Declined) {
        case SelfRegistration::AttachedToSelf: return KERNEL_ERR_NONE;
        case SelfRegistration::Registered: attachSubscribers(ns, name, s); break;
        case SelfRegistration::Declined: object_register(ns, name, server); break;
        }
        return object_attach_byptr(x, server);
    }
    t_symbol *rns = nullptr, *rname = nullptr;
    if (object_findregisteredbyptr(&rns, &rname, server) != KERNEL_ERR_NONE)
        object_register(ns, symbol_unique(), server);
    return object_attach_byptr(x, server);
}

t_max_err object_detach_byptr(void *x, void *server) {
    if (!x) return KERNEL_ERR_GENERIC;
    PostsAfterLock posts;
    GlobalGuard g(tessel::kernel::globalLock());
    t_reg_object *rec = isLiveObject(server) ? recordOfLocked(static_cast<t_object *>(server)) : nullptr;
    if (!rec) return KERNEL_ERR_GENERIC;
    detachLocked(rec, static_cast<t_object *>(x), posts);
    return KERNEL_ERR_NONE;
}

void *object_subscribe(t_symbol *ns, t_symbol *s, t_symbol *classname, void *x) {
    auto *client = static_cast<t_object *>(x);
    if (!client || !ns || !s) return nullptr;
    {
        std::lock_guard<std::mutex> g(subscriptionLock);
        SubscriptionEntry *e = entryFor(ns, s, true);
        if (!e || lookupIn<Subscriber>(e->subscribers, client)) return nullptr;
        if (!subscriberClass) classesInit();
        auto *sub = subscriberClass ? static_cast<Subscriber *>(object_alloc(subscriberClass)) : nullptr;
        if (!sub) return nullptr;
        sub->ns = ns;
        sub->name = s;
        sub->filter = classname;
        sub->client = client;
        if (hashtab_store(e->subscribers, reinterpret_cast<t_symbol *>(client), &sub->ob) != KERNEL_ERR_NONE) {
            freeobject(&sub->ob);
            return nullptr;
        }
    }
    auto *server = static_cast<t_object *>(object_attach(ns, s, client));
    if (!server) return nullptr;
    t_symbol *rns = nullptr, *rname = nullptr;
    object_findregisteredbyptr(&rns, &rname, server);
    callNotify(client, rname, subscribeAttach(), server, server);
    return server;
}

t_max_err object_unsubscribe(t_symbol *ns, t_symbol *s, t_symbol *, void *x) {
    auto *client = static_cast<t_object *>(x);
    if (!client || !ns || !s) return KERNEL_ERR_GENERIC;
    t_object *doomedSubscriber = nullptr;
    t_object *doomedEntry = nullptr;
    {
        std::lock_guard<std::mutex> g(subscriptionLock);
        SubscriptionEntry *e = entryFor(ns, s, true);
        auto *sub = e ? lookupIn<Subscriber>(e->subscribers, client) : nullptr;
        if (!sub) return KERNEL_ERR_GENERIC;
        hashtab_chuckkey(e->subscribers, reinterpret_cast<t_symbol *>(client));
        doomedSubscriber = &sub->ob;
        if (hashtab_getsize(e->subscribers) == 0) {
            hashtab_chuckkey(lookupIn<_hashtab>(subscriptions, ns), s);
            doomedEntry = &e->ob;
        }
    }
    // Freed outside the lock: freeing is a call out.
    freeobject(doomedSubscriber);
    object_detach(ns, s, client);
    if (doomedEntry) freeobject(doomedEntry);
    return KERNEL_ERR_NONE;
}
