// Folders the system sets aside for each user and for all users.
// The runtime keeps its maker's folder (preferences, logs) inside the
// application-data folder.
#pragma once

#include <string>

namespace tessel::platform {

// The user's application-data folder: $XDG_CONFIG_HOME when it holds an
// absolute path, else ".config" in the home folder. Made (mode 0700) when
// `create` is set and it is missing. Empty when no home folder is known.
std::string userAppDataFolder(bool create);

// The user's home folder: $HOME when it is absolute, else the password
// database's entry. Empty when neither is known.
std::string userHomeFolder();

// The user's documents and desktop folders as the XDG user folders name them
// (XDG_DOCUMENTS_DIR, XDG_DESKTOP_DIR in "user-dirs.dirs" of the
// application-data folder), else "Documents" and "Desktop" in the home
// folder. They need not exist. Empty when no home folder is known.
std::string userDocumentsFolder();
std::string userDesktopFolder();

// The folder shared by all users for application data: the first absolute
// folder of $XDG_DATA_DIRS, else /usr/local/share.
std::string commonAppDataFolder();

// Makes the folder and every missing folder above it, new ones with mode
// 0700. True when the folder exists afterwards.
bool makeFolders(const std::string &path);

// The process's current folder, empty when it cannot be read.
std::string currentFolder();

} // namespace tessel::platform
