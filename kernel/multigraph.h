// Inside view of dependency graphs: the class set-up that the object
// system's start-up runs in its fixed order.
#pragma once

#include "tessel/kernel/multigraph.h"

// "multinode", "multiedge" and "multigraph_scheduler", then "graph", all in
// "nobox" (once; later calls return at once).
void multinode_initclass();
void multigraph_initclass();
