// Connections: records of the class "dll" made when an outlet is connected,
// with the receiver's functions found once so that a send does no lookup;
// the link lists of inlets; and the deferred freeing of removed records.
//
// Lists are changed only under the edit lock and are read by senders with
// no lock at all. A removed record is unlinked at once (new walks cannot
// reach it) and marked removed (a walk standing on it skips it and steps on
// through its unchanged `next`), but its memory is freed only after every
// walk that might hold it has ended, whatever thread removed it.
//
// Readers pay a compiler barrier only: the freeing side issues the process-
// wide barrier (platform/process_barrier.h, membarrier on Linux) before it
// reads the announcements, in batches of 64 removals.
#include "kernel/connection.h"

#include <algorithm>
#include <vector>

#include "kernel/memory.h"
#include "kernel/static_symbols.h"
#include "kernel/thread_state.h"
#include "platform/assertion.h"
#include "kernel/send_guard.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::kernel {

namespace {

// A removed connection is unlinked when it is retired; the class's free
// function has nothing left to do.
void connectionFree(Connection *) {}

t_class *connectionClass() {
    static t_class *c = [] {
        t_class *k = class_new("dll", nullptr, reinterpret_cast<method>(connectionFree), int32_t(sizeof(Connection)),
                               nullptr, 0);
        return k;
    }();
    return c;
}

// The receiver's own entry for a selector, exactly that selector.
method exactEntry(t_object *r, t_symbol *s) {
    t_messlist *m = object_mess(r, s);
    return m && m->m_sym == s && m->m_fun ? m->m_fun : nullptr;
}

// The receiver's own entries for bang, int and float, as exactEntry finds
// each: a short message list is walked once for the three (every connection
// made asks), a hashed one is asked three times.
void exactEntries(t_object *r, method &bangFn, method &intFn, method &floatFn) {
    t_class *c = tessel::object::isLiveObject(r) ? tessel::object::classOf(r) : nullptr;
    t_symbol *const selectors[3] = {ps_bang, ps_int, ps_float};
    t_messlist *found[3];
    if (!c || (c->flags & CLASS_FLAG_OBJECT_METHODS) || !tessel::object::classMesslistLookupEach(c, selectors, 3, found)) {
        bangFn = exactEntry(r, ps_bang);
        intFn = exactEntry(r, ps_int);
        floatFn = exactEntry(r, ps_float);
        return;
    }
    bangFn = found[0] ? found[0]->m_fun : nullptr;
    intFn = found[1] ? found[1]->m_fun : nullptr;
    floatFn = found[2] ? found[2]->m_fun : nullptr;
}

struct Retired {
    void *p;
    void (*freeFn)(void *);
    uint64_t epoch; // the walk epoch when it was removed
};

std::mutex retiredLock;
std::vector<Retired> retired;
std::atomic<size_t> retiredSize{0};

// Enough removed records to be worth one process barrier.
constexpr size_t kReclaimBatch = 64;

// Connections that carry cached entries, so that a receiver class that
// starts keeping per-object methods can have them dropped.
// Linked through the connections themselves: a load makes one for every
// cord, and a set's node and hashing cost more than the connection.
std::mutex cachingLock;
Connection *cachingHead = nullptr;

void cachingAdd(Connection *c) {
    c->cachePrev = nullptr;
    c->cacheNext = cachingHead;
    if (cachingHead) cachingHead->cachePrev = c;
    cachingHead = c;
    c->inCache = true;
}

void cachingRemove(Connection *c) {
    if (!c->inCache) return;
    if (c->cachePrev) c->cachePrev->cacheNext = c->cacheNext;
    else cachingHead = c->cacheNext;
    if (c->cacheNext) c->cacheNext->cachePrev = c->cachePrev;
    c->cachePrev = c->cacheNext = nullptr;
    c->inCache = false;
}

void freeConnection(void *p) {
    auto *c = static_cast<Connection *>(p);
    {
        std::lock_guard<std::mutex> g(cachingLock);
        cachingRemove(c);
    }
    if (tessel::object::isLiveObject(c)) freeobject(&c->ob);
}

void freeLink(void *p) { sysmem_freeptr(p); }

} // namespace

Connection *connectionNew(t_object *receiver, t_symbol *type, uint32_t kernelFlags) {
    t_class *k = connectionClass();
    auto *c = k ? static_cast<Connection *>(object_alloc(k)) : nullptr;
    if (!c) return nullptr;
    c->receiver = receiver;
    c->flags = kernelFlags;
    if (kernelFlags & kConnBookkeeping) return c; // no cached method
    if (type) c->fn = egetfn(receiver, type);
    // Receivers with per-object methods may change them at any time: they
    // are looked up on each send instead.
    if (!(tessel::object::classOf(receiver)->flags & CLASS_FLAG_OBJECT_METHODS)) {
        exactEntries(receiver, c->bangFn, c->intFn, c->floatFn);
        c->listFn = getfn_lookup(receiver, ps_list);
        std::lock_guard<std::mutex> g(cachingLock);
        cachingAdd(c);
        // The class may have begun to keep per-object methods meanwhile.
        if (std::atomic_ref<uint32_t>(tessel::object::classOf(receiver)->flags).load(std::memory_order_acquire) &
            CLASS_FLAG_OBJECT_METHODS)
            c->bangFn = c->intFn = c->floatFn = c->listFn = nullptr;
    }
    return c;
}

