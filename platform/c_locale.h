// Formatting with the C locale's numbers ('.' as the decimal point) on the
// calling thread, whatever locale the process has chosen.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace tessel::platform {

// vsnprintf in the C locale.
int formatInCLocale(char *buffer, size_t size, const char *format, va_list ap);

} // namespace tessel::platform
