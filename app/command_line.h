// The files named on the command line (and handed over by a second launch)
// are opened by their file type through the file loader; the menu-bar
// check runs once the message loop serves the queue.
#pragma once

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::app {

// Opens a file by its type: patchers, containers, plug-ins and the other
// kinds the file loader knows. 0 when it was opened. The file loader's
// opener is in place from the start; a test may put another in its place
// (null puts the loader's back).
using FileOpener = t_max_err (*)(const char *name, t_pathid folder);
void setCommandLineOpener(FileOpener open);

// Opens each argument in order. "/sms" and "tfl_<number>" end the scan,
// arguments beginning with "-" are skipped; relative paths are taken from
// `folder` (the current folder when empty).
void openCommandLine(const std::vector<std::string> &arguments, const std::string &folder = {});

// The deferred check: when no patcher window has a menu bar, the console
// window, which carries one, is shown.
void ensureMenuBar();

} // namespace tessel::app