void connectionsForgetEntriesOf(t_class *k) {
    if (!k) return;
    std::lock_guard<std::mutex> g(cachingLock);
    for (Connection *c = cachingHead; c; c = c->cacheNext) {
        t_object *r = c->receiver;
        if (!tessel::object::isLiveObject(r) || tessel::object::classOf(r) != k) continue;
        // Senders read these without a lock: a null entry sends them to
        // the lookup of each send, which finds the object's own methods.
        std::atomic_ref<method>(c->bangFn).store(nullptr, std::memory_order_relaxed);
        std::atomic_ref<method>(c->intFn).store(nullptr, std::memory_order_relaxed);
        std::atomic_ref<method>(c->floatFn).store(nullptr, std::memory_order_relaxed);
        std::atomic_ref<method>(c->listFn).store(nullptr, std::memory_order_relaxed);
    }
}

void connectionLinkHead(Connection *&head, Connection *c) {
    TESSEL_ASSERT(globalLock().heldByCurrentThread());
    Connection *first = head;
    c->prev = nullptr;
    c->next = first;
    if (first) first->prev = c;
    // Release: the record's fields are written before a sender can see it.
    storeRelease(head, c);
}

void connectionRemove(Connection *&head, Connection *c) {
    TESSEL_ASSERT(globalLock().heldByCurrentThread());
    Connection *next = c->next;
    if (c->prev) storeRelease(c->prev->next, next);
    else if (head == c) storeRelease(head, next);
    if (next) next->prev = c->prev;
    std::atomic_ref<uint32_t>(c->flags).fetch_or(kConnRemoved, std::memory_order_relaxed);
    retireLater(c, freeConnection);
}

void connectionRetire(Connection *c) {
    TESSEL_ASSERT(globalLock().heldByCurrentThread());
    retireLater(c, freeConnection);
}

bool inletLinkInsert(InletLink *&head, t_outlet *outlet, Connection *c) {
    TESSEL_ASSERT(globalLock().heldByCurrentThread());
    auto *node = reinterpret_cast<InletLink *>(sysmem_newptrclear(sizeof(InletLink)));
    if (!node) return false;
    node->outlet = outlet;
    node->connection = c;
    node->next = head;
    storeRelease(head, node);
    return true;
}

void inletLinkRemove(InletLink *&head, InletLink *node) {
    TESSEL_ASSERT(globalLock().heldByCurrentThread());
    InletLink **link = &head;
    while (*link && *link != node) link = &(*link)->next;
    if (!*link) return;
    storeRelease(*link, node->next);
    retireLater(node, freeLink);
}

void retireLater(void *p, void (*freeFn)(void *)) {
    // The epoch advances after the record was unlinked: a walk that reads
    // the new value (with acquire) also sees the unlink, so it cannot hold
    // the record; only walks announced with an epoch up to this one can.
    uint64_t epoch = detail::walkEpochCounter.fetch_add(1, std::memory_order_acq_rel);
    std::lock_guard<std::mutex> g(retiredLock);
    retired.push_back(Retired{p, freeFn, epoch});
    retiredSize.store(retired.size(), std::memory_order_relaxed);
}

size_t reclaimRetired() {
    // Take the records first: each was unlinked before this point, so after
    // the barrier every walk that may still hold one has its announcement
    // visible (see walkBegin).
    std::vector<Retired> batch;
    {
        std::lock_guard<std::mutex> g(retiredLock);
        batch.swap(retired);
        retiredSize.store(0, std::memory_order_relaxed);
    }
    if (batch.empty()) return 0;
    platform::processBarrier();
    uint64_t oldest = oldestWalkEpoch();
    auto keep = std::partition(batch.begin(), batch.end(), [oldest](const Retired &r) { return r.epoch >= oldest; });
    if (keep != batch.begin()) {
        std::lock_guard<std::mutex> g(retiredLock);
        retired.insert(retired.end(), batch.begin(), keep);
        retiredSize.store(retired.size(), std::memory_order_relaxed);
    }
    size_t freed = size_t(batch.end() - keep);
    // Outside every lock: freeing a connection is an object's teardown.
    for (auto it = keep; it != batch.end(); ++it) it->freeFn(it->p);
    return freed;
}

void reclaimRetiredIfMany() {
    if (retiredSize.load(std::memory_order_relaxed) >= kReclaimBatch) reclaimRetired();
}

size_t retiredCount() { return retiredSize.load(std::memory_order_relaxed); }

} // namespace tessel::kernel
