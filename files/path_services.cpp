// The path services the system-file layer stands on: files of the
// operating system opened, created and deleted by folder and name. Folders
// come from the path table; containers (positive identifiers) are not open
// in this form, so their files are never found.
#include <cerrno>
#include <mutex>
#include <vector>

#include "files/path_table.h"
#include "platform/file.h"
#include "platform/special_folders.h"
#include "runtime/sysfile.h"
#include "tessel/files/path.h"

namespace tessel::files {

namespace {
std::mutex tableMutex;
std::vector<std::string> &table() {
    static std::vector<std::string> folders;
    return folders;
}
} // namespace

t_pathid pathTableAdd(const std::string &folder) {
    std::lock_guard<std::mutex> g(tableMutex);
    auto &t = table();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == folder) return t_pathid(-int(i) - 1);
    if (t.size() >= 32767) return 0;
    t.push_back(folder);
    return t_pathid(-int(t.size()));
}

bool pathTableFolder(t_pathid path, std::string *folder) {
    if (path > 0) return false;
    if (path == 0) {
        *folder = platform::currentFolder();
        return !folder->empty();
    }
    std::lock_guard<std::mutex> g(tableMutex);
    size_t index = size_t(-int(path) - 1);
    if (index >= table().size()) return false;
    *folder = table()[index];
    return true;
}

bool pathTableFilePath(const char *name, t_pathid path, std::string *out) {
    if (!name || !*name || path > 0) return false;
    if (path == 0 && name[0] == '/') {
        *out = name;
        return true;
    }
    std::string folder;
    if (!pathTableFolder(path, &folder)) return false;
    if (folder.empty() || folder.back() != '/') folder += '/';
    *out = folder + name;
    return true;
}

} // namespace tessel::files

namespace {

// The file's path, or an error number when there is none.
int filePath(const char *name, t_pathid path, std::string *out) {
    try {
        return tessel::files::pathTableFilePath(name, path, out) ? 0 : ENOENT;
    } catch (...) {
        return ENOMEM;
    }
}

int openFile(const char *name, t_pathid path, int access, bool create, t_sysfile **out) {
    *out = nullptr;
    std::string full;
    int err = filePath(name, path, &full);
    if (err) return err;
    tessel::platform::File *file = tessel::platform::fileOpen(full.c_str(), access, create, &err);
    if (!file) return err ? err : -1;
    t_sysfile *f = tessel::runtime::sysfileFromOsFile(file);
    if (!f) {
        tessel::platform::fileClose(file); // nothing is left allocated on failure
        return ENOMEM;
    }
    *out = f;
    return 0;
}

} // namespace

int16_t path_opensysfile(const char *name, t_pathid path, t_sysfile **f, int16_t perm) {
    if (!f) return -1;
    int access = perm == PATH_WRITE_PERM ? tessel::platform::kFileWrite
                 : perm == PATH_RW_PERM  ? tessel::platform::kFileReadWrite
                                         : tessel::platform::kFileRead;
    int err = openFile(name, path, access, false, f);
    // Error numbers of this system fit 16 bits; anything else is just failure.
    return err == 0 ? 0 : (err > 0 && err < 32768 ? int16_t(err) : int16_t(-1));
}

t_max_err path_createsysfile(const char *name, t_pathid path, t_fourcc, t_sysfile **f) {
    if (!f) return -1;
    return openFile(name, path, tessel::platform::kFileReadWrite, true, f) == 0 ? 0 : -1;
}

t_max_err path_deletefile(const char *name, t_pathid path) {
    std::string full;
    int err = filePath(name, path, &full);
    if (!err) err = tessel::platform::fileDelete(full.c_str());
    return t_max_err(err);
}
