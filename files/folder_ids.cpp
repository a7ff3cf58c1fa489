// The path-table calls of the container and plug-in code, in one place.
#include "files/folder_ids.h"

#include "files/path_table.h"

namespace tessel::files {

t_pathid folderPathId(const std::string &folder) {
    try {
        return pathTableAdd(folder);
    } catch (...) {
        return 0;
    }
}

bool fileFullPath(const char *name, t_pathid path, std::string *out) {
    try {
        return pathTableFilePath(name, path, out);
    } catch (...) {
        return false;
    }
}

} // namespace tessel::files
