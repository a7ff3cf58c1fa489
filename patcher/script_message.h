// The "script" message of a patcher and the cord lookup by objects.
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

void *scriptMethod(t_jpatcher *p, t_symbol *s, t_atom_long argc, t_atom *argv);
void *linefromobjectsMethod(t_jpatcher *p, t_object *from, t_object *to, t_atom_long outlet);

} // namespace tessel::patcher
