// The display a process shows its windows on, as a key: two programs that
// show their windows on one display share it, whatever screen of the
// display each names.
#pragma once

#include <string>

namespace tessel::platform {

// The display's name without its screen number (":0" for ":0.1"), or empty
// when the process has no display.
std::string displayIdentity();

} // namespace tessel::platform
