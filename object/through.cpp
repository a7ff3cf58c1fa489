// The through relay of a named bus and its peers, one per scheduler that
// has receivers. A message that crosses from one scheduler's thread to
// another's is copied into a shared, retained record, queued on the peer
// and sent out by the peer's clock at the sender's logical time; the done
// function runs when the last copy is released. No lock is held while a
// receiver, a sender's "handlesend" or a done function runs: senders take a
// reference to each peer under the read lock and deliver after leaving it.
//
// The last reference takes a peer out of the list under the write lock,
// checking membership before it reads the peer.
#include "object/through.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "kernel/memory.h"
#include "kernel/outlet.h"
#include "kernel/posting.h"
#include "kernel/scheduler.h"
#include "kernel/static_symbols.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using tessel::kernel::postBug;
using tessel::kernel::postError;

using namespace tessel::object;

namespace {

// A message copy for the queues of other schedulers' peers.
struct SenditData {
    t_object ob;
    t_obex *obex; // the retain count of the shared copy lives here
    t_symbol *s;
    t_atom_long argc;
    t_atom *argv;
    t_through_done done;
    void *done_arg;
};

struct SendRecord {
    t_object *senderScheduler;
    int32_t flags;
    t_symbol *s;
    t_atom_long argc;
    t_atom *argv;
    t_through_done done;
    void *doneArg;
    SenditData *copy;
};

std::atomic<t_class *> throughClass{nullptr};

int32_t refAdd(t_through *x, int32_t n) {
    return std::atomic_ref<int32_t>(x->refcount).fetch_add(n, std::memory_order_acq_rel) + n;
}
int32_t refLoad(t_through *x) { return std::atomic_ref<int32_t>(x->refcount).load(std::memory_order_acquire); }

void senditFree(SenditData *d) {
    sysmem_freeptr(d->argv);
    d->argv = nullptr;
    if (d->done) d->done(d->done_arg);
}

t_class *senditClass() {
    // Made on first use and never registered: nothing makes copies by name.
    static t_class *c = [] {
        t_class *k = class_new("through_sendit_data", nullptr, reinterpret_cast<method>(senditFree),
                               int32_t(sizeof(SenditData)), nullptr, 0);
        if (k) class_obexoffset_set(k, int32_t(offsetof(SenditData, obex)));
        return k;
    }();
    return c;
}

SenditData *makeCopy(const SendRecord &rec) {
    t_class *c = senditClass();
    auto *d = c ? static_cast<SenditData *>(object_alloc(c)) : nullptr;
    if (!d) return nullptr;
    d->s = rec.s;
    d->argc = rec.argc > 0 && rec.argv ? rec.argc : 0;
    if (d->argc > 0) {
        d->argv = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(d->argc)));
        if (d->argv) std::memcpy(d->argv, rec.argv, sizeof(t_atom) * size_t(d->argc));
        else d->argc = 0;
    }
    d->done = rec.done;
    d->done_arg = rec.doneArg;
    return d;
}

bool chainedToGlobal(t_object *s) {
    tessel::kernel::Scheduler *k = tessel::kernel::schedulerOf(s);
    return k && __atomic_load_n(&k->chaintoglobal, __ATOMIC_ACQUIRE);
}

double currentTime(t_object *s) {
    double t = 0.0;
    scheduler_gettime(s, &t);
    return t;
}

// Sends the message out of the relay's outlet, when it has receivers.
void output(t_through *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    auto *o = static_cast<t_outlet *>(x->ob.o_outlet);
    if (!o || !__atomic_load_n(&o->connections, __ATOMIC_ACQUIRE)) return;
    if (argc < 0 || !argv) argc = 0;
    auto n = int16_t(std::min<t_atom_long>(argc, INT16_MAX));
    if (s == ps_bang) outlet_bang(o);
    else if (s == ps_int) outlet_int(o, n > 0 ? atom_getlong(argv) : 0);
    else if (s == ps_float) outlet_float(o, n > 0 ? atom_getfloat(argv) : 0.0);
    else if (s == ps_list) outlet_list(o, s, n, argv);
    else outlet_anything(o, s, n, argv);
}

