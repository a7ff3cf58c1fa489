// The installed call into the open handlers. Set once at start-up, before
// any file is opened, and read on the main thread only.
#include "files/open_handlers.h"
#include "kernel/main_thread.h"

namespace tessel::files {

namespace {
OpenHandlersCall openHandlers = nullptr;
} // namespace

void installOpenHandlers(OpenHandlersCall call) { openHandlers = call; }

int16_t handToOpenHandlers(const char *name, t_pathid path, t_fourcc type) {
    TESSEL_ASSERT_MAIN_THREAD();
    return openHandlers ? openHandlers(name, path, type) : 0;
}

} // namespace tessel::files
