// Inside view of outlets: the outlet record (a header-only object of the
// older class "outlet"), and what inlets, the send guard and the grab need
// of it.
#pragma once

#include "kernel/connection.h"
#include "tessel/kernel/outlet.h"

namespace tessel::kernel {
struct GrabSave;
}

struct _outlet {
    t_messlist *o_messlist;
    uint64_t o_magic;
    tessel::kernel::Connection *connections; // newest first; read by senders without a lock
    t_object *owner;
    t_symbol *type; // the only message this outlet sends, or null
    t_inlet *forwardSource;
    t_outlet *next; // the owner's next outlet
    uint8_t flags;
    int16_t offset; // where the outlet stands in its owner's box, from the left edge
    void *cache[2]; // cleared whenever a connection is added or removed
    // While a grab lends this outlet another outlet's connections: the
    // saved own list (edits go there meanwhile). Changed under the edit lock.
    tessel::kernel::GrabSave *grab;
};

namespace tessel::kernel {

enum : uint8_t { kOutletForwarding = 0x1 };

// The outlet class (made on first use) and whether a pointer is a live
// outlet.
t_class *outletClass();
bool isOutlet(const void *p);

// The list an edit of the outlet changes: its own, or the one saved away
// while a grab lends it another outlet's list. Under the edit lock.
Connection *&editableConnections(t_outlet *o);

// outlet_add, telling as well whether the outlet's list delivered to one
// receiver or none as the hold of the edit lock that connected it left it:
// such an outlet has no order for outletSortConnections to change. False
// for a request that did not go the plain road (typed, forwarding).
t_atom_long outletAdd(t_outlet *x, void *receiver, bool *single);

// outlet_nth of an owner the caller has just found live.
t_outlet *outletNthOfLive(t_object *owner, t_atom_long n);

} // namespace tessel::kernel
