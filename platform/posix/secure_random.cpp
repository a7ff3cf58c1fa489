// Random bytes through getrandom(2), which blocks only until the kernel's
// pool has been seeded once after boot.
#include "platform/secure_random.h"

#include <cerrno>
#include <sys/random.h>

namespace tessel::platform {

bool secureRandomBytes(void *out, size_t count) {
    auto *p = static_cast<unsigned char *>(out);
    while (count) {
        ssize_t n = getrandom(p, count, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        count -= size_t(n);
    }
    return true;
}

} // namespace tessel::platform
