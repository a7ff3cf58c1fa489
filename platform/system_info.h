// What the operating system says about itself: its name, the kernel's
// version, the machine's architecture, and the running executable.
#pragma once

#include <string>

namespace tessel::platform {

struct KernelVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The running kernel's release numbers; false when they cannot be read.
bool kernelVersion(KernelVersion *v);
// The kernel's whole release text ("6.1.0-18-amd64"); empty when unknown.
std::string kernelRelease();
// The distribution's own name ("Debian GNU/Linux 12 (bookworm)"), else the
// kernel's name ("Linux").
std::string systemName();
// The width of the machine's address space the kernel runs: 64 or 32, 0
// when unknown.
int machineBits();

} // namespace tessel::platform
