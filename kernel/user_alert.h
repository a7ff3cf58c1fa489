// How the kernel puts a message in front of the user that needs an "OK" (a
// stopped scheduler, a message stack that overflowed, a file too large to
// read): the application installs its one-button alert at start-up. Until
// then, or in a program without the application, the text goes to the
// debugger output.
#pragma once

#include <cstdarg>

#include "tessel/export.h"

namespace tessel::kernel {

// Formats and shows the message (safe from any thread, as the alert is).
using UserAlert = void (*)(const char *fmt, va_list ap);
void installUserAlert(UserAlert alert);

void alertUser(const char *fmt, ...) TESSEL_PRINTF(1, 2);

} // namespace tessel::kernel
