// What the package settings, the installer, the watcher and tests reach of
// the package scan.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "files/visited_folders.h"
#include "tessel/files/packages.h"

namespace tessel::files {

// Replaces the package roots (0 for none) and the user package folder that
// installs go to; tests use their own folders.
void packagesSetRoots(t_pathid factory, t_pathid local, t_pathid user = 0);
// The factory root, the local root and the user package folder (0 when
// missing), by index 0 to 2.
t_pathid packagesRootAt(int i);
// The folder installed packages live in (0 when there is none), made on
// the first install when `create` is set.
t_pathid packagesUserFolder(bool create);
// Whether a declared package name may be used as a folder name: one name
// component, neither empty, "." nor "..", and holding no separator.
bool packageNameIsSingleComponent(const char *name);
// The standard subfolders of a package, "snippets" first (20 names).
std::span<const char *const> packageSubfolders();
// Whether a package folder holds plug-ins or java archives in a standard
// subfolder, or a "support" folder: such a package needs a restart.
bool packageFolderNeedsRestart(t_pathid vol);

// The folders a walk below a package folder is inside of, by what they name
// on disk. A link that leads back to one of them is not walked again: two
// such links in a folder would otherwise make the walk double at every level.
class FolderTrail {
public:
    // Enters the folder; false when the walk is already inside it (or it
    // cannot be told), and then the caller neither walks it nor leaves it.
    bool enter(t_pathid folder);
    void leave() { trail_.pop_back(); }

private:
    std::vector<FolderIdentity> trail_;
};

// Removed packages stay out of every scan of this run until installed again.
void packagesMarkRemoved(t_symbol *name);
void packagesUnmarkRemoved(t_symbol *name);
// The record of the name in the current package dictionary, or null.
t_dictionary *packageRecord(const char *name);

// The root watcher: stopped while the installer changes package folders.
void packagesStopWatcher();
void packagesRestartWatcher();
// "package_changed" to the package-manager interface, when one is bound.
void packagesNotifyChanged();
// The one "packages" object (answers "getsubpaths"), made with the roots,
// and the root watcher (answers "filechanged"; tests).
t_object *packagesObject();
t_object *packagesWatcherObject();
// Whether the watcher of the root at index 0 to 2 is started (tests).
bool packagesRootWatched(int i);
// Makes the "packages" object and the watcher once the roots are known.
void packagesMakeObjects();
// The extras menu list is rebuilt after a rescan, when the menu exists.
void packagesRefreshExtras();

// Lets the translation packages be read again and forgets them (tests).
void packagesResetTranslation();

} // namespace tessel::files
