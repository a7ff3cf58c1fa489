// System information from uname, /etc/os-release and /proc.
#include "platform/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace tessel::platform {

// *v is left untouched on failure.
bool kernelVersion(KernelVersion *v) {
    utsname u{};
    if (!v || uname(&u) != 0) return false;
    KernelVersion k;
    // Two numbers are enough: "6.8.0-45-generic" reads as 6, 8, 0, while "6.8-rc1" leaves patch as
    // KernelVersion initialises it.
    if (std::sscanf(u.release, "%d.%d.%d", &k.major, &k.minor, &k.patch) < 2) return false;
    *v = k;
    return true;
}

std::string kernelRelease() {
    utsname u{};
    return uname(&u) == 0 ? std::string(u.release) : std::string();
}

std::string systemName() {
    // os-release(5): a line PRETTY_NAME="..." names the distribution.
    for (const char *file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
            std::string v = line.substr(12);
            // The length test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            // An empty name lets the search go on, through the second file and then to uname.
            if (!v.empty()) return v;
        }
    }
    utsname u{};
    return uname(&u) == 0 ? std::string(u.sysname) : std::string("Linux");
}

int machineBits() {
    utsname u{};
    if (uname(&u) != 0) return 0;
    // Names are compared whole, so "ppc64le" needs its own entry. The machine is the kernel's: a
    // 32-bit build on an x86_64 kernel normally gets 64.
    for (const char *m : {"x86_64", "aarch64", "ppc64", "ppc64le", "s390x", "riscv64", "mips64", "loongarch64"})
        if (std::strcmp(u.machine, m) == 0) return 64;
    for (const char *m : {"i386", "i486", "i586", "i686", "armv7l", "armv6l", "mips", "ppc"})
        if (std::strcmp(u.machine, m) == 0) return 32;
    // For an unlisted machine the pointer width of this build stands in.
    return int(sizeof(void *) * 8);
}

} // namespace tessel::platform
