// Reference pages: the start-up and shutdown steps, the name of a class's
// reference page, the page name an object answers and its class reference.
#pragma once

#include "tessel/browser/refpage.h"
#include "tessel/kernel/types.h"

namespace tessel::browser {

// Interns the video family's class names, before any query.
void refpage_init();
// At shutdown: the application object drops its jargon dictionary.
void refpage_cleanup();

} // namespace tessel::browser

// What the object's "refpagename" method answers, the page name written into
// the caller's 512-byte buffer (emptied first); null, the buffer untouched,
// without the method.
void *object_getrefpagename(t_object *x, char *name);
// The class reference of an object: none is kept, so always null.
t_dictionary *refpage_object_classname(t_object *x);
