// Random bytes from the operating system's generator, fit for secrets (a
// session's token): never from a seeded generator of the program's own.
#pragma once

#include <cstddef>

namespace tessel::platform {

// Fills count bytes; false when the system's generator cannot be read.
bool secureRandomBytes(void *out, size_t count);

} // namespace tessel::platform
