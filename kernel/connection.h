// Inside view of connections: the record of one patch-cord end in an
// outlet's list, the nodes by which an inlet knows the outlets connected to
// it, the lock that serialises every change to those lists, and the
// deferred freeing that keeps removed records readable for senders that may
// still hold them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "kernel/thread_state.h"
#include "tessel/kernel/types.h"

namespace tessel::kernel {

// An object of the class "dll". The receiver is an object (its leftmost
// inlet), an inlet object or an outlet. Senders read `next`, `flags` and the
// cached functions without a lock; only the edit lock's holder writes the
// links.
struct Connection {
    t_object ob; // obex through a container inlet, made for a monitor only
    Connection *next;
    uint32_t flags; // bit 0 monitored, bit 1 break; the kernel's bits above
    uint32_t unused;
    t_object *receiver;
    method fn; // the receiver's function for the outlet's type (typed outlets)
    // The receiver's own entries for the selectors a send may carry besides
    // the outlet's type, found when the connection is made; null when the
    // receiver has none (or keeps per-object methods, looked up each time).
    method bangFn, intFn, floatFn, listFn;
    Connection *prev;
    // The list of connections that carry cached entries (connection.cpp),
    // under its lock; inCache says whether this one is in it.
    Connection *cachePrev, *cacheNext;
    bool inCache;
};

// Connection flags. The low half belongs to the watchpoint layer.
enum : uint32_t {
    kConnMonitored = 0x1,
    kConnBreak = 0x2,
    kConnPublicFlags = 0xFFFF,
    kConnToInlet = 0x10000000,     // the receiver is an inlet object
    kConnBookkeeping = 0x20000000, // a forwarding outlet's record of a receiver; never delivered to
    kConnRemoved = 0x40000000,     // unlinked; waits for its deferred free
    // One test on the send path sends a connection to the slow path.
    kConnSlowPath = kConnMonitored | kConnBookkeeping | kConnRemoved,
    kConnSkip = kConnBookkeeping | kConnRemoved,
};

// One outlet connected to an inlet, with its connection (null for the node a
// forwarding inlet keeps for a flattened connection).
struct InletLink {
    InletLink *next;
    t_outlet *outlet;
    Connection *connection;
};

template <class T> inline T loadAcquire(T &field) { return std::atomic_ref<T>(field).load(std::memory_order_acquire); }
template <class T> inline void storeRelease(T &field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}
inline uint32_t connectionFlags(Connection *c) {
    return std::atomic_ref<uint32_t>(c->flags).load(std::memory_order_relaxed);
}
// Whether a sender delivers to the connection's receiver.
inline bool connectionDelivers(Connection *c) { return !(connectionFlags(c) & kConnSkip); }
// Whether the list from head delivers to two receivers or more; it stops at
// the second. Its loads are the lock-free walk's, which serve under the
// edit lock as well.
inline bool twoDelivered(Connection *head) {
    int found = 0;
    for (Connection *c = head; c && found < 2; c = loadAcquire(c->next))
        if (connectionDelivers(c)) ++found;
    return found >= 2;
}

// The lock of every change to connection lists and inlet link lists: the
// global lock, which is also the global scheduler's poll lock. Senders never
// take it. Nothing calls out to an object's method while holding it.
class EditLock {
public:
    EditLock() : g_(globalLock()) {}

private:
    std::lock_guard<platform::RecursiveMutex> g_;
};

// A new, unlinked connection to the receiver for an outlet of the given type
// (null: untyped), with its cached functions. Null when allocation fails.
Connection *connectionNew(t_object *receiver, t_symbol *type, uint32_t kernelFlags);

// A receiver class has just begun to keep per-object methods: the entries
// cached in connections to its objects are dropped, so that sends look the
// selector up each time (and find the objects' own methods).
void connectionsForgetEntriesOf(t_class *k);

// Under the edit lock. Links at the head of the list.
void connectionLinkHead(Connection *&head, Connection *c);
// Under the edit lock. Unlinks from the list, marks the connection removed
// and hands it to the deferred free. Its own `next` is left as it was, so a
// sender standing on it walks on to the rest of the list.
void connectionRemove(Connection *&head, Connection *c);

// Under the edit lock. Hands an unlinked connection to the deferred free
// without marking it removed: used when a whole list is replaced, so a
// sender still walking the old chain finishes it in its old order.
void connectionRetire(Connection *c);

// Under the edit lock. Inlet link lists: insert at the head; unlink (the node
// goes to the deferred free). Readers walk them like connection lists.
bool inletLinkInsert(InletLink *&head, t_outlet *outlet, Connection *c);
void inletLinkRemove(InletLink *&head, InletLink *node);

// Deferred freeing. A removed record is freed only once every thread that
// was walking a list when it was removed has finished that walk (threads
// announce their walks in their send state). Freeing calls out (a
// connection is an object), so it runs outside every kernel lock.
void retireLater(void *p, void (*freeFn)(void *));
// Frees what may be freed now; runs by itself once enough records wait.
// Returns the number freed.
size_t reclaimRetired();
void reclaimRetiredIfMany();
// The number of records waiting for their free.
size_t retiredCount();

} // namespace tessel::kernel
