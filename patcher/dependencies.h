// The patcher messages around its explicit dependencies.
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

void freeDependencies(t_jpatcher *x);
void *updatedependenciesMethod(t_jpatcher *x);
void *dependencyMethod(t_jpatcher *x, t_symbol *s, t_atom_long ac, t_atom *av);

} // namespace tessel::patcher
