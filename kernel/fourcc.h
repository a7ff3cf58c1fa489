// Four-character codes written as text: fourcc("TEXT") is 0x54455854, the
// first character in the most significant byte.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::kernel {

constexpr t_fourcc fourcc(const char (&s)[5]) {
    return (t_fourcc(static_cast<unsigned char>(s[0])) << 24) | (t_fourcc(static_cast<unsigned char>(s[1])) << 16) |
           (t_fourcc(static_cast<unsigned char>(s[2])) << 8) | t_fourcc(static_cast<unsigned char>(s[3]));
}

} // namespace tessel::kernel
