// Projects in their least form: a project file (".tesselproj", type
// 'tPrj', a JSON dictionary) opened by the loader becomes a "project"
// object named after the file, whose folder is the file's; a zipped project
// (".tesselzip", 'tZip') is unpacked into a folder of its own in the
// run's temporary folder and the project inside it opened. Open projects
// are kept until shutdown; no project is made current by opening it.
// Main thread only.
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::projects {

// The project of the file, opened once (an open one is answered again);
// null after posting "project %s: can't open" for a file that is no
// project.
t_object *project_open(const char *name, t_pathid path);
// Unpacks a zipped project and, unless the global object's
// "opentesselzip" is 0, opens the project file found in it (in its folder
// or one folder down); the project, or null.
t_object *project_openzipped(const char *name, t_pathid path);
// The projects open now, in the order they were opened.
std::vector<t_object *> project_openprojects();
// At shutdown: frees the open projects and removes the empty folders that
// zipped projects were unpacked into.
void project_cleanup();
// Registers "project".
void project_registerclass();

} // namespace tessel::projects
