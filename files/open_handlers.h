// The open handlers of the built-in objects: the document opener hands
// them the files it has no opener of its own for. The handler list belongs
// to the object layer, which installs the call at start-up; without it no
// file is taken.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

using OpenHandlersCall = int16_t (*)(const char *name, t_pathid path, t_fourcc type);

void installOpenHandlers(OpenHandlersCall call);
// Whether a handler took the file.
int16_t handToOpenHandlers(const char *name, t_pathid path, t_fourcc type);

} // namespace tessel::files
