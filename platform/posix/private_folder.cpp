// Private folders over POSIX: lstat for the checks (so a link is seen as a
// link), mkstemp for temporary files (created exclusively, never through a
// planted name), rename for the atomic replacement.
#include "platform/private_folder.h"

#include "platform/executable.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {

namespace {

int lastError() { return errno ? errno : EIO; }

int writeAll(int fd, const char *p, uint64_t n) {
    while (n) {
        ssize_t w = write(fd, p, n > 0x40000000 ? 0x40000000 : size_t(n));
        if (w < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (w == 0) return ENOSPC;
        p += w;
        n -= uint64_t(w);
    }
    return 0;
}

} // namespace

std::string userTempFolder() {
    const char *t = getenv("TMPDIR");
    std::string folder = (t && t[0] == '/') ? t : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string executableName() {
    std::string path = executablePath();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int checkPrivateFolder(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return lastError();
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) return EPERM;
    return 0;
}

int makePrivateFolder(const std::string &path) {
    if (path.empty()) return ENOENT;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return lastError();
    return checkPrivateFolder(path);
}

int makeNewPrivateFolder(const std::string &path) {
    if (path.empty()) return ENOENT;
    if (mkdir(path.c_str(), 0700) != 0) return lastError();
    return checkPrivateFolder(path);
}

int writeFileReplacing(const std::string &folder, const std::string &name, const void *data, uint64_t size) {
    if (name.empty() || name.find('/') != std::string::npos) return EINVAL;
    std::string temp = folder + "/." + name + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return lastError();
    int err = writeAll(fd, static_cast<const char *>(data), size);
    if (!err && fsync(fd) != 0) err = lastError();
    if (close(fd) != 0 && !err) err = lastError();
    if (!err && rename(temp.c_str(), (folder + "/" + name).c_str()) != 0) err = lastError();
    if (err) unlink(temp.c_str());
    return err;
}

int clearFolderFiles(const std::string &path) {
    DIR *d = opendir(path.c_str());
    if (!d) return lastError();
    int err = 0;
    while (dirent *e = readdir(d)) {
        std::string full = path + "/" + e->d_name;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (unlink(full.c_str()) != 0 && !err) err = lastError();
    }
    closedir(d);
    // Only an empty folder goes: subfolders (of containers still open) stay.
    if (rmdir(path.c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST && !err) err = lastError();
    return err;
}

int deleteFolderTree(const std::string &path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return ec ? ec.value() : 0;
}

} // namespace tessel::platform
