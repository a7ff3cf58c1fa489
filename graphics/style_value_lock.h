// The lock of what styles hand out. A fill dictionary (an object's own or a
// style's) and a style itself are replaced or freed only while it is held,
// and a lookup holds it while it walks the styles; a reader that goes on
// using a fill dictionary after its lookup returned it (drawing, a fill's
// entry changed, a save) holds it across both, so no thread reads a
// dictionary the main thread has just freed. Recursive; taken by one atomic
// operation while free, which is nearly always: the writers are on the
// main thread and so are nearly all readers.
#pragma once

#include "platform/mutex.h"

namespace tessel::graphics {

platform::RecursiveMutex &styleValueLock();

// Holds the lock for its scope.
class StyleValueGuard {
public:
    StyleValueGuard() { styleValueLock().lock(); }
    ~StyleValueGuard() { styleValueLock().unlock(); }
    StyleValueGuard(const StyleValueGuard &) = delete;
    StyleValueGuard &operator=(const StyleValueGuard &) = delete;
};

} // namespace tessel::graphics
