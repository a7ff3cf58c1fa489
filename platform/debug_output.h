// The operating system's debugger output: on this system, standard error
// (when enabled) and a capture buffer that tests can read.
#pragma once

#include <string>

namespace tessel::platform {

// Writes the text as it is (no newline added).
void debugOutput(const char *text);

// Test seam: while capturing, texts are also kept in memory.
void debugOutputCaptureBegin();
std::string debugOutputCaptureEnd();

// Whether texts also go to standard error (off by default; TESSEL_DEBUG_OUTPUT=1 turns it on).
void setDebugOutputToStderr(bool on);

} // namespace tessel::platform
