// Thread-local variables read on hot paths. The initial-exec model makes an
// access one load from the thread pointer, also inside the shared library.
// The price: a library with any such variable needs its whole thread-local
// block in the static area, and a process that opens the library late with
// dlopen has only the C library's small surplus left there (about 1.5 KB,
// shared with every other late library). So the library keeps its
// thread-local storage to a few words; buffers are per-thread blocks made
// on first use (kernel/thread_block.h).
//
// Only the words read on the hottest paths (the send state, the current
// scheduler, the thread's block arena and block pool, the class an object
// is made for, the thread's id and the lock holder's mark) use it; the
// model moves nothing, as one such variable already puts the library's
// whole block in the static area. That block is 1,017 bytes (readelf -lW
// libTesselAPI.so | grep TLS). tests/plugin/late_load_host.c opens the
// library with dlopen, starts the runtime, interns a name, posts and shuts
// down.
#pragma once

#define TESSEL_HOT_THREAD_LOCAL thread_local __attribute__((tls_model("initial-exec")))
