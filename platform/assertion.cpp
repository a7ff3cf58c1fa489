// Where a failed TESSEL_ASSERT ends: the report goes straight to standard
// error (not through the debugger sink, which is silent by default), then
// the process aborts so the sanitizers and the test runner see the stack.
#include "platform/assertion.h"

#include <cstdio>
#include <cstdlib>

namespace tessel::platform {

void assertionFailed(const char *condition, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace tessel::platform
