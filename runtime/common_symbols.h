// Inside view of the common-symbols table: the process-wide pointer the
// runtime's own code reads slots through, and the build step.
#pragma once

#include "tessel/runtime/common_symbols.h"

// Set once the table is built; read without a call on hot paths.
extern t_common_symbols_table *_common_symbols;

// Builds the table unless it exists. Run as the symbol table's last start-up
// step, and as a guard by later start-up routines.
void common_symbols_build();
