// Folders private to the user: made with mode 0700 and checked before every
// use (a real folder, not a link, owned by this user, writable by nobody
// else), and files written into them under a temporary name and renamed
// into place, so a file that is open or loaded is never rewritten in place
// and nothing planted by another user is taken.
#pragma once

#include <cstdint>
#include <string>

namespace tessel::platform {

// The user's temporary folder: $TMPDIR when it holds an absolute path,
// else /tmp; without a trailing slash.
std::string userTempFolder();
// The running program's file name (the last component of its path), empty
// when it cannot be read.
std::string executableName();

// Makes the folder (mode 0700) when it is missing and checks it; 0, or the
// error number (EPERM for a folder that is not this user's own).
int makePrivateFolder(const std::string &path);
// Makes a folder that did not exist before (mode 0700): EEXIST when the
// name is taken, so a folder made by someone else is never shared.
int makeNewPrivateFolder(const std::string &path);
// 0 when the folder exists and is private to this user, else an error number.
int checkPrivateFolder(const std::string &path);

// Writes the bytes to folder/name through a new file of a unique temporary
// name in the same folder, renamed over the name at the end; 0, or the
// error number of the step that failed (the temporary file is gone then).
int writeFileReplacing(const std::string &folder, const std::string &name, const void *data, uint64_t size);

// Deletes every file directly in the folder (links themselves, never what
// they point to), then the folder when that left it empty. 0, or the first
// error number.
int clearFolderFiles(const std::string &path);
// Deletes the folder and everything in it, never following links.
int deleteFolderTree(const std::string &path);

} // namespace tessel::platform
