// The drag object guard's release (see the header).
#include "uikit/drag_object_guard.h"

#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/object/object.h"

namespace tessel::uikit {

namespace {

void freeIfLive(t_object *x) {
    if (x && object::isLiveObject(x)) freeobject(x);
}

} // namespace

DragObjectGuard::~DragObjectGuard() { releaseDragObject(*this); }

void releaseDragObject(DragObjectGuard &guard) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (guard.restore_) {
        if (guard.slot_) {
            freeIfLive(*guard.slot_);
            *guard.slot_ = guard.object_; // null too
        }
    } else {
        freeIfLive(guard.object_);
    }
    guard.object_ = nullptr;
    guard.restore_ = false; // released once
}

} // namespace tessel::uikit
