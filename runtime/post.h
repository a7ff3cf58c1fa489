// Inside view of posting: the mirror switch that the console entry point
// reads. The buffer size and entry flags are the kernel's (kernel/posting.h).
#pragma once

namespace tessel::runtime {

// When on, every console entry is also written to the debugger output.
void setMirrorToConsole(bool on);
bool mirrorToConsole();

} // namespace tessel::runtime
