// The full form of compressed patcher text, between its marker lines inside
// an HTML <pre><code> block, for the clipboard.
#pragma once

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

namespace tessel::object {

// The full form of the bytes, zero-terminated in h; 0 or -1.
t_max_err compression_compressbytes(const char *data, t_atom_long count, t_handle h);
// The bytes of the full form found in a text, followed by a zero byte, in h:
// 0, or -1 when the text holds no begin marker or is damaged.
t_max_err compression_decompresstext(const char *text, t_atom_long length, t_handle h);
// 1 when the text holds the begin marker, else 0.
int32_t compression_hasbeginmarker(const char *text, t_atom_long length);

// compression_decompressjson_headless with a smaller output limit.
t_max_err decompressHeadlessCapped(const char *text, t_atom_long length, t_handle h, uint64_t cap);

} // namespace tessel::object
