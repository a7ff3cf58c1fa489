// The shared components' window that holds one component. It is defined
// with the application, whose own small windows are built on it too.
#pragma once

#include "app/component_window.h"

namespace tessel::uikit {

using app::ComponentWindow;

} // namespace tessel::uikit
