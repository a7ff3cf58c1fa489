// Inside view of the preferences folder: its full path, for code that works
// with the system's files directly.
#pragma once

#include <string>

namespace tessel::app {

// The runtime's own folder name, which does not depend on the interface
// language (a translated name would lose the preferences on a change).
constexpr const char *kPreferencesFolderName = "Tessel 7 Preferences";

// The folder's full path, made as preferences_path makes it; empty when it
// cannot be had.
std::string preferencesFolderPath(const char *name, bool create);

} // namespace tessel::app
