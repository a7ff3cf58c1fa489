// What freeing objects and deferred posting ask of the scheduler, the queue
// and the event contexts. Each layer installs its part at its start-up
// (before other threads run); a part not installed is skipped, as there is
// nothing of that kind to act on.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::object {

struct ObjectServices {
    // The scheduler whose lock a box object's teardown holds (the global
    // one when the object's scheduler is chained to it), or null.
    void *(*teardownScheduler)(t_object *x) = nullptr;
    void (*lockScheduler)(void *scheduler) = nullptr;
    void (*unlockScheduler)(void *scheduler) = nullptr;
    // Unlinks the object's clocks from its scheduler and the global one.
    void (*purgeClocks)(void *scheduler, t_object *x) = nullptr;
    // Removes the object's queued elements and frees its deferred calls.
    void (*purgeQueued)(t_object *x) = nullptr;
    // Frees the scheduler when the object is its recorded owner.
    void (*freeOwnedScheduler)(void *scheduler, t_object *x) = nullptr;
    // Clears the calling thread's event context's reference to the object.
    void (*forgetEventObject)(t_object *x) = nullptr;
    // Clears the weak references other layers keep to the object (error
    // subscribers, pvar targets), before its memory is released.
    void (*forgetWeakReferences)(t_object *x) = nullptr;
    // Queues fn(x, s) for the main thread, owned by x.
    void (*deferToMainThread)(t_object *x, void (*fn)(t_object *, t_symbol *), t_symbol *s) = nullptr;
};

ObjectServices &objectServices();

} // namespace tessel::object
