// A class's message table stores every handler as one untyped function
// pointer; M() casts a typed handler to it where the handler is registered.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel {

template <class F> inline method M(F f) { return reinterpret_cast<method>(f); }

} // namespace tessel
