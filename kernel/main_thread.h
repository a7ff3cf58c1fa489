// The main-thread check: TESSEL_ASSERT_MAIN_THREAD() stands where a comment
// says "main thread only", and fails (in the builds with TESSEL_ASSERTIONS,
// see platform/assertion.h) when another thread gets there. Before the
// kernel has recorded its main thread every thread passes: there is then no
// other thread of the runtime yet.
#pragma once

#include "platform/assertion.h"

#define TESSEL_ASSERT_MAIN_THREAD() TESSEL_ASSERT(::tessel::kernel::onMainThread())

namespace tessel::kernel {

// Whether the calling thread is the main thread, or the kernel has not
// recorded one yet.
bool onMainThread();

} // namespace tessel::kernel
