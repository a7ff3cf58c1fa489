// The one lock of style values (see the header).
#include "graphics/style_value_lock.h"

namespace tessel::graphics {

platform::RecursiveMutex &styleValueLock() {
    // Never destroyed: a thread may still read a style while the process
    // ends.
    static auto *lock = new platform::RecursiveMutex;
    return *lock;
}

} // namespace tessel::graphics
