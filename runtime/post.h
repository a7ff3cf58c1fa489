// Inside view of posting: the mirror switch and the subscriber test that the
// console entry point and object_error share.
#pragma once

namespace tessel::runtime {

constexpr int kPostBufferSize = 2048;
constexpr int kPostEntryFlags = 7;

// When on, every console entry is also written to the debugger output.
void setMirrorToConsole(bool on);
bool mirrorToConsole();

} // namespace tessel::runtime
