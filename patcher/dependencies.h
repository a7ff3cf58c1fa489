// The patcher messages around its explicit dependencies.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "patcher/patcher_record.h"

namespace tessel::patcher {

void freeDependencies(t_jpatcher *x);
// The patcher's explicit entries, in list order: name and type.
std::vector<std::pair<t_symbol *, t_fourcc>> explicitDependencies(t_jpatcher *x);
void *updatedependenciesMethod(t_jpatcher *x);
void *dependencyMethod(t_jpatcher *x, t_symbol *s, t_atom_long ac, t_atom *av);
// The patcher's full dependency list, made on first use and filled again
// while the patcher is dirty ("getdependencylist").
t_object *jpatcher_getdependencylist(t_jpatcher *x);
void *getdependencylistMethod(t_jpatcher *x);
// Adds an object loaded from a plug-in file to the writer's list of
// classes, once per class and not for factory or excluded plug-ins; true
// when it was added.
bool jpatcher_collectexternals(std::vector<t_object *> &list, t_object *object);
// "listfiles": the plug-in objects and abstraction files the patcher uses,
// listed in a text editor, which is answered.
void *listfilesMethod(t_jpatcher *x);

} // namespace tessel::patcher
