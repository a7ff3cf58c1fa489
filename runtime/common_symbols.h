// Inside view of the common-symbols table: the process-wide pointer to it
// and the build step.
#pragma once

#include "tessel/runtime/common_symbols.h"

// Set once the table is built; read without a call on hot paths.
extern t_common_symbols_table *_common_symbols;

// Builds the table unless it exists (its symbols exist from the symbol
// table's start, see kernel/common_symbol_names.h). Run in the start-up step
// of the symbol table, and by common_symbols_gettable as a guard.
void common_symbols_build();
