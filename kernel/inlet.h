// Inside view of inlets: the inlet record (a header-only object of the older
// class "inlet", laid out like InletHead so that it can carry its owner's
// obex), and the bookkeeping of the outlets connected to it.
#pragma once

#include "kernel/connection.h"
#include "tessel/kernel/inlet.h"
#include "tessel/object/obex.h"

struct _inlet {
    t_messlist *o_messlist;
    uint64_t o_magic;
    t_object *receiver;
    t_object *owner;
    t_symbol *type; // the accepted message, or null for every message
    method fn;      // the receiver's function for the inlet's selector
    t_inlet *next;  // the owner's next inlet
    tessel::kernel::InletLink *connected;
    uint8_t flags;
    int16_t offset; // where the inlet stands in its owner's box, from the left edge
    t_obex *obex; // the owner's obex when the owner keeps it in its inlet chain
};

namespace tessel::kernel {

enum : uint8_t { kInletForwarding = 0x1 };

t_class *inletClass();
bool isInlet(const void *p);
// isInlet of an object the caller has just found live.
bool isInletOfLive(const t_object *p);
bool isObexContainer(const void *p);
// inlet_nth of an owner the caller has just found live.
void *inletNthOfLive(t_object *owner, t_atom_long n);

// Under the edit lock. Records (with a connection) or forgets (without) an
// outlet connected to the inlet, with the bookkeeping messages. An outlet
// recorded is one the caller has found to be an outlet.
void inletNotify(t_inlet *in, t_outlet *outlet, Connection *c);

} // namespace tessel::kernel
