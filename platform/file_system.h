// The file system seen through full native paths: what a path names, the
// names in a folder, and making, moving, copying and removing files and
// folders. Results are 0 or the system's error number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::platform {

struct FileStatus {
    bool folder = false;  // a folder (links followed)
    bool regular = false; // a plain file
    bool executable = false; // anybody may execute it (owner, group or others)
    uint64_t size = 0;
    int64_t modified = 0; // seconds since 1 January 1970, UTC
    int32_t modifiedNanoseconds = 0; // within that second, where the system keeps them
    int64_t created = 0;  // the birth time where the system keeps one, else `modified`
    uint64_t device = 0;  // with `node`, what the path names: two paths name the same
    uint64_t node = 0;    // item exactly when both are equal
};

// What the path names, following links.
int fileStatus(const char *path, FileStatus *out);

// Whether the path itself is a symbolic link (not followed).
bool isSymbolicLink(const char *path);

// The path with every link resolved and no "." or ".." left; empty when it
// names nothing.
std::string resolvedPath(const char *path);

// The names in a folder, without "." and "..", in the system's order.
int folderNames(const char *path, std::vector<std::string> *names);

// A new folder (mode 0777 less the process's mask); EEXIST when something
// is there already.
int makeFolder(const char *path);

// Removes a file, or a folder with everything in it. Links are removed,
// never followed.
int removeTree(const char *path);

// Moves or renames; EEXIST when something is at `to` already, which stays.
int moveNoReplace(const char *from, const char *to);

// Copies a plain file's bytes to `to`, replacing a file there in one step:
// the copy is written beside it under a temporary name and renamed over it,
// so a failed copy leaves the old file as it was.
int copyFile(const char *from, const char *to);

// Sets the last-write time, leaving the access time alone.
int setModified(const char *path, int64_t seconds);

} // namespace tessel::platform
