// Folders the system sets aside for each user. The runtime keeps its
// maker's folder (preferences, logs) inside the application-data folder.
#pragma once

#include <string>

namespace tessel::platform {

// The user's application-data folder: $XDG_CONFIG_HOME when it holds an
// absolute path, else ".config" in the home folder. Made (mode 0700) when
// `create` is set and it is missing. Empty when no home folder is known.
std::string userAppDataFolder(bool create);

// Makes the folder and every missing folder above it, new ones with mode
// 0700. True when the folder exists afterwards.
bool makeFolders(const std::string &path);

// The process's current folder, empty when it cannot be read.
std::string currentFolder();

} // namespace tessel::platform
