// Reordering an outlet's connections. A sender walks the list with no lock,
// so nodes are never moved within it: the sorted list is built from fresh
// records and published with one release store of the head; the old records
// stay readable, in their old order, until every walk that may hold them has
// ended (the deferred free of kernel/connection.cpp).
#include "kernel/outlet_order.h"

#include <algorithm>
#include <cstddef>
#include <memory_resource>

#include "kernel/connection.h"
#include "kernel/inlet.h"
#include "kernel/outlet.h"
#include "kernel/send_guard.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/obex.h"

namespace tessel::kernel {

namespace {

// A sort's working lists live in this much of its own stack, so sorting an
// outlet of up to a few dozen cords asks the allocator for nothing.
constexpr size_t kSortArenaBytes = 2048;

using ReceiverList = std::pmr::vector<t_object *>;
using NodeList = std::pmr::vector<Connection *>;

NodeList nodesOf(Connection *head, std::pmr::memory_resource *arena) {
    NodeList nodes(arena);
    for (Connection *c = head; c; c = c->next)
        if (connectionDelivers(c)) nodes.push_back(c);
    return nodes;
}

// Insertion: each receiver, in the list's order, before the first placed
// one that `before` puts after it, else at the end.
void insertionSort(const ReceiverList &current, ReceiverList &sorted, ReceiverOrder before, void *context) {
    for (t_object *r : current) {
        auto at = std::find_if(sorted.begin(), sorted.end(), [&](t_object *placed) { return before(r, placed, context); });
        sorted.insert(at, r);
    }
}

// The new record for an old one: the same receiver and flags, its cached
// functions found again, and the values of its extension (its watchpoint
// monitors) moved over. Under the edit lock.
Connection *successor(t_outlet *x, Connection *old) {
    uint32_t flags = connectionFlags(old);
    Connection *c = connectionNew(old->receiver, x->type, flags & ~(kConnPublicFlags | kConnRemoved));
    if (!c) return nullptr;
    c->flags = flags & ~kConnRemoved;
    auto *table = reinterpret_cast<t_hashtab *>(object_obex_get(&old->ob));
    if (!table) return c;
    int32_t count = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(table, &count, &keys) != KERNEL_ERR_NONE) return c;
    for (int32_t i = 0; i < count; ++i) {
        t_object *value = nullptr;
        int32_t valueFlags = 0;
        if (hashtab_lookupflags(table, keys[i], &value, &valueFlags) != KERNEL_ERR_NONE) continue;
        object_obex_storeflags(&c->ob, keys[i], value, valueFlags);
        hashtab_chuckkey(table, keys[i]);
    }
    sysmem_freeptr(keys);
    return c;
}

} // namespace

std::vector<t_object *> outletReceivers(t_outlet *x) {
    std::vector<t_object *> receivers;
    if (!isOutlet(x)) return receivers;
    WalkSection walk;
    for (Connection *c = loadAcquire(x->connections); c; c = loadAcquire(c->next))
        if (connectionDelivers(c)) receivers.push_back(c->receiver);
    return receivers;
}

bool outletHasSeveralReceivers(t_outlet *x) {
    if (!isOutlet(x)) return false;
    WalkSection walk;
    return twoDelivered(loadAcquire(x->connections));
}

void outletSortConnections(t_outlet *x, ReceiverOrder before, void *context) {
    if (!isOutlet(x) || !before || (x->flags & kOutletForwarding)) return;
    std::byte space[kSortArenaBytes];
    std::pmr::monotonic_buffer_resource arena(space, sizeof space);
    ReceiverList current(&arena);
    {
        WalkSection walk;
        EditLock lock;
        Connection *head = editableConnections(x);
        // One receiver or none has no order to change: nothing is gathered
        // (a patcher load sorts every new cord's outlet, most with one cord).
        if (!twoDelivered(head)) return;
        for (Connection *c = head; c; c = c->next)
            if (connectionDelivers(c)) current.push_back(c->receiver);
    }
    if (current.size() < 2) return;
    ReceiverList sorted(&arena);
    sorted.reserve(current.size());
    insertionSort(current, sorted, before, context);
    if (sorted == current) return;

    WalkSection walk;
    EditLock lock;
    Connection *&head = editableConnections(x);
    NodeList old = nodesOf(head, &arena);
    if (old.size() != current.size()) return;
    for (size_t i = 0; i < old.size(); ++i)
        if (old[i]->receiver != current[i]) return;
    // Records that are not delivered (bookkeeping) never stand in a sorted
    // outlet's list; removed ones are already out of it.
    for (Connection *c = head; c; c = c->next)
        if (!connectionDelivers(c)) return;

    NodeList fresh(&arena);
    fresh.reserve(sorted.size());
    for (t_object *r : sorted) {
        auto it = std::find_if(old.begin(), old.end(), [r](Connection *c) { return c->receiver == r; });
        Connection *c = successor(x, *it);
        if (!c) {
            for (Connection *f : fresh) connectionRetire(f);
            return;
        }
        fresh.push_back(c);
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        fresh[i]->prev = i ? fresh[i - 1] : nullptr;
        fresh[i]->next = i + 1 < fresh.size() ? fresh[i + 1] : nullptr;
    }
    storeRelease(head, fresh.front());
    x->cache[0] = x->cache[1] = nullptr;
    for (Connection *c : fresh) {
        if (!(connectionFlags(c) & kConnToInlet) || !isInlet(c->receiver)) continue;
        auto *in = reinterpret_cast<t_inlet *>(c->receiver);
        for (InletLink *l = in->connected; l; l = l->next)
            if (l->outlet == x) l->connection = c;
    }
    for (Connection *c : old) connectionRetire(c);
}

} // namespace tessel::kernel
