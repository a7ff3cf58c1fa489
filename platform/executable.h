// The running program's own file, as the system knows it.
#pragma once

#include <string>

namespace tessel::platform {

// The absolute path of the executable, with links resolved; empty when the
// system cannot tell.
std::string executablePath();

} // namespace tessel::platform
