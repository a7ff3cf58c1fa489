// Folders with fixed roles, found where this system keeps them: the XDG user
// folders for documents and desktop, the home folder as the profile folder,
// the maker's folder in the user's configuration folder, the shared data
// folder for all users, and the application's temporary folder in the
// preferences folder (of its own when another instance of the program has
// the shared one). Path initialisation sets the application and support
// folders.
#include "files/special_folders_internal.h"

#include <atomic>
#include <mutex>
#include <string>

#include "files/application_services.h"
#include "files/special_folders_internal.h"
#include "platform/executable.h"
#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "tessel/files/path.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

std::atomic<t_pathid> applicationFolder{0};
std::atomic<t_pathid> supportFolder{0};
std::atomic<t_pathid> commonProductFolder{0};

t_pathid registerFolder(const std::string &path) {
    if (path.empty()) return 0;
    t_pathentry entry;
    if (pathentry_fromfolder(&entry, path.c_str()) != 0) return 0;
    return path_id_ensure(&entry);
}

std::string folderText(t_pathid id) {
    t_pathentry *entry = id < 0 ? path_indexlookup(id) : nullptr;
    return entry && entry->folder ? entry->folder->s_name : std::string();
}

// The run's temporary folder, once the run made it.
std::mutex tempLock;
std::string tempMade;

std::string executableName() {
    std::string exe = platform::executablePath();
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

} // namespace

std::string tempFolderName(const std::string &executable) {
    std::string base = executable;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    if (base.size() > 20) base.erase(19);
    return "temp64-" + base;
}

void removeTemporaryFolder() {
    std::lock_guard<std::mutex> g(tempLock);
    if (tempMade.empty()) return;
    platform::removeTree(tempMade.c_str());
}

void setApplicationFolder(t_pathid id) { applicationFolder.store(id, std::memory_order_release); }
void setSupportFolder(t_pathid id) { supportFolder.store(id, std::memory_order_release); }

t_symbol *referenceFolder(int type) {
    t_pathid id = 0;
    switch (type) {
    case PATH_TYPE_RELATIVE: id = path_getapppath(); break;
    case PATH_TYPE_SUPPORT: id = path_getsupportpath(); break;
    case PATH_TYPE_DESKTOP: id = path_desktopfolder(); break;
    case PATH_TYPE_HOME: id = path_userprofilefolder(); break;
    case PATH_TYPE_TEMPFOLDER: id = path_tempfolder(); break;
    case PATH_TYPE_USERPRODUCT: id = path_usertesselfolder(); break;
    default: return nullptr;
    }
    t_pathentry *entry = id < 0 ? path_indexlookup(id) : nullptr;
    return entry ? entry->folder : nullptr;
}

} // namespace tessel::files

using namespace tessel;
using namespace tessel::files;

t_pathid path_getapppath(void) { return applicationFolder.load(std::memory_order_acquire); }

t_pathid path_getsupportpath(void) { return supportFolder.load(std::memory_order_acquire); }

t_pathid path_tempfolder(void) {
    // The first request of the run empties the folder: what an earlier run
    // left there is gone. Later requests find it.
    std::lock_guard<std::mutex> g(tempLock);
    t_pathid prefs = 0;
    if (applicationPreferencesPath(nullptr, 1, &prefs) != 0) return 0;
    std::string folder = folderText(prefs);
    if (folder.empty()) return 0;
    // Another instance of the program has the folder of its plain name.
    std::string path = folder + "/" + tempFolderName(executableName()) + applicationRunFolderTag();
    if (tempMade.empty()) {
        platform::removeTree(path.c_str());
        platform::makeFolder(path.c_str());
        tempMade = path;
    } else {
        platform::makeFolder(path.c_str()); // gone since the shutdown step removed it
    }
    t_pathid id = registerFolder(path);
    if (!id && platform::makeFolder(path.c_str()) == 0) id = registerFolder(path);
    return id;
}

t_pathid path_userdocfolder(void) {
    std::string docs = platform::userDocumentsFolder();
    if (docs.empty()) {
        error("error locating user-domain My Documents folder");
        return 0;
    }
    platform::makeFolders(docs);
    t_pathid id = registerFolder(docs);
    if (!id) error("error %d getting path to user-domain My Documents folder", -1);
    return id;
}

namespace {
constexpr const char *kUserProductFolder = "Tessel 7";
} // namespace

t_pathid path_usertesselfolder(void) {
    std::string docs = folderText(path_userdocfolder());
    return docs.empty() ? 0 : registerFolder(docs + (docs == "/" ? "" : "/") + kUserProductFolder);
}

namespace tessel::files {

t_pathid userProductFolder(bool create) {
    t_pathid home = path_usertesselfolder(), docs = 0;
    if (!home && create && (docs = path_userdocfolder()) != 0 && path_createfolder(docs, kUserProductFolder, &home) != 0)
        home = 0;
    return home;
}

} // namespace tessel::files

t_pathid path_commontesselfolder(void) {
    t_pathid known = commonProductFolder.load(std::memory_order_acquire);
    if (known) return known;
    t_pathid id = registerFolder(platform::commonAppDataFolder() + "/Tessel 7");
    if (id) commonProductFolder.store(id, std::memory_order_release);
    return id;
}

t_pathid path_makerappdatafolder(void) {
    std::string appData = platform::userAppDataFolder(true);
    return appData.empty() ? 0 : registerFolder(appData + "/Hollowbrook");
}

t_pathid path_desktopfolder(void) {
    t_pathid id = registerFolder(platform::userDesktopFolder());
    if (!id) cpost("Tessel cannot find the Desktop directory!");
    return id;
}

t_pathid path_userprofilefolder(void) {
    t_pathid id = registerFolder(platform::userHomeFolder());
    if (!id) cpost("Tessel cannot find the user profile directory!");
    return id;
}

int16_t path_tfl_getapppath(char *text) {
    if (!text) return -1;
    text[0] = 0;
    // The system names the running executable; nothing needs to be searched.
    std::string exe = platform::executablePath();
    platform::FileStatus st;
    if (exe.empty() || platform::fileStatus(exe.c_str(), &st) != 0 || !st.regular ||
        path_nameconform(exe.c_str(), text, PATH_STYLE_DEFAULT, PATH_TYPE_ABSOLUTE) != 0) {
        text[0] = 0;
        cpost("Could not locate the Tessel executable. The Tessel installation is probably broken.\n");
        return -1;
    }
    return 0;
}
