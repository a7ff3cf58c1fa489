// Inside view of the file kinds: the handlers of the global object's
// messages that define and list them.
#pragma once

#include "tessel/files/fileformat.h"

namespace tessel::files {

// "definekind" (name, then "@parent", "@showextension", "@folder" groups):
// the kind is made when missing; a parent that names no kind is ignored.
void defineKindMessage(long argc, t_atom *argv);
// "dumpkinds": every mapping of a (suffix, type) pair to its kind.
void dumpKindsMessage();

} // namespace tessel::files
