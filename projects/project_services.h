// What the class-file search and the object-system start-up ask of projects.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::projects {

// The project in effect for the event being handled, or null.
t_object *project_from_eventcontext();
// Registers the project classes.
void project_initclass();

} // namespace tessel::projects
