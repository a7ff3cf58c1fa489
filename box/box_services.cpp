// The box layer's services to the object model, in their first form: the
// one-shot flag, and no object boxes yet (so no box holds an object).
#include "box/box_services.h"

#include <atomic>

namespace {
std::atomic<bool> oneShotBoxFlag{false};
}

namespace tessel::box {

void raiseOneShotBoxFlag() { oneShotBoxFlag.store(true, std::memory_order_relaxed); }

bool takeOneShotBoxFlag() { return oneShotBoxFlag.exchange(false, std::memory_order_relaxed); }

t_object *heldObject(t_object *) { return nullptr; }

} // namespace tessel::box
