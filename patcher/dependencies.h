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
// "listfiles": the plug-in objects and abstraction files the patcher uses,
// listed in a text editor, which is answered.
void *listfilesMethod(t_jpatcher *x);

} // namespace tessel::patcher
