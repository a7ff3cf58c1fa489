// Thread-local variables read on hot paths. The initial-exec model makes an
// access one load from the thread pointer, also inside the shared library,
// which the program loads at start (it is never opened later, when static
// thread-local room could be short).
#pragma once

#define TESSEL_HOT_THREAD_LOCAL thread_local __attribute__((tls_model("initial-exec")))
