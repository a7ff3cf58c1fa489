// What the container code asks of the file-type table and the file kinds:
// the type registered for a name's suffix, and the kind of an entry.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

// The type registered for the name's suffix (the text from its last '.'),
// 0 when none is.
t_fourcc entryTypeForName(const char *name);
// The kind of an entry of that name and type, or null when it can't be
// told.
t_symbol *entryKind(const char *name, t_fourcc type);

} // namespace tessel::files
