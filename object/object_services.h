// What freeing objects and deferred posting ask of the scheduler, the queue
// and the event contexts, and what making objects and classes asks of the
// box layer, the parameter system, styles, object defaults, the class-name
// table and the patcher files. Each layer installs its part at its start-up
// (before other threads run; the layers above the runtime through the
// application's layer services, before start-up); a part not installed is
// skipped, as there is nothing of that kind to act on.
#pragma once

#include <atomic>
#include <cstddef>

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
    // How many weak references exist, when the layer counts them: while
    // there are none, a free does not call forgetWeakReferences.
    const std::atomic<size_t> *weakReferenceCount = nullptr;
    // Queues fn(x, s) for the main thread, owned by x.
    void (*deferToMainThread)(t_object *x, void (*fn)(t_object *, t_symbol *), t_symbol *s) = nullptr;

    // The box layer: reads and clears the one-shot flag an object box raises
    // just before it makes the object it holds; the object a box holds
    // (null when it holds none).
    bool (*takeOneShotBoxFlag)() = nullptr;
    t_object *(*heldObject)(t_object *box) = nullptr;
    // The box layer's deferred instance attributes (obexDeferAttributes):
    // made for the object, whether a name is one of them, let go of with
    // an object freed before they were made.
    void (*makeDeferredAttributes)(t_object *x) = nullptr;
    bool (*defersAttributeNamed)(t_object *x, t_symbol *name) = nullptr;
    void (*dropDeferredAttributes)(t_object *x) = nullptr;
    // The parameter system: the set-up of a box class that answers
    // "getvalueof" and "setvalueof", and of each object of such a class.
    void (*classParameterInit)(t_class *c) = nullptr;
    t_max_err (*objectParameterSetup)(t_object *x) = nullptr;
    // Styles: sets the object's "style" attribute from a box dictionary's
    // entry. Object defaults: a class attribute whose default is named.
    void (*styleFromDictionary)(t_object *x, t_dictionary *d) = nullptr;
    void (*registerDefaultsAttribute)(t_class *c, t_object *attr) = nullptr;
    // The class-name table: maps the aliases declared for a plug-in file's
    // classes. The patcher files: the "modernui" flag of the patcher being
    // loaded (1 when none is).
    void (*applyFileAliases)(t_symbol *fileName) = nullptr;
    t_atom_long (*loadingPatcherModernUi)() = nullptr;
    // The text editor window class, made before the first editor opens
    // (the dictionary editor's, the application's text windows), and a
    // question to the user (the button chosen, 1 to 3; 0 when nobody can be
    // asked).
    void (*textEditorClass)() = nullptr;
    int16_t (*askUser)(const char *message, const char *explanation, const char *button1, const char *button2,
                       const char *button3, int16_t button1enabled) = nullptr;
};

ObjectServices &objectServices();

// The object a box holds, as the box layer answers; null without it.
inline t_object *heldObjectOf(t_object *box) {
    auto held = objectServices().heldObject;
    return held ? held(box) : nullptr;
}

// Makes the text editor window class "jed" unless it is made; nothing
// without the service.
inline void makeTextEditorClass() {
    if (auto make = objectServices().textEditorClass) make();
}

} // namespace tessel::object
