// The temporary folders of containers. The global folder has a name anyone
// can predict, so it is used only when it is a real folder owned by this
// user that nobody else can write; files go into it under a temporary name
// and are renamed into place.
#include "files/container_tempfolder.h"
#include "files/program_search_path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "files/application_services.h"
#include "files/folder_ids.h"
#include "platform/private_folder.h"
#include "tessel/files/container_load.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace {

constexpr int kFolderTries = 16;

std::mutex folderMutex;
std::string globalPath; // empty: none could be determined
t_pathid globalId = 0;  // 0 until the folder exists

// The container folders by container: their ids are path identifiers, and
// the path is needed to delete them.
std::unordered_map<const t_xpcoll *, std::string> &ownFolders() {
    static std::unordered_map<const t_xpcoll *, std::string> folders;
    return folders;
}

// The container's name without its folder and its suffix (unless the '.'
// is its first character).
std::string baseName(const t_xpcoll *x) {
    std::string name = x->name ? x->name->s_name : "";
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) name.erase(dot);
    return name;
}

} // namespace

namespace tessel::files {

bool isSingleNameComponent(const char *name) {
    if (!name || !*name) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return !std::strpbrk(name, "/\\");
}

bool globalTempFolder(std::string *path, t_pathid *id) {
    std::lock_guard<std::mutex> g(folderMutex);
    if (globalPath.empty() || !globalId || platform::checkPrivateFolder(globalPath) != 0) return false;
    if (path) *path = globalPath;
    if (id) *id = globalId;
    return true;
}

void makeContainerTempFolder(t_xpcoll *x) {
    x->tempfolder = 0;
    std::string global;
    if (!globalTempFolder(&global, nullptr)) return;
    // The folder must be new: one left by an earlier run or made by another
    // instance under the same unique name would be shared, and freeing
    // either container would delete the other's files.
    std::string folder;
    int err = EEXIST;
    for (int tries = 0; tries < kFolderTries && err == EEXIST; ++tries) {
        t_symbol *unique = symbol_unique();
        folder = global + "/" + baseName(x) + "_coll_" + (unique ? unique->s_name : "");
        err = platform::makeNewPrivateFolder(folder);
    }
    if (err) return;
    t_pathid id = folderPathId(folder);
    if (!id) return;
    std::lock_guard<std::mutex> g(folderMutex);
    ownFolders()[x] = folder;
    x->tempfolder = id;
}

void deleteContainerTempFolder(t_xpcoll *x) {
    std::string folder;
    {
        std::lock_guard<std::mutex> g(folderMutex);
        auto it = ownFolders().find(x);
        if (it == ownFolders().end()) return;
        folder = it->second;
        ownFolders().erase(it);
    }
    x->tempfolder = 0;
    if (platform::checkPrivateFolder(folder) == 0) platform::deleteFolderTree(folder);
}

void deleteOpenContainerTempFolders() {
    std::unordered_map<const t_xpcoll *, std::string> folders;
    {
        std::lock_guard<std::mutex> g(folderMutex);
        folders.swap(ownFolders());
    }
    for (auto &[x, folder] : folders) {
        // Only live containers are in the map: freeing one takes it out.
        const_cast<t_xpcoll *>(x)->tempfolder = 0;
        if (platform::checkPrivateFolder(folder) == 0) platform::deleteFolderTree(folder);
    }
}

std::string containerTempFolderPath(const t_xpcoll *x) {
    std::lock_guard<std::mutex> g(folderMutex);
    auto it = ownFolders().find(x);
    return it == ownFolders().end() ? std::string() : it->second;
}

} // namespace tessel::files

void xpcoll_tempfolder_init(void) {
    std::string temp = tessel::platform::userTempFolder();
    std::string program = tessel::platform::executableName();
    std::lock_guard<std::mutex> g(folderMutex);
    globalId = 0;
    if (temp.empty() || program.empty()) {
        globalPath.clear();
        error("xpcoll: Unable to GetTempPath().");
        return;
    }
    size_t dot = program.rfind('.');
    if (dot != std::string::npos) program.erase(dot);
    // Another instance of the program has the folder of its plain name:
    // emptying it would take files from under it.
    globalPath = temp + "/" + program + "64" + tessel::files::applicationRunFolderTag();
}

void xpcoll_tempfolder_addtopath(void) {
    std::string folder;
    // Only a folder that is private to this user may join PATH.
    if (!tessel::files::globalTempFolder(&folder, nullptr)) return;
    tessel::files::appendToProgramSearchPath(folder);
}

void xpcoll_tempfolder_clear(void) {
    std::string folder;
    {
        std::lock_guard<std::mutex> g(folderMutex);
        folder = globalPath;
    }
    // Never delete in a folder that someone else could have planted.
    if (folder.empty() || tessel::platform::checkPrivateFolder(folder) != 0) return;
    tessel::platform::clearFolderFiles(folder);
    std::lock_guard<std::mutex> g(folderMutex);
    if (tessel::platform::checkPrivateFolder(folder) != 0) globalId = 0;
}

void xpcoll_tempfolder_create(void) {
    std::string folder;
    {
        std::lock_guard<std::mutex> g(folderMutex);
        folder = globalPath;
        globalId = 0;
    }
    if (folder.empty()) return;
    if (int err = tessel::platform::makePrivateFolder(folder)) {
        error("xpcoll: temporary folder %s is not a private folder of this user (error %d)", folder.c_str(), err);
        return;
    }
    t_pathid id = tessel::files::folderPathId(folder);
    {
        std::lock_guard<std::mutex> g(folderMutex);
        globalId = id;
    }
    static bool onPath = false; // once per run
    if (id && !onPath) {
        onPath = true;
        xpcoll_tempfolder_addtopath();
    }
}