void sendit(t_through *r, SendRecord &rec) {
    t_object *theirs = r->scheduler;
    bool crosses = rec.senderScheduler && theirs && rec.senderScheduler != theirs &&
                   !(chainedToGlobal(rec.senderScheduler) && chainedToGlobal(theirs));
    if (!crosses) {
        output(r, rec.s, rec.argc, rec.argv);
        return;
    }
    if (rec.flags & THROUGH_FLAG_LOCAL_ONLY) return;
    if (!rec.copy) rec.copy = makeCopy(rec);
    if (!rec.copy) return;
    object_retain(&rec.copy->ob);
    critical_enter(r->pending_lock);
    if (!r->pending) r->pending = linklist_new();
    bool queued = r->pending && linklist_append(r->pending, rec.copy) >= 0;
    critical_exit(r->pending_lock);
    if (!queued) {
        freeobject(&rec.copy->ob);
        return;
    }
    clock_fdelay2(r->clock, currentTime(rec.senderScheduler) - currentTime(theirs), 0.0);
}

// The clock of a relay: sends out what other schedulers queued, in order.
void *emitPending(t_through *x) {
    critical_enter(x->pending_lock);
    t_linklist *taken = x->pending;
    x->pending = nullptr;
    critical_exit(x->pending_lock);
    if (!taken) return nullptr;
    // Only this call sees the list now.
    linklist_readonly(taken, 1);
    t_atom_long n = linklist_getsize(taken);
    for (t_atom_long i = 0; i < n; ++i) {
        auto *d = static_cast<SenditData *>(linklist_getindex(taken, i));
        if (d) output(x, d->s, d->argc, d->argv);
    }
    // Freeing the list releases each copy.
    freeobject(reinterpret_cast<t_object *>(taken));
    return nullptr;
}

void throughFree(t_through *x) {
    if (x->clock) freeobject(reinterpret_cast<t_object *>(x->clock));
    x->clock = nullptr;
    if (x->atom_count) sysmem_freeptr(x->atoms);
    x->atoms = nullptr;
    x->atom_count = 0;
    if (x->name && x->name->s_thing == x) x->name->s_thing = nullptr;
    if (x->peers_lock) {
        systhread_rwlock_wrlock(x->peers_lock);
        t_linklist *peers = x->peers;
        x->peers = nullptr;
        systhread_rwlock_wrunlock(x->peers_lock);
        // The list does not own the peers.
        if (peers) freeobject(reinterpret_cast<t_object *>(peers));
        systhread_rwlock_free(x->peers_lock);
        x->peers_lock = nullptr;
    }
    critical_enter(x->pending_lock);
    t_linklist *pending = x->pending;
    x->pending = nullptr;
    critical_exit(x->pending_lock);
    if (pending) freeobject(reinterpret_cast<t_object *>(pending));
    critical_free(x->pending_lock);
    x->pending_lock = nullptr;
}

t_object *callingThreadScheduler() { return systhread_ismainthread() ? nullptr : scheduler_get(); }

void *throughBang(t_through *x) {
    through_send(x, callingThreadScheduler(), nullptr, 0, ps_bang, 0, nullptr, nullptr, nullptr);
    return nullptr;
}
void *throughInt(t_through *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    through_send(x, callingThreadScheduler(), nullptr, 0, ps_int, 1, &a, nullptr, nullptr);
    return nullptr;
}
void *throughFloat(t_through *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    through_send(x, callingThreadScheduler(), nullptr, 0, ps_float, 1, &a, nullptr, nullptr);
    return nullptr;
}
void *throughAnything(t_through *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    through_send(x, callingThreadScheduler(), nullptr, 0, s, argc, argv, nullptr, nullptr);
    return nullptr;
}

