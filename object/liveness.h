// Whether a pointer is a live object. Deferred calls, collections and
// dispatch ask this before they call an object they do not own.
#pragma once

namespace tessel::object {

bool isLiveObject(const void *p);

} // namespace tessel::object
