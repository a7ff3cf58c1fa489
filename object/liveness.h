// Whether a pointer is a live object. Deferred calls, collections and
// dispatch ask this before they call an object they do not own. The answer
// comes from a registry of the objects that object_alloc made and freeobject
// has not yet released, so it never reads memory that may have been freed.
#pragma once

namespace tessel::object {

// A live object: registered, and its header still carries the magic word.
bool isLiveObject(const void *p);

// The registry alone (no header read): for code that must not touch the
// memory at all, such as a check before a free.
bool isRegisteredObject(const void *p);

// object_alloc and freeobject keep the registry. Objects made any other way
// (a static pseudo-object) register themselves the same way. Registering
// fails only for an address no object can have (not 16-byte aligned, or
// outside the 48-bit user address range).
bool registerLiveObject(const void *p);
void unregisterLiveObject(const void *p);

} // namespace tessel::object
