// Handing a web address or a document to the desktop's opener, which picks
// the program the user chose for it. The target is passed as one argument
// of an argument vector, never through a shell.
#pragma once

#include <string>

namespace tessel::platform {

// Starts the opener with the target as its only argument. False with the
// system's error number in *err when the opener could not be started.
bool openWithDesktop(const std::string &target, int *err);

// The opener program ("xdg-open", found on PATH, by default); a full path
// replaces it, an empty text restores the default.
void setDesktopOpener(const std::string &program);

} // namespace tessel::platform
