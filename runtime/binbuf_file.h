// Inside view of binbuf files: the protected flag that reading a version-3
// file sets, which the text editor tests after a read and clears, and the
// binary form that the kernel's binbuf_read and binbuf_write reach.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::runtime {

bool binbufFileProtected();
void binbufFileClearProtected();

// The binbuf file form behind binbuf_read and binbuf_write with the binary
// flag (installed into the kernel's file services): 0 on success, else the
// value those functions return.
int32_t binbufReadBinary(t_binbuf *x, const char *filename, t_pathid path);
int32_t binbufWriteBinary(t_binbuf *x, const char *filename, t_pathid path);

} // namespace tessel::runtime
