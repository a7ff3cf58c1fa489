// The executable's path from the process's own link in /proc.
#include "platform/executable.h"

#include <limits.h>
#include <unistd.h>

#include <vector>

namespace tessel::platform {

std::string executablePath() {
    // readlink does not say whether it cut the text: grow until it fits.
    for (size_t size = PATH_MAX; size <= 16 * PATH_MAX; size *= 2) {
        std::vector<char> buf(size);
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        if (size_t(n) < buf.size()) return std::string(buf.data(), size_t(n));
    }
    return {};
}

} // namespace tessel::platform
