// The item of a text dragged in from another program (class "urldrag" in
// "nobox"): "object:" and a class name is the role "object" named by the
// class; any other text is the role "url" with the empty name. Main thread
// only.
#pragma once

#include <string>

#include "tessel/kernel/types.h"

namespace tessel::editing {

t_object *urldragNew(const std::string &text);
// The text an item of the class holds, or null for any other object.
const std::string *urldragText(t_object *item);

} // namespace tessel::editing
