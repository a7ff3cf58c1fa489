// The count of a patcher's shown views. Views change it as they show and
// hide, possibly while another thread asks for a redraw, so it is read and
// changed atomically; its value only gates the scheduling of redraws.
#include <atomic>

#include "patcher/patcher_internal.h"

namespace tessel::patcher {

void changeVisibleViewCount(t_jpatcher *p, int32_t delta) {
    if (!p) return;
    std::atomic_ref<int32_t>(p->visibleviews).fetch_add(delta, std::memory_order_relaxed);
}

int32_t visibleViewCount(const t_jpatcher *p) {
    if (!p) return 0;
    return std::atomic_ref<int32_t>(const_cast<int32_t &>(p->visibleviews)).load(std::memory_order_relaxed);
}

} // namespace tessel::patcher
