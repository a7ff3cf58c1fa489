// The send guard: every outlet send counts its depth in the sending
// thread's send state and compares the stack position with the thread's
// limit. A send that would start below the limit raises an overflow: sends
// on that thread stop, and once the chain has unwound the top patcher of
// the object that overflowed is disabled (all its outlets silent) until the
// user dismisses the error entry it shows. The send state also announces
// the thread's list walks for the deferred freeing of connections.
//
// The limit (stack_base_limit) lies 64 KB above the stack's base, but never
// more than 8 MB below its top, since under an unlimited stack size the main
// thread's reported base lies far below any real stack. The error is shown
// through an outlet_error_listener and the patcher's obtrusive error;
// dismissing it frees the listener and enables the patcher. While no overflow
// is outstanding the guard costs one global read per send and per delivery.
// Send states are freed when their thread ends (the scheduler-thread end
// hook, and a thread-local destructor for every other thread).
#include "kernel/send_guard.h"

#include <mutex>

#include "kernel/connection.h"
#include "kernel/inlet.h"
#include "kernel/memory.h"
#include "kernel/outlet.h"
#include "kernel/patcher_services.h"
#include "kernel/thread_state.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/obex.h"
#include "object/object_services.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

namespace tessel::kernel {

namespace detail {
constinit SendState noSendState{};
constinit TESSEL_HOT_THREAD_LOCAL SendState *currentSendState = &noSendState;
// 0 means "not walking" in a send state, so epochs start at 1.
std::atomic<uint64_t> walkEpochCounter{1};
std::atomic<int32_t> overflowCount{0};
} // namespace detail

namespace {

constexpr const char *kOverflowText = "stack overflow -- outlets are disabled until this message is cleared";

// Every send state, for the deferred freeing's scan of announced walks.
std::mutex registryLock;
SendState *registryHead = nullptr;

std::atomic<t_object *> lastOwner{nullptr};

// Frees the thread's send state when any thread ends, including threads the
// kernel did not start. Touched only when a state is made, so the hot
// thread-local pointer stays a plain one.
struct StateReleaser {
    bool armed = false;
    ~StateReleaser() {
        if (armed) releaseSendState();
    }
};
thread_local StateReleaser releaser;

// Bound on the steps of the top-patcher search: objects outside patchers
// that feed each other would otherwise send it round for ever.
constexpr int kTopPatcherSteps = 64;

// The patcher model's byte, as its services give it: without them there is
// no patcher, so none is disabled.
bool setPatcherOutletsDisabled(t_object *patcher, bool on) {
    auto set = tessel::kernel::patcherServices().setOutletsDisabled;
    return set && set(patcher, on);
}

bool patcherOutletsDisabled(t_object *patcher) {
    auto get = tessel::kernel::patcherServices().outletsDisabled;
    return get && get(patcher);
}

t_object *topPatcherOfObject(t_object *x) {
    auto top = tessel::kernel::patcherServices().topPatcherOfObject;
    return top ? top(x) : nullptr;
}

// --- the error listener: one per disabled top patcher ---

struct ErrorListener {
    t_object ob;
    t_object *patcher;
    t_object *owner;
};

void listenerFree(ErrorListener *x) {
    if (x->patcher && setPatcherOutletsDisabled(x->patcher, false))
        detail::overflowCount.fetch_sub(1, std::memory_order_acq_rel);
    x->patcher = nullptr;
}

void listenerDismissed(ErrorListener *x, t_atom_long) { freeobject(&x->ob); }

t_class *listenerClass() {
    static t_class *c = [] {
        t_class *k = class_new("outlet_error_listener", nullptr, reinterpret_cast<method>(listenerFree),
                               int32_t(sizeof(ErrorListener)), nullptr, 0);
        if (!k) return k;
        class_addmethod(k, reinterpret_cast<method>(listenerDismissed), "errordismissed", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// On the main thread: the top patcher shows the error entry, naming the
// object that overflowed and the listener as the entry's owner.
void listenerShow(t_object *listener, t_symbol *) {
    auto *x = reinterpret_cast<ErrorListener *>(listener);
    t_object *reporter = tessel::object::isLiveObject(x->owner) ? x->owner : nullptr;
    if (auto show = tessel::kernel::patcherServices().postOwnedObtrusiveError)
        show(x->patcher, reporter, kOverflowText, &x->ob);
}

void listenerNew(t_object *owner, t_object *patcher) {
    t_class *k = listenerClass();
    auto *x = k ? static_cast<ErrorListener *>(object_alloc(k)) : nullptr;
    if (!x) {
        // Without a listener nothing could ever enable the patcher again.
        if (setPatcherOutletsDisabled(patcher, false))
            detail::overflowCount.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    x->owner = owner;
    x->patcher = patcher;
    auto defer = tessel::object::objectServices().deferToMainThread;
    if (!systhread_ismainthread() && defer) {
        tessel::object::obexMarkFlags(&x->ob, OBEX_FLAG_DEFERRED_CALLS);
        defer(&x->ob, listenerShow, nullptr);
    } else {
        listenerShow(&x->ob, nullptr);
    }
}

// outlet_overflow_report: disables the top patcher once and makes its
// listener; an overflow outside any patcher disables nothing.
void overflowReport(t_object *owner) {
    t_object *top = topPatcherOf(owner);
    if (!top || !setPatcherOutletsDisabled(top, true)) return;
    detail::overflowCount.fetch_add(1, std::memory_order_acq_rel);
    listenerNew(owner, top);
}

t_object *ownerOfReceiver(Connection *c) {
    t_object *r = c->receiver;
    if ((connectionFlags(c) & kConnToInlet) || isInlet(r)) return reinterpret_cast<t_inlet *>(r)->owner;
    if (isOutlet(r)) return reinterpret_cast<t_outlet *>(r)->owner;
    return r;
}

} // namespace

namespace detail {

SendState *makeSendState() {
    auto *st = reinterpret_cast<SendState *>(sysmem_newptrclear(sizeof(SendState)));
    if (!st) return nullptr;
    if (tessel::kernel::allocationsWatched()) [[unlikely]]
        tessel::kernel::noteLastingBlock(st); // kept for the thread's life
    st->stackLimit = static_cast<char *>(stack_base_limit());
    {
        std::lock_guard<std::mutex> g(registryLock);
        st->registryNext = registryHead;
        if (registryHead) registryHead->registryPrev = st;
        registryHead = st;
    }
    releaser.armed = true;
    currentSendState = st;
    return st;
}

bool sendBlockedSlow(SendState *st, t_object *owner) {
    if (st->overflowFlag) return true;
    t_object *top = topPatcherOf(owner);
    return top && patcherOutletsDisabled(top);
}

void raiseOverflow(SendState *st, t_object *owner) {
    st->overflowFlag = 1;
    st->overflowOwner = owner;
    lastOwner.store(owner, std::memory_order_relaxed);
    overflowCount.fetch_add(1, std::memory_order_acq_rel);
}

void finishOverflow(SendState *st) {
    // The flag stays set during the report, so nothing the report does sends.
    overflowReport(st->overflowOwner);
    st->overflowOwner = nullptr;
    st->overflowFlag = 0;
    overflowCount.fetch_sub(1, std::memory_order_acq_rel);
}

} // namespace detail

uint64_t oldestWalkEpoch() {
    uint64_t oldest = UINT64_MAX;
    std::lock_guard<std::mutex> g(registryLock);
    for (SendState *st = registryHead; st; st = st->registryNext) {
        // Acquire: pairs with the release that ends a walk.
        uint64_t e = std::atomic_ref<uint64_t>(st->walkEpoch).load(std::memory_order_acquire);
        if (e && e < oldest) oldest = e;
    }
    return oldest;
}

void releaseSendState() {
    SendState *st = detail::currentSendState;
    if (st == &detail::noSendState) return;
    detail::currentSendState = &detail::noSendState;
    {
        std::lock_guard<std::mutex> g(registryLock);
        if (st->registryPrev) st->registryPrev->registryNext = st->registryNext;
        else registryHead = st->registryNext;
        if (st->registryNext) st->registryNext->registryPrev = st->registryPrev;
    }
    sysmem_freeptr(st);
}

void sendGuardInit() {
    platform::processBarrierInit();
    setSchedulerThreadEndHook(releaseSendState);
}

t_object *topPatcherOf(t_object *x) {
    static t_symbol *const sP = gensym("#P");
    static t_symbol *const sJpatcher = gensym("jpatcher");
    WalkSection walk;
    for (int step = 0; x && step < kTopPatcherSteps; ++step) {
        if (!tessel::object::isLiveObject(x)) return nullptr;
        void *p = nullptr;
        if (object_obex_lookup(x, sP, &p) == KERNEL_ERR_NONE && p && tessel::object::isLiveObject(p))
            return topPatcherOfObject(static_cast<t_object *>(p));
        if (object_classname(x) == sJpatcher) return topPatcherOfObject(x);
        if (tessel::object::classOf(x)->header_only) return nullptr;
        auto *o = static_cast<t_outlet *>(x->o_outlet);
        if (!o || !isOutlet(o)) return nullptr;
        Connection *c = loadAcquire(o->connections);
        while (c && (connectionFlags(c) & kConnSkip)) c = loadAcquire(c->next);
        if (!c) return nullptr;
        x = ownerOfReceiver(c);
    }
    return nullptr;
}

t_object *lastOverflowOwner() { return lastOwner.load(std::memory_order_relaxed); }
int32_t overflowCount() { return detail::overflowCount.load(std::memory_order_relaxed); }

size_t sendStateCount() {
    std::lock_guard<std::mutex> g(registryLock);
    size_t n = 0;
    for (SendState *st = registryHead; st; st = st->registryNext) ++n;
    return n;
}

} // namespace tessel::kernel
