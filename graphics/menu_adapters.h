// Small adapters between the program's commands and the toolkit's menus.
#pragma once

#include "tessel/kernel/types.h"

// The toolkit's standard command id of an edit command ("cut", "copy",
// "paste", "selectall", "undo", "redo"); 0 for any other.
int jcommand_standardcommandid(t_symbol *command);
