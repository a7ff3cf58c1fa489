// Inside view of the class-name table: what the class builder asks of it
// when a plug-in's declarations end.
#pragma once

#include "tessel/files/nametable.h"

namespace tessel::files {

// Every class name mapped to the file that no box class has yet becomes an
// alias of the class being declared.
void nametab_applyaliases(t_symbol *filename);

} // namespace tessel::files
