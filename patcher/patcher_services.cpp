// The patcher model's services to the kernel. Until patchers exist no object
// stands in one, so obtrusive errors become console errors, and no tab has a
// box, so every tab compares as standing first.
#include "patcher/patcher_services.h"

#include "tessel/runtime/post.h"

namespace tessel::patcher {

namespace {

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};

// The box a patcher tab stands for; none until the patcher model exists.
t_object *boxOfTab(t_object *) { return nullptr; }

// A box's "patching_rect"; left at zero until boxes carry the attribute.
void patchingRect(t_object *, Rect &) {}

} // namespace

t_object *patcherOfObject(t_object *) { return nullptr; }

void postObtrusiveError(t_object *, t_object *reporter, const char *text) { object_error(reporter, "%s", text); }

int32_t jpatcher_tabcompare(t_object *a, t_object *b) {
    t_object *boxA = boxOfTab(a);
    if (!boxA) return 1;
    t_object *boxB = boxOfTab(b);
    if (!boxB) return 0;
    Rect ra, rb;
    patchingRect(boxA, ra);
    patchingRect(boxB, rb);
    if (ra.x != rb.x) return ra.x < rb.x ? 1 : 0;
    return ra.y < rb.y ? 1 : 0;
}

} // namespace tessel::patcher
