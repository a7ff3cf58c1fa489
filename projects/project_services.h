// What file lookup, the loader and the start-up ask of projects.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::projects {

// The project in effect for the event being handled, or null.
t_object *project_from_eventcontext();
// The project's file lookup (0 when found): the path lists without the
// default list, where the project's own items join once projects exist.
int16_t project_locatefile(t_object *project, char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                           int16_t count, int32_t flags);
// Registers the project classes.
void project_initclass();
// Makes these the project lookup that file lookup asks (files/project_lookup.h),
// and the openers of projects and lessons the loader uses
// (files/project_openers.h).
void project_installlookup();
// The rest of the subsystem's start-up: collections with their manager,
// lessons with their list, and the file types of projects and lessons.
void projects_initclasses();

} // namespace tessel::projects
