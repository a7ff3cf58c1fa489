// Inside view of tool files: what the binbuf file writer reads of a tool
// file before it lets it go.
#pragma once

#include "tessel/runtime/toolfile.h"

namespace tessel::runtime {

// Registers the class "toolfile" (made on first use otherwise).
void toolfile_initclass();

// Writes the pending bytes; -1 once any write of the stream failed, else 0.
int16_t toolfileFlush(t_toolfile *x);

} // namespace tessel::runtime
