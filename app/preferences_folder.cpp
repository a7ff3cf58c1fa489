// The preferences folder: "<name> Files" inside the maker's folder
// "Hollowbrook" of the user's configuration folder. Every call looks again
// and caches nothing, so a folder removed during the run is made anew.
#include "app/preferences_folder.h"

#include <string_view>
#include <sys/stat.h>

#include "files/path_table.h"
#include "platform/special_folders.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path_files.h"

namespace tessel::app {

namespace {

bool isFolder(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder name is one component: no separators, nothing that climbs.
bool isSingleName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The folder, made (with the folders above it) when allowed and missing.
bool haveFolder(const std::string &path, bool create) {
    if (isFolder(path)) return true;
    return create && platform::makeFolders(path);
}

} // namespace

std::string preferencesFolderPath(const char *name, bool create) {
    std::string base = platform::userAppDataFolder(true);
    if (base.empty()) return {};
    std::string maker = base + "/Hollowbrook";
    if (!haveFolder(maker, true)) return {};
    std::string_view own = name && *name ? std::string_view(name) : std::string_view(kPreferencesFolderName);
    if (!isSingleName(own)) return {};
    std::string folder = maker + "/" + std::string(own) + " Files";
    return haveFolder(folder, create) ? folder : std::string();
}

} // namespace tessel::app

t_max_err preferences_path(const char *name, int16_t create, t_pathid *folder) {
    std::string path = tessel::app::preferencesFolderPath(name, create != 0);
    if (path.empty()) return -1;
    t_pathid id = tessel::files::pathTableAdd(path);
    if (id == 0) return -1;
    if (folder) *folder = id;
    return 0;
}

t_max_err preferences_subpath(const char *name, t_pathid folder, int16_t create, t_pathid *subfolder) {
    if (!name || !tessel::app::isSingleName(name)) return -1;
    t_pathid id = 0;
    if (path_getsubfolder(folder, name, &id) == 0) {
        if (subfolder) *subfolder = id;
        return 0;
    }
    if (!create) return -1;
    t_max_err err = path_createfolder(folder, name, &id);
    if (err == 0 && subfolder) *subfolder = id;
    return err;
}
