// The file-name table in its first form: the map from class names to the
// plug-in files that provide them. Nothing is entered in it yet, so no file
// names further classes.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

// Calls `alias` for each class name the table maps to the file that no box
// class has yet.
void nametab_applyaliases(t_symbol *filename);

} // namespace tessel::files