t_class *relayClass() {
    if (t_class *c = throughClass.load(std::memory_order_acquire)) return c;
    // Made with the first relay, which the bus objects make on the main
    // thread.
    t_class *c = class_new("through", reinterpret_cast<method>(through_new), reinterpret_cast<method>(throughFree),
                           int32_t(sizeof(t_through)), nullptr, 0);
    if (!c) return nullptr;
    class_addmethod(c, reinterpret_cast<method>(throughBang), "bang", 0);
    class_addmethod(c, reinterpret_cast<method>(throughInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(throughFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, reinterpret_cast<method>(throughAnything), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(throughAnything), "anything", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), c);
    throughClass.store(c, std::memory_order_release);
    return c;
}

bool isRelay(const void *p) {
    t_class *c = throughClass.load(std::memory_order_acquire);
    return c && p && isLiveObject(p) && object_class(const_cast<void *>(p)) == c;
}

t_through *throughAlloc(t_object *scheduler, t_symbol *name) {
    t_class *c = relayClass();
    auto *x = c ? static_cast<t_through *>(object_alloc(c)) : nullptr;
    if (!x) return nullptr;
    outlet_new_sym(x, nullptr);
    x->refcount = 0;
    x->name = name;
    x->atoms = nullptr;
    x->atom_count = 0;
    x->scheduler = scheduler;
    object_obex_storeflags(x, gensym("#S"), scheduler, COLLFLAG_DATA);
    critical_new(&x->pending_lock);
    x->pending = nullptr;
    x->clock = clock_new_withscheduler(x, reinterpret_cast<method>(emitPending), scheduler_fromobject(&x->ob));
    // The main relay's peer lock exists from the start, so that two threads
    // adding the first peers at once share one lock.
    if (!scheduler) systhread_rwlock_new(&x->peers_lock, 0);
    return x;
}

// The peer of a scheduler with one more reference, or null; the caller holds
// the peer list's lock (either side), so no release can free it meanwhile.
t_through *takePeerLocked(t_through *x, t_object *scheduler) {
    if (!x->peers) return nullptr;
    t_through *found = nullptr;
    t_atom_long n = linklist_getsize(x->peers);
    for (t_atom_long i = 0; i < n && !found; ++i) {
        auto *p = static_cast<t_through *>(linklist_getindex(x->peers, i));
        if (p && p->scheduler == scheduler) found = p;
    }
    if (found) refAdd(found, 1);
    return found;
}

t_through *takePeer(t_through *x, t_object *scheduler) {
    if (!x->peers_lock) return nullptr;
    systhread_rwlock_rdlock(x->peers_lock);
    t_through *found = takePeerLocked(x, scheduler);
    systhread_rwlock_rdunlock(x->peers_lock);
    return found;
}

// Drops one reference; the last one takes the peer out of the list and
// frees it. Membership is checked before the peer is read, since another
// release may have freed it already.
void releasePeer(t_through *x, t_through *peer) {
    if (refAdd(peer, -1) > 0) return;
    bool gone = false;
    systhread_rwlock_wrlock(x->peers_lock);
    if (x->peers && linklist_objptr2index(x->peers, peer) >= 0 && refLoad(peer) <= 0) {
        linklist_chuckobject(x->peers, peer);
        gone = true;
    }
    systhread_rwlock_wrunlock(x->peers_lock);
    if (gone) freeobject(&peer->ob);
}

} // namespace

t_through *through_new(t_symbol *name) {
    if (!name) return nullptr;
    void *bound = name->s_thing;
    t_through *x = nullptr;
    // Anything else bound to the name (an object or a hook) is left alone.
    if (bound) {
        if (!isRelay(bound)) {
            postError("%s: already exists", name->s_name);
            return nullptr;
        }
        x = static_cast<t_through *>(bound);
    } else {
        x = throughAlloc(nullptr, name);
        if (!x) return nullptr;
        name->s_thing = x;
    }
    refAdd(x, 1);
    return x;
}

