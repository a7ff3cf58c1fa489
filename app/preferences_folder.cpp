// The preferences folder. One name for every interface language, so that
// changing the language keeps the preferences. Nothing is cached: every
// call finds (and, when asked, makes) the folder again.
#include "tessel/app/preferences_folder.h"

#include <string>

#include "platform/special_folders.h"
#include "tessel/files/path.h"

int16_t preferences_path(const char *name, int16_t create, t_pathid *folder) {
    // A name is one folder name: it never reaches outside the maker's folder.
    std::string own = name && *name ? name : "Tessel 7 Preferences";
    if (own.find_first_of("/\\:") != std::string::npos || own == "." || own == "..") return -1;
    std::string appData = tessel::platform::userAppDataFolder(true);
    if (appData.empty()) return -1;
    std::string maker = appData + "/Hollowbrook";
    if (!tessel::platform::makeFolders(maker)) return -1;
    std::string path = maker + "/" + own + " Files";
    t_pathentry entry;
    if (pathentry_fromfolder(&entry, path.c_str()) != 0) {
        if (!create || !tessel::platform::makeFolders(path) || pathentry_fromfolder(&entry, path.c_str()) != 0)
            return -1;
    }
    t_pathid id = path_id_ensure(&entry);
    if (!id) return -1;
    if (folder) *folder = id;
    return 0;
}

int16_t preferences_subpath(const char *name, t_pathid folder, int16_t create, t_pathid *subfolder) {
    t_pathid found = 0;
    if (path_getsubfolder(folder, name, &found) == 0) {
        if (subfolder) *subfolder = found;
        return 0;
    }
    if (!create) return -1;
    return path_createfolder(folder, name, subfolder);
}
