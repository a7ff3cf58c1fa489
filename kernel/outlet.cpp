// Outlets: making them and linking them into their owner's list,
// connecting and disconnecting (flattened across forwarding outlets and
// inlets), and the sends that walk a connection list and call each
// receiver through the functions its connection cached.
//
// Concurrency: a send takes no lock. It announces its walk in the thread's
// send state (kernel/send_guard.h) and reads the list with acquire loads;
// every change to a list is made under the edit lock and publishes with
// release stores; a removed connection stays allocated until no announced
// walk can hold it (kernel/connection.cpp). So a connection may be added or
// removed on any thread while others send through the outlet, and a
// receiver may disconnect itself, or its neighbours, during its delivery.
//
// An outlet is a header-only object of the older class "outlet" holding its
// connections newest first. outlet_int through a typed outlet is the guard,
// then per connection one load of `next`, one flag test and one indirect
// call; untyped outlets take the cached "bang", "int", "float" or "list"
// entry the same way and look up only when the receiver has none (to report
// it). A receiver must be disconnected before it is freed (the patcher
// removes its cords first); inlets disconnect the outlets still connected to
// them when they are freed.
#include "kernel/outlet.h"

#include <cstring>
#include <memory>
#include <vector>

#include "kernel/inlet.h"
#include "kernel/patcher_services.h"
#include "kernel/posting.h"
#include "kernel/send_guard.h"
#include "kernel/static_symbols.h"
#include "kernel/trace_state.h"
#include "kernel/tracer.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

using tessel::object::classOf;
using tessel::object::isLiveObject;