void through_add(t_through *x, t_object *scheduler, void *receiver) {
    if (!x || !isRelay(x)) {
        postBug("through_add: peer is NULL!");
        return;
    }
    if (!scheduler) {
        outlet_add(static_cast<t_outlet *>(x->ob.o_outlet), receiver);
        return;
    }
    t_through *peer = takePeer(x, scheduler);
    if (!peer && x->peers_lock) {
        t_through *fresh = throughAlloc(scheduler, x->name);
        if (!fresh) return;
        fresh->refcount = 1;
        systhread_rwlock_wrlock(x->peers_lock);
        if (!x->peers) {
            x->peers = linklist_new();
            if (x->peers) linklist_flags(x->peers, COLLFLAG_REF);
        }
        // Another thread may have made the peer meanwhile.
        if (x->peers) {
            peer = takePeerLocked(x, scheduler);
            if (!peer && linklist_append(x->peers, fresh) >= 0) std::swap(peer, fresh);
        }
        systhread_rwlock_wrunlock(x->peers_lock);
        if (fresh) freeobject(&fresh->ob);
    }
    if (peer) outlet_add(static_cast<t_outlet *>(peer->ob.o_outlet), receiver);
}

void through_removepeer(t_through *x, t_object *scheduler, void *receiver) {
    if (!x || !isRelay(x)) return;
    if (!scheduler) {
        outlet_rm(static_cast<t_outlet *>(x->ob.o_outlet), receiver);
        return;
    }
    t_through *peer = takePeer(x, scheduler);
    if (!peer) return;
    auto *o = static_cast<t_outlet *>(peer->ob.o_outlet);
    // Only a receiver that was connected gives back its reference.
    bool connected = outlet_connectsto(o, receiver) != 0;
    if (connected) outlet_rm(o, receiver);
    releasePeer(x, peer);
    if (connected) releasePeer(x, peer);
}

void through_send(t_through *x, t_object *senderScheduler, t_object *sender, int32_t flags, t_symbol *s,
                  t_atom_long argc, t_atom *argv, t_through_done done, void *doneArg) {
    if (!x || !isRelay(x) || !s) return;
    SendRecord rec{systhread_ismainthread() ? nullptr : senderScheduler, flags, s, argc, argv, done, doneArg, nullptr};
    std::vector<t_through *> peers;
    if (x->peers_lock) {
        systhread_rwlock_rdlock(x->peers_lock);
        if (x->peers) {
            t_atom_long n = linklist_getsize(x->peers);
            for (t_atom_long i = 0; i < n; ++i)
                if (auto *p = static_cast<t_through *>(linklist_getindex(x->peers, i))) {
                    refAdd(p, 1);
                    peers.push_back(p);
                }
        }
        systhread_rwlock_rdunlock(x->peers_lock);
    }
    sendit(x, rec);
    for (t_through *p : peers) sendit(p, rec);
    for (t_through *p : peers) releasePeer(x, p);
    if (sender)
        object_method_imp(sender, gensym("handlesend"), x->name, s, reinterpret_cast<void *>(intptr_t(argc)), argv,
                          nullptr, nullptr, nullptr, nullptr);
    if (rec.copy) freeobject(&rec.copy->ob);
    else if (done) done(doneArg);
}

void through_release(t_through *x) {
    if (!x || !isRelay(x)) return;
    if (refAdd(x, -1) <= 0) freeobject(&x->ob);
}

t_through *through_findpeer(t_through *x, t_object *scheduler) {
    if (!x || !isRelay(x) || !scheduler) return nullptr;
    t_through *peer = takePeer(x, scheduler);
    // The caller keeps the relay, which keeps its peers while receivers
    // hold them; the reference taken for the lookup is not the caller's.
    if (peer) releasePeer(x, peer);
    return peer;
}

void through_storeatoms(t_through *x, t_atom_long n) {
    if (!x || !isRelay(x)) return;
    sysmem_freeptr(x->atoms);
    x->atoms = nullptr;
    x->atom_count = 0;
    if (n <= 0) return;
    n = std::min<t_atom_long>(n, INT16_MAX);
    x->atoms = reinterpret_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * uint64_t(n)));
    if (x->atoms) x->atom_count = int16_t(n);
}
