// The window list lives with the application (app/window_list.h); the
// windows keep it under their own names.
#pragma once

#include "app/window_list.h"

namespace tessel::patcherview {

using app::applicationActivation;
using app::applicationActive;
using app::forEachWindowObject;
using app::listWindowObject;
using app::titleChanging;
using app::TitleChange;
using app::unlistWindowObject;

} // namespace tessel::patcherview
