// A patcher's full list of the files it needs, in its first form: the
// patcher's explicit entries, the plug-in files of its objects and the
// abstraction files of its subpatchers,
// each a "dependency" object with its name, type, flags, folder, the
// patchers that use it, and the file's date and size when it was found.
#pragma once

#include <cstdint>

#include "patcher/upper_services.h"
#include "tessel/kernel/types.h"

namespace tessel::projects {

// Flag bits of a dependency.
// The flags and the file of a dependency are the patcher's terms.
using patcher::DependencyFile;
using patcher::kDependencyExplicit;
using patcher::kDependencyFromOnlyFolder;

// A new list object (class "dependencylist") for the patcher, filled; null
// without a patcher.
t_object *dependencylist_new(t_object *patcher);
// Fills the list again from its patcher.
void dependencylist_refresh(t_object *list);
t_atom_long dependencylist_getsize(t_object *list);
// The dependency object at the index, or null.
t_object *dependencylist_get(t_object *list, t_atom_long index);
// Adds every dependency that was found on disk to the container; the number
// added.
t_atom_long dependencylist_buildcollective(t_object *list, t_object *container, t_atom_long flags);

// What a dependency holds besides its attributes "name", "type", "flags"
// and "sources".
bool dependency_fileinfo(t_object *dependency, DependencyFile *out);

// Registers "dependencylist" and "dependency" once.
void dependencylist_initclass();

} // namespace tessel::projects
