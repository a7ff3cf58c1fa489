// Which folders are reserved: the special folders, and folders that hold a
// project. The search-path code keeps such folders out of the path cache.
#include <cstring>

#include "files/fourcc.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"

using tessel::files::fourcc;

namespace {

const char *folderText(t_pathid id) {
    t_pathentry *entry = id < 0 ? path_indexlookup(id) : nullptr;
    return entry && entry->folder ? entry->folder->s_name : nullptr;
}

// Whether the folder holds a file whose suffix is registered as a project.
bool holdsProject(t_pathid path) {
    t_pathfolder *folder = path_openfolder(path);
    if (!folder) return false;
    bool found = false;
    t_fourcc type;
    char name[MAX_PATH_CHARS];
    while (!found && path_foldernextfile(folder, &type, name, 0)) {
        t_fourcc bySuffix = 0;
        found = fileformat_typeforsuffix(name, &bySuffix) && bySuffix == fourcc("tPrj");
    }
    path_closefolder(folder);
    return found;
}

} // namespace

int16_t path_isinside(t_pathid path, t_pathid folder) {
    if (path == 0 || folder == 0) return 0;
    if (path == folder) return 1;
    const char *inner = folderText(path);
    const char *outer = folderText(folder);
    if (!inner || !outer) return 0;
    size_t n = strlen(outer);
    if (strncmp(inner, outer, n) != 0) return 0;
    // Texts compare byte for byte: a folder that differs in letter case is
    // another folder here.
    return outer[n - 1] == '/' || inner[n] == '/' || inner[n] == 0;
}

int16_t path_isreserved(t_pathid path) {
    if (path >= 0) return 0;
    t_pathid special[] = {path_getapppath(),      path_getsupportpath(),  path_desktopfolder(),
                          path_tempfolder(),      path_userprofilefolder(), path_userdocfolder(),
                          path_makerappdatafolder(), path_commontesselfolder()};
    for (t_pathid s : special)
        if (s && s == path) return 1;
    if (holdsProject(path)) return 1;
    t_pathid parent = 0;
    char name[MAX_PATH_CHARS];
    return path_getname(path, name, &parent) == 0 && holdsProject(parent) ? 1 : 0;
}
