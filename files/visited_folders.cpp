#include "files/visited_folders.h"

#include "platform/file_system.h"

namespace tessel::files {

bool folderIdentity(t_pathid folder, FolderIdentity *out) {
    char native[MAX_PATH_CHARS] = "";
    platform::FileStatus st;
    // The whole path: a folder deep enough to pass the 511 characters of a
    // system path is still a folder the walk must look into.
    if (path_topotentialname(folder, "", native, 0) != 0 || !native[0] || platform::fileStatus(native, &st) != 0)
        return false;
    *out = {st.device, st.node};
    return true;
}

bool VisitedFolders::firstVisit(t_pathid folder) {
    FolderIdentity id;
    return folderIdentity(folder, &id) && seen_.insert(id).second;
}

} // namespace tessel::files
