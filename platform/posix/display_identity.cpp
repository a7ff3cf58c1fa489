// The X display named by the environment, as the toolkit will open it.
#include "platform/display_identity.h"

#include <cstdlib>

namespace tessel::platform {

std::string displayIdentity() {
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name) return {};
    std::string display = name;
    // "host:display.screen": the screen after the last colon's dot.
    const size_t colon = display.rfind(':');
    const size_t dot = colon == std::string::npos ? std::string::npos : display.find('.', colon);
    if (dot != std::string::npos) display.erase(dot);
    return display;
}

} // namespace tessel::platform
