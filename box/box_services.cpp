// The box layer's services to the object model: the one-shot flag raised
// while an object box makes its object, and the object a box holds.
#include "box/box_services.h"

#include "box/box_internal.h"

#include <atomic>

namespace {
std::atomic<bool> oneShotBoxFlag{false};
}

namespace tessel::box {

void raiseOneShotBoxFlag() { oneShotBoxFlag.store(true, std::memory_order_relaxed); }

bool takeOneShotBoxFlag() { return oneShotBoxFlag.exchange(false, std::memory_order_relaxed); }

t_object *heldObject(t_object *box) {
    t_jbox *b = asBox(box);
    return b ? b->b_object : nullptr;
}

} // namespace tessel::box
