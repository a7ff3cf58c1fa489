// The order of an outlet's connections: reading the receivers in delivery
// order, and re-sorting the list (the patcher keeps an outlet's cords
// ordered by where their destinations stand).
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::kernel {

// The receivers of the outlet's connections, first delivered first; empty
// for anything that is not an outlet.
std::vector<t_object *> outletReceivers(t_outlet *x);
// Whether the outlet delivers to two receivers or more (the count that
// outletReceivers would give, without gathering them).
bool outletHasSeveralReceivers(t_outlet *x);

// True when receiver a, being placed, is to be delivered before receiver b,
// placed already.
using ReceiverOrder = bool (*)(t_object *a, t_object *b, void *context);

// Sorts the outlet's connections by insertion: each receiver, in the list's
// order, goes before the first one placed that `before` puts after it, else
// last. The result is defined for any `before` (one that is no ordering
// too), and receivers it does not tell apart keep their order. The
// comparison runs outside every kernel lock (it may read objects'
// attributes). A list that changed meanwhile is left as it is, and a
// forwarding outlet is never sorted. Safe while other threads send through
// the outlet: they see the old list or the new one, never a mixture. Only a
// changed order allocates (the new list's records).
void outletSortConnections(t_outlet *x, ReceiverOrder before, void *context);

} // namespace tessel::kernel
