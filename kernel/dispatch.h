// Inside view of typed dispatch: the object maker and the newest-object slot.
#pragma once

#include "tessel/kernel/dispatch.h"

namespace tessel::kernel {

// The object maker: a pseudo-object bound to "#N" whose message entries are
// the constructors of the classes declared through the older interface. Its
// methods are called without an object argument. Made by the object-system
// start-up.
void objectMakerInit();
namespace detail {
extern t_object *theObjectMaker;
}
inline t_object *objectMaker() { return detail::theObjectMaker; }
t_class *objectMakerClass();
// After constructors were added to the maker's class (class_addmethod may
// move its message list), points the maker at the list again.
void objectMakerMessagesChanged();

// The object the calling thread's last constructor call through the maker
// returned. One slot per thread: every thread that creates objects through
// the maker sees only its own result.
void *newestObject();
void setNewestObject(void *x);

// The method entry typedmess would call for the selector, or null for a
// selector the object does not answer, without posting "doesn't
// understand" (for senders to which that means "do nothing").
t_messlist *typedmessResolveQuietly(t_object *x, t_symbol *s);

// The "obj:namespace:name" form of a selector: true when the selector has
// it, with both parts interned.
bool parseObjReference(t_symbol *s, t_symbol **ns, t_symbol **name);

} // namespace tessel::kernel
