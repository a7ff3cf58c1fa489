// The text preference files as the runtime's services write and read them:
// the box colours keep their table in one.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::app {

// Writes the message lines into the named file of the preferences folder;
// the lines stay the caller's.
bool writeTextPreferenceFile(t_binbuf *lines, const char *filename);
// Sends the lines of the named file of the preferences folder to the global
// object.
t_max_err readTextPreferenceFile(const char *filename);

} // namespace tessel::app
