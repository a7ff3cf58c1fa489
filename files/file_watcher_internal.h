// Inside view of the watchers: the record of a file watcher, for the folder
// watcher that arms its clock, and what tests look at.
#pragma once

#include "tessel/files/filewatcher.h"
#include "tessel/files/path.h"

struct _filewatcher {
    t_object ob;
    t_object *owner;          // told "filechanged"
    t_pathid path;
    char name[MAX_PATH_CHARS]; // empty for a folder watcher
    t_atom_long moddate;      // the modification date last seen
    int32_t modnanoseconds;   // and the nanoseconds within its second
    t_clock *clock;           // runs filewatcher_tick on the main thread
    char started;
};

namespace tessel::files {

// Arms the watcher's clock: it looks again this long after the last change.
constexpr double kWatchDelayMs = 1000;

// How many times a change notice armed the clients of a folder's watch
// (tests).
int folderWatchArmings(t_pathid path);

// How many system watches are open on a folder (tests): one however many
// watchers it has, counted apart from the watches other code keeps open.
int openFolderWatchesOn(t_pathid path);

// Whether the watcher thread has opened the watch of a folder (tests).
bool folderWatchIsOpen(t_pathid path);

} // namespace tessel::files
