// The remote facility's trace lines: written to the debug output only, and
// only while the global object's "debugipc" switch is on, so a session's
// traffic never reaches the console.
#include <cstdarg>
#include <cstdio>

#include "app/state_messages.h"
#include "tessel/params/remote.h"
#include "tessel/runtime/post.h"

namespace {

constexpr size_t kTraceBytes = 2048;

} // namespace

void tesselremote_trace(int32_t level, const char *fmt, ...) {
    if (!tessel::app::ipcDebug() || !fmt) return;
    char text[kTraceBytes];
    int n = std::snprintf(text, sizeof text, "TESSEL (%d.%6d): ", 0, 0);
    for (int32_t i = 0; i < level && n + 2 < int(sizeof text); ++i, n += 2) {
        text[n] = ' ';
        text[n + 1] = ' ';
    }
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text + n, sizeof text - size_t(n), fmt, ap);
    va_end(ap);
    cpost("%s", text);
}
