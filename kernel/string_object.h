// Inside view of string objects: the constructor the kernel's readers use
// for text they hold as bytes and a length rather than a terminated string.
#pragma once

#include <cstddef>

#include "tessel/kernel/string_object.h"

namespace tessel::kernel {

// As string_new of the first n bytes (which hold no zero byte).
t_string *stringNewWithBytes(const char *bytes, size_t n);

} // namespace tessel::kernel
