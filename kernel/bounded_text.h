// Bounded copies of zero-terminated texts into a buffer of a given size,
// which always end the result with a zero and never write past the buffer.
// The runtime's strncpy_zero and strncat_zero are these; the kernel's
// string object uses them directly.
#pragma once

#include <cstdint>

namespace tessel::kernel {

// Copies at most size - 1 bytes of src and a zero; the source may overlap
// the destination. Null when a pointer is null or size is not positive.
char *copyTextZero(char *dst, const char *src, int32_t size);

// Appends what fits of src after dst's text (size counts the whole buffer);
// null when a pointer is null, size is not positive or dst has no room.
char *appendTextZero(char *dst, const char *src, int32_t size);

} // namespace tessel::kernel
