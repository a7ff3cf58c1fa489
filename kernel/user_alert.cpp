// The kernel's alert entry point and its fallback (see the header).
#include "kernel/user_alert.h"

#include <atomic>
#include <cstdio>

#include "platform/debug_output.h"

namespace tessel::kernel {

namespace {
std::atomic<UserAlert> installed{nullptr};
} // namespace

void installUserAlert(UserAlert alert) { installed.store(alert, std::memory_order_release); }

void alertUser(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    if (UserAlert alert = installed.load(std::memory_order_acquire)) {
        alert(fmt, ap);
    } else {
        char text[256];
        std::vsnprintf(text, sizeof text, fmt, ap);
        platform::debugOutput(text);
        platform::debugOutput("\n");
    }
    va_end(ap);
}

} // namespace tessel::kernel
