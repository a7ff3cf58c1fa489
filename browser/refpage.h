// Reference pages: the tables made by the object-system start-up, and the
// name of a class's reference page.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::browser {

void refpage_init();

} // namespace tessel::browser

// The name of the class's reference page: the class name, except where the
// reference names it otherwise ("jpatcher" is documented as "patcher").
t_symbol *refpage_classname_resolve(t_symbol *classname);
