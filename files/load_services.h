// What loading a patcher file asks of the layers above it: the load-bang
// queue of the built-in objects, which a top-level load empties as it
// begins and serves as it ends and a patcher joins and leaves, and the
// application's viewer of reference documents. Each is installed at start-up, before the first file loads;
// main thread only, like loading. With no queue installed a load sends no
// load-bang; with no viewer a reference document is refused with the
// message a missing application object gives.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

struct LoadbangQueue {
    // Whether a dequeue is delivering now.
    bool (*dequeueing)() = nullptr;
    // Drops the queue without telling anyone (not while a dequeue runs).
    void (*clear)() = nullptr;
    // Sends "loadbang" into the patcher's subpatchers, innermost first,
    // then to the patcher itself.
    void (*sendToPatcher)(t_object *patcher) = nullptr;
    // Sends every queued object its "loadbang" and empties the queue.
    void (*dequeue)() = nullptr;
    // Queues the object for its "loadbang"; unlinks it from the queue, if
    // it is there.
    void (*enqueue)(t_object *x) = nullptr;
    void (*remove)(t_object *x) = nullptr;
};

// Installs the functions (copied); null uninstalls them.
void installLoadbangQueue(const LoadbangQueue *functions);
// What is installed; every function pointer may be null.
const LoadbangQueue &loadbangQueue();

// Shows the reference document at the full path name.
using ReferenceDocumentViewer = void (*)(const char *fullName);
void installReferenceDocumentViewer(ReferenceDocumentViewer viewer);
ReferenceDocumentViewer referenceDocumentViewer();

} // namespace tessel::files
