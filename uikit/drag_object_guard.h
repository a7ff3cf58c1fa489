// The scope guard that ends a drag recipient's use of a temporary drag
// object, the object standing for what is dragged while the recipient asks
// whether it could accept the drag: at the end of its scope the guard
// either puts the recipient's previous drag object back into its slot and
// frees the temporary one, or frees the object it holds. An object is
// freed only while it is live (the live-object registry says so; its
// memory is never read to find out). Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::uikit {

class DragObjectGuard {
public:
    // restore: on release the slot gets `object` back and the slot's
    // object then is freed; otherwise `object` is freed and the slot left.
    DragObjectGuard(t_object **slot, bool restore, t_object *object) : slot_(slot), restore_(restore), object_(object) {}
    ~DragObjectGuard();
    DragObjectGuard(const DragObjectGuard &) = delete;
    DragObjectGuard &operator=(const DragObjectGuard &) = delete;

private:
    friend void releaseDragObject(DragObjectGuard &guard);
    t_object **slot_; // the recipient's current-drag-object slot
    bool restore_;
    t_object *object_;
};

// What the guard does when its scope ends.
void releaseDragObject(DragObjectGuard &guard);

} // namespace tessel::uikit
