// Inside view of base64: decoding, for readers of data embedded as text.
#pragma once

#include <cstddef>
#include <vector>

namespace tessel::runtime {

// Decodes base64 text without line breaks through the same filter as
// base64_encode. The result is at most `length` bytes; text that is not
// base64 decodes to fewer bytes or none. False only when the filter cannot
// be made.
bool base64Decode(const char *text, size_t length, std::vector<unsigned char> *out);

} // namespace tessel::runtime