namespace tessel::kernel {

// The own state of an outlet while a grab lends it another outlet's list.
struct GrabSave {
    t_outlet *outlet;
    Connection *connections;
    t_symbol *type;
    void *cache[2];
    GrabSave *outer; // an earlier grab of the same outlet, still running
    bool gone;       // the outlet was freed during the grab
};

namespace {

std::atomic<t_class *> outletClassMade{nullptr};

// Bound on the nesting of forwarding outlets and inlets that a connection
// request is passed through; deeper means a loop.
constexpr int kMaxForwarding = 64;

using BangFn = void *(*)(t_object *);
using IntFn = void *(*)(t_object *, t_atom_long);
using FloatFn = void *(*)(t_object *, double);
using ListFn = void *(*)(t_object *, t_symbol *, t_atom_long, t_atom *);

t_object *ownerOf(t_outlet *x) { return x->owner; }

bool canHoldOutlets(t_object *owner) { return isLiveObject(owner) && !classOf(owner)->header_only; }

t_symbol *receiverClassName(t_object *r) {
    if (isInlet(r)) return object_classname(reinterpret_cast<t_inlet *>(r)->owner);
    return object_classname(r);
}

bool isForwardingInlet(t_object *r) { return isInlet(r) && (reinterpret_cast<t_inlet *>(r)->flags & kInletForwarding); }

// --- sending ---

void monitorNotify(Connection *c, t_symbol *s, int16_t argc, t_atom *argv) {
    void *mon = nullptr;
    if (object_obex_lookup(&c->ob, ps_monitor, &mon) != KERNEL_ERR_NONE || !mon || !isLiveObject(mon)) return;
    object_method_imp(mon, ps_monitor, s, reinterpret_cast<void *>(intptr_t(argc)), argv, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
}

// A monitor sees a value message as one atom. Kept out of the sends'
// frames: a deep chain of sends stands on the stack frame by frame, and an
// atom of its own in every frame would be one more cache line per hop.
[[gnu::noinline]] void monitorValue(Connection *c, t_symbol *s, t_atom a) { monitorNotify(c, s, 1, &a); }
[[gnu::noinline]] void monitorInt(Connection *c, t_atom_long n) {
    t_atom a;
    a.a_type = ATOMTYPE_LONG;
    a.a_w.w_long = n;
    monitorValue(c, ps_int, a);
}
[[gnu::noinline]] void monitorFloat(Connection *c, double f) {
    t_atom a;
    a.a_type = ATOMTYPE_FLOAT;
    a.a_w.w_float = f;
    monitorValue(c, ps_float, a);
}
[[gnu::noinline]] void monitorBang(Connection *c) {
    // A monitor sees every value message as one atom: here the symbol "bang".
    t_atom a;
    a.a_type = ATOMTYPE_SYM;
    a.a_w.w_sym = ps_bang;
    monitorValue(c, ps_bang, a);
}

// An entry cached in a connection (dropped to null on another thread when
// the receiver's class begins to keep per-object methods).
inline method cachedEntry(method &slot) { return std::atomic_ref<method>(slot).load(std::memory_order_relaxed); }

// A value message that no cached function answers is looked up:
// the receiver's entry for exactly that selector, else the refusal.
enum class Value { Bang, Int, Float };
void deliverLookedUp(Connection *c, t_symbol *s, Value kind, t_atom_long n, double f) {
    t_object *r = c->receiver;
    if (!isLiveObject(r)) {
        postError("bad receiver");
        return;
    }
    t_messlist *m = object_mess(r, s);
    if (!m || m->m_sym != s || !m->m_fun) {
        objectError(r, "doesn't understand \"%s\"", s->s_name);
        return;
    }
    switch (kind) {
    case Value::Bang: reinterpret_cast<BangFn>(m->m_fun)(r); break;
    case Value::Int: reinterpret_cast<IntFn>(m->m_fun)(r, n); break;
    case Value::Float: reinterpret_cast<FloatFn>(m->m_fun)(r, f); break;
    }
}

// The walk every send shares: the guard, then each connection from the
// head. `next` is read before the delivery, so the connection being served
// may go; a removed connection met later is skipped. The outlet itself is
// not read after the first delivery (its receiver may free its owner).
// Few values stay live across the calls: the send state is read again from
// the thread pointer after the walk, and typed and untyped walks are
// separate loops.
template <class Monitor, class Deliver>
[[gnu::always_inline]] inline void walkList(Connection *c, t_object *owner, Monitor &monitor, Deliver &deliver) {
    while (c) {
        Connection *next = loadAcquire(c->next);
        uint32_t flags = connectionFlags(c);
        if (flags & kConnSlowPath) [[unlikely]] {
            if (flags & kConnSkip) {
                c = next;
                continue;
            }
            monitor(c);
        }
        deliver(c);
        // Only a further delivery can be stopped: after the last one
        // (the only one of a chain's hop) nothing is asked.
        if (!next || sendBlocked(knownSendState(), owner)) break;
        c = next;
    }
}

// The same walk in trace mode: each delivery stands in the thread's
// message stack while it runs and may first stop in a break. A connection
// removed during the stop delivers nothing.
template <class Monitor, class Deliver, class Describe>
[[gnu::noinline]] void walkListTraced(t_outlet *x, Connection *c, t_object *owner, Monitor &monitor, Deliver &deliver,
                                      Describe &describe) {
    TracedMessage m;
    describe(m);
    while (c) {
        Connection *next = loadAcquire(c->next);
        uint32_t flags = connectionFlags(c);
        if (flags & kConnSkip) {
            c = next;
            continue;
        }
        if (flags & kConnSlowPath) monitor(c);
        {
            TraceFrame frame(x, c, flags, m);
            if (frame.delivers()) deliver(c);
        }
        if (!next || sendBlocked(knownSendState(), owner)) break;
        c = next;
    }
}

// The outermost send in trace mode: the walk above, traced. Apart from the
// common sends so that their code stays as it is without trace mode.
template <class Monitor, class Deliver, class Describe>
[[gnu::noinline]] void *walkTraced(t_outlet *x, Monitor &monitor, Deliver &deliver, Describe &describe) {
    SendState *st = sendState();
    if (!st) return nullptr;
    t_object *owner = x->owner;
    SendEntry entry = sendEnter(st, owner);
    if (!entry) return nullptr;
    walkListTraced(x, loadAcquire(x->connections), owner, monitor, deliver, describe);
    sendExit(knownSendState(), entry);
    return reinterpret_cast<void *>(1);
}

template <class Monitor, class Deliver, class Describe>
[[gnu::always_inline]] inline void *walk(t_outlet *x, Monitor &&monitor, Deliver &&deliver, Describe &&describe) {
    if (traceOn()) [[unlikely]]
        return walkTraced(x, monitor, deliver, describe);
    SendState *st = sendState();
    if (!st) return nullptr;
    t_object *owner = x->owner;
    SendEntry entry = sendEnter(st, owner);
    if (!entry) return nullptr;
    walkList(loadAcquire(x->connections), owner, monitor, deliver);
    sendExit(knownSendState(), entry);
    return reinterpret_cast<void *>(1);
}

// A value send: through the connections' cached method for the outlet's
// type when the outlet has the message's own type, else through the
// receivers' entries for the message.
template <class Monitor, class Typed, class Untyped>
[[gnu::noinline]] void *walkValueOutermost(t_outlet *x, t_symbol *ownType, Monitor monitor, Typed typed,
                                            Untyped untyped) {
    SendState *st = sendState();
    if (!st) return nullptr;
    t_object *owner = x->owner;
    bool isTyped = x->type == ownType;
    SendEntry entry = sendEnter(st, owner);
    if (!entry) return nullptr;
    Connection *head = loadAcquire(x->connections);
    if (isTyped) walkList(head, owner, monitor, typed);
    else walkList(head, owner, monitor, untyped);
    sendExit(knownSendState(), entry);
    return reinterpret_cast<void *>(1);
}

template <class Monitor, class Typed, class Untyped>
[[gnu::noinline]] void *walkValueNested(t_outlet *x, Connection *head, bool isTyped, Monitor monitor, Typed typed,
                                         Untyped untyped) {
    t_object *owner = x->owner;
    if (isTyped) walkList(head, owner, monitor, typed);
    else walkList(head, owner, monitor, untyped);
    return reinterpret_cast<void *>(1);
}

// A send inside another (every hop of a chain after the first) has
// nothing to mark or end: when nothing is blocked, the stack is not at its
// limit and trace mode is off it only walks. It is its own frame, and a
// deep chain stands on the stack frame by frame, so the frame is kept to
// what the walk holds across a delivery; everything else goes the
// outermost send's way.
template <class Monitor, class Typed, class Untyped, class Describe>
[[gnu::always_inline]] inline void *walkValue(t_outlet *x, t_symbol *ownType, Monitor &&monitor, Typed &&typed,
                                              Untyped &&untyped, Describe &&describe) {
    SendState *st = knownSendState();
    if (st->sending && detail::overflowCount.load(std::memory_order_relaxed) == 0 && !traceOn() &&
        platform::stackPosition() > st->stackLimit) [[likely]] {
        // One plain connection of the outlet's own type (a chain's hop):
        // after its delivery nothing is left to do, so nothing is held
        // across it.
        if (x->type == ownType) {
            Connection *head = loadAcquire(x->connections);
            if (head && !loadAcquire(head->next) && !(connectionFlags(head) & kConnSlowPath)) {
                typed(head);
                return reinterpret_cast<void *>(1);
            }
            return walkValueNested(x, head, true, monitor, typed, untyped);
        }
        return walkValueNested(x, loadAcquire(x->connections), false, monitor, typed, untyped);
    }
    if (traceOn()) [[unlikely]] {
        if (x->type == ownType) return walkTraced(x, monitor, typed, describe);
        return walkTraced(x, monitor, untyped, describe);
    }
    return walkValueOutermost(x, ownType, monitor, typed, untyped);
}

// What a traced send records of its message.
void describeAtoms(TracedMessage &m, t_symbol *s, int16_t argc, t_atom *argv) {
    m.selector = s;
    m.argc = argc;
    m.argv = argv;
}
void describeValue(TracedMessage &m, t_symbol *s, const t_atom &a) {
    m.selector = s;
    m.value = a;
    m.argc = 1;
    m.argv = &m.value;
}

// --- connecting ---

struct Pair {
    t_outlet *outlet;
    t_object *receiver;
};

// The pairs a request stands for. Nearly every request is one plain outlet
// to one plain receiver (a load connects every cord it reads), so the
// first few pairs are held in place; only forwarding past them allocates.
class Pairs {
public:
    void push_back(Pair p) {
        if (more_.empty() && count_ < kInPlace) {
            inPlace_[count_++] = p;
            return;
        }
        if (more_.empty()) more_.assign(inPlace_, inPlace_ + count_);
        more_.push_back(p);
    }
    const Pair *begin() const { return more_.empty() ? inPlace_ : more_.data(); }
    const Pair *end() const { return more_.empty() ? inPlace_ + count_ : more_.data() + more_.size(); }

private:
    static constexpr size_t kInPlace = 4;
    Pair inPlace_[kInPlace];
    size_t count_ = 0;
    std::vector<Pair> more_;
};

// chainapply's flattening: the (outlet, receiver) pairs that a request for
// (x, r) stands for, through forwarding outlets and forwarding inlets.
// Non-zero refuses the whole request. Runs inside a walk section.
int flatten(t_outlet *x, t_object *r, Pairs &pairs, bool report, int depth) {
    if (!isOutlet(x)) {
        if (report) postBug("chainapply");
        return 1;
    }
    if (depth > kMaxForwarding) {
        if (report) objectError(ownerOf(x), "outlet loop");
        return 1;
    }
    if (!(x->flags & kOutletForwarding)) {
        if (isForwardingInlet(r)) {
            auto *behind = reinterpret_cast<t_outlet *>(reinterpret_cast<t_inlet *>(r)->receiver);
            if (!isOutlet(behind)) return 0;
            for (Connection *c = loadAcquire(behind->connections); c; c = loadAcquire(c->next)) {
                if (connectionFlags(c) & kConnRemoved) continue;
                if (int refused = flatten(x, c->receiver, pairs, report, depth + 1)) return refused;
            }
            return 0;
        }
        pairs.push_back(Pair{x, r});
        return 0;
    }
    if (r && r == reinterpret_cast<t_object *>(x->forwardSource)) {
        if (report) objectError(ownerOf(x), "outlet loop");
        return 1;
    }
    t_inlet *source = x->forwardSource;
    if (!isInlet(source)) return 0;
    for (InletLink *l = loadAcquire(source->connected); l; l = loadAcquire(l->next))
        if (int refused = flatten(l->outlet, r, pairs, report, depth + 1)) return refused;
    return 0;
}

// The live connection of the list to the receiver (bookkeeping records
// only when asked for).
Connection *findConnection(Connection *head, t_object *r, bool bookkeeping) {
    for (Connection *c = loadAcquire(head); c; c = loadAcquire(c->next)) {
        uint32_t flags = connectionFlags(c);
        if ((flags & kConnRemoved) || bool(flags & kConnBookkeeping) != bookkeeping) continue;
        if (c->receiver == r) return c;
    }
    return nullptr;
}

bool alreadyConnected(t_outlet *x, t_object *r) {
    EditLock lock;
    return findConnection(editableConnections(x), r, false) != nullptr;
}

// outlet_canconnect: 0 accepts the pair, 1 refuses it. Calls the
// receiver's "checkin", so it runs outside the edit lock.
int canConnect(t_outlet *x, t_object *r, bool report) {
    if (!r || !isLiveObject(r)) return 1;
    if (alreadyConnected(x, r)) {
        if (report) objectWarn(r, "outlet_add: already in table");
        return 1;
    }
    t_symbol *type = x->type;
    if (!type) return 0;
    static t_symbol *const sCheckin = gensym("checkin");
    if (method checkin = zgetfn(r, sCheckin)) {
        // A non-zero answer (read as the 32-bit integer checkin methods return) refuses.
        auto answer = int32_t(intptr_t(reinterpret_cast<void *(*)(t_object *, t_symbol *)>(checkin)(r, type)));
        if (!answer) return 0;
        if (report) {
            objectError(ownerOf(x), "can't connect (%s) to (%s)", object_classname(ownerOf(x))->s_name,
                        receiverClassName(r)->s_name);
            objectError(ownerOf(x), "(doesn't match \"%s\")", type->s_name);
        }
        return 1;
    }
    if (zgetfn(r, type) || zgetfn(r, ps_anything)) return 0;
    bool numeric = type == ps_int || type == ps_float || type == ps_list;
    if (numeric && (zgetfn(r, ps_int) || zgetfn(r, ps_float))) return 0;
    return 1;
}

void clearCache(t_outlet *x) { x->cache[0] = x->cache[1] = nullptr; }

// A new connection from x to the live receiver r at the head of x's list,
// under the edit lock.
void linkConnection(t_outlet *x, Connection *&head, t_object *r, bool toInlet) {
    Connection *c = connectionNew(r, x->type, toInlet ? uint32_t(kConnToInlet) : 0u);
    if (!c) return;
    connectionLinkHead(head, c);
    clearCache(x);
    if (toInlet) inletNotify(reinterpret_cast<t_inlet *>(r), x, c);
}

// outlet_add_connect, under the edit lock.
void connectPair(t_outlet *x, t_object *r) {
    Connection *&head = editableConnections(x);
    // Another thread may have made the same connection since the refusal
    // test ran outside the lock.
    if (findConnection(head, r, false) || !isLiveObject(r)) return;
    linkConnection(x, head, r, isInletOfLive(r));
}

// outlet_add of the request nearly every cord makes: an outlet that is
// neither typed nor forwarding, to a live receiver that is not a forwarding
// inlet. It stands for that one pair and asks no "checkin", so whether the
// pair is already connected is asked under the one hold of the edit lock
// that connects it, where the flattened road asks under a hold of its own
// and again under the second. 0 connected, 1 refused, -1 not such a request.
// *single says whether the list then delivers to one receiver or none.
int addPlainPair(t_outlet *x, t_object *r, bool *single) {
    if (!isOutlet(x) || x->type || (x->flags & kOutletForwarding) || !r || !isLiveObject(r)) return -1;
    const bool toInlet = isInletOfLive(r);
    if (toInlet && (reinterpret_cast<t_inlet *>(r)->flags & kInletForwarding)) return -1;
    {
        EditLock lock;
        Connection *&head = editableConnections(x);
        if (!findConnection(head, r, false)) {
            if (isLiveObject(r)) linkConnection(x, head, r, toInlet);
            *single = !twoDelivered(head);
            return 0;
        }
    }
    objectWarn(r, "outlet_add: already in table");
    return 1;
}

// outlet_rm_connect, under the edit lock.
void disconnectPair(t_outlet *x, t_object *r) {
    clearCache(x);
    Connection *&head = editableConnections(x);
    Connection *c = findConnection(head, r, false);
    if (!c) {
        postBug("outlet_rm: wasn't in table");
        return;
    }
    if ((connectionFlags(c) & kConnToInlet) && isInlet(r)) inletNotify(reinterpret_cast<t_inlet *>(r), x, nullptr);
    connectionRemove(head, c);
}

// --- making outlets ---

void outletFree(t_outlet *x);

void *outletBangMethod(t_outlet *x) { return outlet_bang(x); }
void *outletIntMethod(t_outlet *x, t_atom_long n) { return outlet_int(x, n); }
void *outletFloatMethod(t_outlet *x, double f) { return outlet_float(x, f); }
void *outletListMethod(t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    return outlet_list(x, s, int16_t(argc), argv);
}
void *outletAnythingMethod(t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    return outlet_anything(x, s, int16_t(argc), argv);
}

t_class *makeOutletClass() {
    t_class *k = class_new("outlet", nullptr, reinterpret_cast<method>(outletFree), int32_t(sizeof(t_outlet)),
                           nullptr, 0);
    if (!k) return nullptr;
    k->header_only = 1;
    k->no_inlet = 1;
    class_addmethod(k, reinterpret_cast<method>(outletBangMethod), "bang", 0);
    class_addmethod(k, reinterpret_cast<method>(outletIntMethod), "int", ATOMTYPE_LONG, 0);
    class_addmethod(k, reinterpret_cast<method>(outletFloatMethod), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(k, reinterpret_cast<method>(outletListMethod), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(outletAnythingMethod), "anything", ATOMTYPE_GIMME, 0);
    // An older class: its header entry carries no 'obex' marker.
    std::memset(k->messages[0].m_type, 0, sizeof k->messages[0].m_type);
    class_register(gensym("nobox"), k);
    return k;
}

t_outlet *outletMake(void *owner, t_symbol *type) {
    auto *o = static_cast<t_outlet *>(object_alloc(outletClass()));
    if (!o) return nullptr;
    o->owner = static_cast<t_object *>(owner);
    o->type = type;
    return o;
}

// A new outlet linked into its owner's list (under the edit lock): at the
// head, at the tail, or after `after` (at the head when `after` is not one
// of the owner's).
enum class OutletPlace { Head, Tail, After };
t_outlet *outletLinked(void *owner, t_symbol *type, OutletPlace where, t_outlet *after) {
    auto *w = static_cast<t_object *>(owner);
    if (w && !canHoldOutlets(w)) {
        postBug("outlet_new: %s: object has no outlet list", object_classname(w)->s_name);
        return nullptr;
    }
    t_outlet *o = outletMake(owner, type);
    if (!o || !w) return o;
    EditLock lock;
    auto **link = reinterpret_cast<t_outlet **>(&w->o_outlet);
    if (where == OutletPlace::Tail) {
        while (*link) link = &(*link)->next;
    } else if (where == OutletPlace::After && after) {
        while (*link && *link != after) link = &(*link)->next;
        if (*link) link = &after->next;
        else link = reinterpret_cast<t_outlet **>(&w->o_outlet); // not the owner's: at the head
    }
    o->next = *link;
    *link = o;
    return o;
}

// Freeing an outlet: every connection goes with outlet_rm, then the outlet
// leaves its owner's list.
void outletFree(t_outlet *x) {
    for (;;) {
        t_object *r = nullptr;
        Connection *first = nullptr;
        {
            WalkSection walk;
            {
                EditLock lock;
                for (Connection *c = editableConnections(x); c; c = c->next)
                    if (!(connectionFlags(c) & kConnRemoved)) {
                        first = c;
                        r = c->receiver;
                        break;
                    }
            }
            if (!first) break;
            outlet_rm(x, r);
            // Bookkeeping that outlet_rm could not match (a receiver freed
            // meanwhile): the connection goes all the same, so this ends.
            EditLock lock;
            if (!(connectionFlags(first) & kConnRemoved)) connectionRemove(editableConnections(x), first);
        }
    }
    {
        EditLock lock;
        for (GrabSave *g = x->grab; g; g = g->outer) g->gone = true;
    }
    t_object *owner = x->owner;
    if (owner && isLiveObject(owner) && !classOf(owner)->header_only) {
        EditLock lock;
        auto **link = reinterpret_cast<t_outlet **>(&owner->o_outlet);
        while (*link && *link != x) link = &(*link)->next;
        if (*link) *link = x->next;
        else postBug("outlet: %s: didn't find it", object_classname(owner)->s_name);
    }
    reclaimRetiredIfMany();
}

// grab_deliver: the receiver's outlets send through the grabbing outlet and
// the ones after it while the message is delivered.
void grabDeliver(t_object *r, t_outlet *sending, t_outlet *grabbing, t_symbol *s, int16_t argc, t_atom *argv) {
    std::vector<std::unique_ptr<GrabSave>> saves;
    if (!classOf(r)->header_only && isOutlet(grabbing)) {
        EditLock lock;
        auto *ro = static_cast<t_outlet *>(r->o_outlet);
        t_outlet *go = grabbing;
        while (ro && go) {
            auto save = std::make_unique<GrabSave>(
                GrabSave{ro, ro->connections, ro->type, {ro->cache[0], ro->cache[1]}, ro->grab, false});
            ro->type = go->type;
            clearCache(ro);
            ro->grab = save.get();
            storeRelease(ro->connections, loadAcquire(go->connections));
            saves.push_back(std::move(save));
            ro = ro->next;
            go = go->next;
            if (go == sending) break;
        }
    }
    if (t_messlist *m = typedmess_resolve(r, s, 0)) typedmess_call(r, m, s, argc, argv);
    EditLock lock;
    for (auto it = saves.rbegin(); it != saves.rend(); ++it) {
        GrabSave *g = it->get();
        if (g->gone) continue;
        t_outlet *ro = g->outlet;
        storeRelease(ro->connections, g->connections);
        ro->type = g->type;
        ro->cache[0] = g->cache[0];
        ro->cache[1] = g->cache[1];
        ro->grab = g->outer;
    }
}

void notifyOne(t_outlet *x) {
    static t_symbol *const sUserconnect = gensym("userconnect");
    t_object *owner = x->owner;
    if (!owner || !isLiveObject(owner)) return;
    if (method f = zgetfn(owner, sUserconnect)) reinterpret_cast<void *(*)(t_object *, t_outlet *)>(f)(owner, x);
}

// outlet_notify_chain: the non-forwarding outlets behind a forwarding one.
void notifyChain(t_outlet *x, int depth) {
    if (depth > kMaxForwarding || !isInlet(x->forwardSource)) return;
    std::vector<t_outlet *> behind;
    {
        WalkSection walk;
        for (InletLink *l = loadAcquire(x->forwardSource->connected); l; l = loadAcquire(l->next))
            behind.push_back(l->outlet);
    }
    for (t_outlet *o : behind) {
        if (!isOutlet(o)) continue;
        if (o->flags & kOutletForwarding) notifyChain(o, depth + 1);
        else notifyOne(o);
    }
}

} // namespace

t_class *outletClass() {
    static t_class *c = [] {
        t_class *k = makeOutletClass();
        outletClassMade.store(k, std::memory_order_release);
        return k;
    }();
    return c;
}

bool isOutlet(const void *p) {
    t_class *k = outletClassMade.load(std::memory_order_acquire);
    return k && p && isLiveObject(p) && classOf(static_cast<const t_object *>(p)) == k;
}

Connection *&editableConnections(t_outlet *o) {
    GrabSave *g = o->grab;
    if (!g) return o->connections;
    while (g->outer) g = g->outer;
    return g->connections;
}

} // namespace tessel::kernel

using namespace tessel::kernel;

t_outlet *outlet_new_sym(void *owner, t_symbol *type) { return outletLinked(owner, type, OutletPlace::Head, nullptr); }

t_outlet *outlet_append(void *owner, t_symbol *, t_symbol *type) {
    return outletLinked(owner, type, OutletPlace::Tail, nullptr);
}

t_outlet *outlet_insert_after(void *owner, t_symbol *, t_symbol *type, t_outlet *after) {
    return outletLinked(owner, type, after ? OutletPlace::After : OutletPlace::Head, after);
}

t_outlet *outlet_nth(void *owner, t_atom_long n) {
    auto *w = static_cast<t_object *>(owner);
    if (n < 0 || !w || !isLiveObject(w)) return nullptr;
    return tessel::kernel::outletNthOfLive(w, n);
}

t_outlet *tessel::kernel::outletNthOfLive(t_object *w, t_atom_long n) {
    if (n < 0 || classOf(w)->header_only) return nullptr;
    auto *o = static_cast<t_outlet *>(w->o_outlet);
    for (; o && n > 0; --n) o = o->next;
    return o;
}

t_atom_long outlet_count(void *owner) {
    auto *w = static_cast<t_object *>(owner);
    if (!w || !canHoldOutlets(w)) return 0;
    t_atom_long n = 0;
    for (auto *o = static_cast<t_outlet *>(w->o_outlet); o; o = o->next) ++n;
    return n;
}

void outlet_delete(t_outlet *x) {
    if (!isOutlet(x)) return;
    t_object *owner = x->owner;
    void *patcher = nullptr, *box = nullptr;
    if (owner && isLiveObject(owner) && object_obex_lookup(owner, gensym("#P"), &patcher) == KERNEL_ERR_NONE &&
        object_obex_lookup(owner, gensym("#B"), &box) == KERNEL_ERR_NONE && patcher && box)
        if (auto freeLines = tessel::kernel::patcherServices().freeLinesConnectedTo)
            freeLines(static_cast<t_object *>(patcher), static_cast<t_object *>(box), x);
    if (isOutlet(x)) freeobject(reinterpret_cast<t_object *>(x));
}

t_atom_long outlet_add(t_outlet *x, void *receiver) {
    bool single = false;
    return tessel::kernel::outletAdd(x, receiver, &single);
}

t_atom_long tessel::kernel::outletAdd(t_outlet *x, void *receiver, bool *single) {
    auto *r = static_cast<t_object *>(receiver);
    *single = false;
    if (!x) return 1;
    if (int plain = addPlainPair(x, r, single); plain >= 0) return plain;
    {
        WalkSection walk;
        Pairs pairs;
        if (flatten(x, r, pairs, true, 0)) return 1;
        if (!r || !isLiveObject(r)) return 1;
        for (const Pair &p : pairs)
            if (canConnect(p.outlet, p.receiver, true)) return 1;
        EditLock lock;
        for (const Pair &p : pairs) connectPair(p.outlet, p.receiver);
        if ((x->flags & kOutletForwarding) && !findConnection(editableConnections(x), r, true))
            if (Connection *c = connectionNew(r, nullptr, kConnBookkeeping)) connectionLinkHead(editableConnections(x), c);
        if (isForwardingInlet(r)) inletLinkInsert(reinterpret_cast<t_inlet *>(r)->connected, x, nullptr);
    }
    return 0;
}

t_atom_long outlet_canadd(t_outlet *x, void *receiver) {
    auto *r = static_cast<t_object *>(receiver);
    if (!x) return 0;
    WalkSection walk;
    Pairs pairs;
    if (flatten(x, r, pairs, false, 0) || !r || !isLiveObject(r)) return 0;
    for (const Pair &p : pairs)
        if (canConnect(p.outlet, p.receiver, false)) return 0;
    return 1;
}

void outlet_rm(t_outlet *x, void *receiver) {
    auto *r = static_cast<t_object *>(receiver);
    if (!x) return;
    {
        WalkSection walk;
        Pairs pairs;
        if (flatten(x, r, pairs, true, 0)) return;
        EditLock lock;
        for (const Pair &p : pairs) disconnectPair(p.outlet, p.receiver);
        if (x->flags & kOutletForwarding)
            if (Connection *c = findConnection(editableConnections(x), r, true))
                connectionRemove(editableConnections(x), c);
        if (isForwardingInlet(r)) {
            auto *in = reinterpret_cast<t_inlet *>(r);
            for (InletLink *l = in->connected; l; l = l->next)
                if (l->outlet == x) {
                    inletLinkRemove(in->connected, l);
                    break;
                }
        }
    }
    // Outside the walk section, or the walk itself would hold back what it
    // just removed.
    reclaimRetiredIfMany();
}

t_atom_long outlet_connectsto(t_outlet *x, void *object) {
    if (!isOutlet(x) || !object) return 0;
    WalkSection walk;
    for (Connection *c = loadAcquire(x->connections); c; c = loadAcquire(c->next)) {
        uint32_t flags = connectionFlags(c);
        if (flags & kConnSkip) continue;
        if (c->receiver == object) return 1;
        if ((flags & kConnToInlet) && isInlet(c->receiver) &&
            reinterpret_cast<t_inlet *>(c->receiver)->owner == object)
            return 1;
    }
    return 0;
}

void outlet_notify(t_outlet *x) {
    if (!isOutlet(x)) return;
    if (x->flags & kOutletForwarding) notifyChain(x, 0);
    else notifyOne(x);
}

void *outlet_bang(t_outlet *x) {
    if (!x) return nullptr;
    return walkValue(
        x, ps_bang,
        [](Connection *c) { monitorBang(c); },
        [](Connection *c) { reinterpret_cast<BangFn>(c->fn)(c->receiver); },
        [](Connection *c) {
            if (method fn = cachedEntry(c->bangFn)) [[likely]]
                reinterpret_cast<BangFn>(fn)(c->receiver);
            else
                deliverLookedUp(c, ps_bang, Value::Bang, 0, 0.0);
        },
        [](TracedMessage &m) {
            t_atom a;
            a.a_type = ATOMTYPE_SYM;
            a.a_w.w_sym = ps_bang;
            describeValue(m, ps_bang, a);
        });
}

void *outlet_int(t_outlet *x, t_atom_long n) {
    if (!x) return nullptr;
    return walkValue(
        x, ps_int,
        [n](Connection *c) { monitorInt(c, n); },
        [n](Connection *c) { reinterpret_cast<IntFn>(c->fn)(c->receiver, n); },
        [n](Connection *c) {
            if (method fn = cachedEntry(c->intFn)) [[likely]]
                reinterpret_cast<IntFn>(fn)(c->receiver, n);
            else
                deliverLookedUp(c, ps_int, Value::Int, n, 0.0);
        },
        [n](TracedMessage &m) {
            t_atom a;
            a.a_type = ATOMTYPE_LONG;
            a.a_w.w_long = n;
            describeValue(m, ps_int, a);
        });
}

void *outlet_float(t_outlet *x, double f) {
    if (!x) return nullptr;
    return walkValue(
        x, ps_float,
        [f](Connection *c) { monitorFloat(c, f); },
        [f](Connection *c) { reinterpret_cast<FloatFn>(c->fn)(c->receiver, f); },
        [f](Connection *c) {
            if (method fn = cachedEntry(c->floatFn)) [[likely]]
                reinterpret_cast<FloatFn>(fn)(c->receiver, f);
            else
                deliverLookedUp(c, ps_float, Value::Float, 0, f);
        },
        [f](TracedMessage &m) {
            t_atom a;
            a.a_type = ATOMTYPE_FLOAT;
            a.a_w.w_float = f;
            describeValue(m, ps_float, a);
        });
}

void *outlet_list(t_outlet *x, t_symbol *, int16_t argc, t_atom *argv) {
    if (!x) return nullptr;
    if (argc < 0 || !argv) argc = 0;
    return walk(
        x, [argc, argv](Connection *c) { monitorNotify(c, ps_list, argc, argv); },
        [argc, argv](Connection *c) {
            // The receiver's own "list" when it has one, as stdlist would
            // find it; else stdlist spreads the atoms.
            method listFn = cachedEntry(c->listFn);
            if (argc > 0 && listFn) reinterpret_cast<ListFn>(listFn)(c->receiver, ps_list, argc, argv);
            else stdlist(c->receiver, ps_list, argc, argv);
        },
        [argc, argv](TracedMessage &m) { describeAtoms(m, ps_list, argc, argv); });
}

void *outlet_anything(t_outlet *x, t_symbol *s, int16_t argc, t_atom *argv) {
    if (!x || !s) return nullptr;
    if (argc < 0 || !argv) argc = 0;
    return walk(
        x, [s, argc, argv](Connection *c) { monitorNotify(c, s, argc, argv); },
        [s, argc, argv](Connection *c) {
            if (t_messlist *m = typedmess_resolve(c->receiver, s, 0)) typedmess_call(c->receiver, m, s, argc, argv);
        },
        [s, argc, argv](TracedMessage &m) { describeAtoms(m, s, argc, argv); });
}

void *outlet_selector_strict(t_outlet *x, t_symbol *s) {
    if (!x || !s) return nullptr;
    return walk(
        x, [s](Connection *c) { monitorNotify(c, s, 0, nullptr); },
        [s](Connection *c) {
            if (t_messlist *m = typedmess_resolve(c->receiver, s, 1)) typedmess_call(c->receiver, m, s, 0, nullptr);
        },
        [s](TracedMessage &m) { describeAtoms(m, s, 0, nullptr); });
}

void *outlet_msg(t_outlet *x, t_symbol *classname, t_symbol *s, int16_t argc, t_atom *argv) {
    if (!x || !s) return nullptr;
    if (argc < 0 || !argv) argc = 0;
    return walk(
        x, [](Connection *) {},
        [classname, s, argc, argv](Connection *c) {
            if (!(connectionFlags(c) & kConnToInlet) || !isInlet(c->receiver)) return;
            t_object *owner = reinterpret_cast<t_inlet *>(c->receiver)->owner;
            if (owner && isLiveObject(owner) && object_classname(owner) == classname)
                object_method_imp(owner, s, reinterpret_cast<void *>(intptr_t(argc)), argv, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
        },
        [s, argc, argv](TracedMessage &m) { describeAtoms(m, s, argc, argv); });
}

void *outlet_grabsend(t_outlet *x, t_outlet *grabbing, t_symbol *s, int16_t argc, t_atom *argv) {
    if (!x || !s) return nullptr;
    if (argc < 0 || !argv) argc = 0;
    return walk(
        x, [s, argc, argv](Connection *c) { monitorNotify(c, s, argc, argv); },
        [x, grabbing, s, argc, argv](Connection *c) {
            // A grab delivers to the object itself, which is its leftmost
            // inlet: a cord to any further inlet is refused.
            t_object *r = c->receiver;
            if ((connectionFlags(c) & kConnToInlet) || !r || !isLiveObject(r)) {
                objectError(nullptr, "grab: can only connect to leftmost inlet");
                return;
            }
            grabDeliver(r, x, grabbing, s, argc, argv);
        },
        [s, argc, argv](TracedMessage &m) { describeAtoms(m, s, argc, argv); });
}

void *object_grabsend(t_object *target, t_outlet *stop, t_outlet *grabbing, t_symbol *s, int16_t argc,
                      t_atom *argv) {
    if (!target || !s || !isLiveObject(target)) return nullptr;
    if (argc < 0 || !argv) argc = 0;
    grabDeliver(target, stop, grabbing, s, argc, argv);
    return reinterpret_cast<void *>(1);
}

void *outlet_grabsend_each(t_outlet *x, t_outlet *grabbing, t_symbol *s, int16_t argc, t_atom *argv) {
    if (!x || !s) return nullptr;
    if (argc < 0 || !argv) argc = 0;
    return walk(
        x, [](Connection *) {},
        [grabbing, s, argc, argv](Connection *c) {
            if (isOutlet(c->receiver))
                outlet_grabsend(reinterpret_cast<t_outlet *>(c->receiver), grabbing, s, argc, argv);
        },
        [s, argc, argv](TracedMessage &m) { describeAtoms(m, s, argc, argv); });
}

void outlet_addmonitor(t_outlet *x, t_object *monitor, void *receiver, t_symbol *key, int32_t flags) {
    if (!isOutlet(x) || !key) return;
    WalkSection walk;
    Connection *c = findConnection(x->connections, static_cast<t_object *>(receiver), false);
    if (!c) return;
    // The monitor belongs to the watchpoint layer: kept, never freed, by
    // the connection's extension.
    object_obex_storeflags(&c->ob, key, monitor, COLLFLAG_REF);
    std::atomic_ref<uint32_t> word(c->flags);
    uint32_t old = word.load(std::memory_order_relaxed);
    while (!word.compare_exchange_weak(old, (old & ~kConnPublicFlags) | (uint32_t(flags) & kConnPublicFlags),
                                       std::memory_order_relaxed)) {
    }
}

void outlet_removemonitor(t_outlet *x, void *receiver, t_symbol *key, int32_t flags) {
    if (!isOutlet(x)) return;
    WalkSection walk;
    Connection *c = findConnection(x->connections, static_cast<t_object *>(receiver), false);
    if (!c) return;
    std::atomic_ref<uint32_t>(c->flags).fetch_and(~(uint32_t(flags) & kConnPublicFlags), std::memory_order_relaxed);
    if (key) object_obex_chuck(&c->ob, key);
}
