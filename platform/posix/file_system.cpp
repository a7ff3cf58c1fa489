// The file system over POSIX calls. Copies are staged beside their target
// and renamed into place, as the file layer's replacements are.
#include "platform/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tessel::platform {

namespace {

int lastError() { return errno ? errno : -1; }

int writeAll(int fd, const char *p, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) return ENOSPC;
        p += n;
        count -= size_t(n);
    }
    return 0;
}

} // namespace

namespace {

FileStatus statusOf(unsigned mode, uint64_t size, int64_t modified, int32_t nanoseconds, uint64_t device,
                    uint64_t node) {
    FileStatus s;
    s.folder = S_ISDIR(mode);
    s.regular = S_ISREG(mode);
    s.executable = (mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    s.size = size;
    s.modified = modified;
    s.modifiedNanoseconds = nanoseconds;
    s.created = modified;
    s.device = device;
    s.node = node;
    return s;
}

} // namespace

bool isSymbolicLink(const char *path) {
    struct stat st;
    return path && *path && lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

int fileStatus(const char *path, FileStatus *out) {
    if (!path || !*path) return ENOENT;
    FileStatus s;
#ifdef STATX_BTIME
    // One look at the path gives the birth time with the rest; stat is the
    // fallback where the system has no statx or a sandbox refuses it.
    struct statx sx;
    if (statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        s = statusOf(sx.stx_mode, uint64_t(sx.stx_size), int64_t(sx.stx_mtime.tv_sec), int32_t(sx.stx_mtime.tv_nsec),
                     uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor)), uint64_t(sx.stx_ino));
        if (sx.stx_mask & STATX_BTIME) s.created = int64_t(sx.stx_btime.tv_sec);
        if (out) *out = s;
        return 0;
    }
    if (errno != ENOSYS && errno != EPERM) return lastError();
#endif
    struct stat st;
    if (stat(path, &st) != 0) return lastError();
    s = statusOf(st.st_mode, uint64_t(st.st_size), int64_t(st.st_mtim.tv_sec), int32_t(st.st_mtim.tv_nsec),
                 uint64_t(st.st_dev), uint64_t(st.st_ino));
    if (out) *out = s;
    return 0;
}

std::string resolvedPath(const char *path) {
    if (!path || !*path) return {};
    char *real = realpath(path, nullptr);
    if (!real) return {};
    std::string out = real;
    std::free(real);
    return out;
}

int folderNames(const char *path, std::vector<std::string> *names) {
    if (!path || !*path) return ENOENT;
    DIR *d = opendir(path);
    if (!d) return lastError();
    int err = 0;
    try {
        for (;;) {
            errno = 0;
            struct dirent *e = readdir(d);
            if (!e) {
                err = errno;
                break;
            }
            const char *n = e->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
            names->emplace_back(n);
        }
    } catch (...) {
        err = ENOMEM;
    }
    closedir(d);
    return err;
}

int makeFolder(const char *path) {
    if (!path || !*path) return ENOENT;
    return mkdir(path, 0777) == 0 ? 0 : lastError();
}

int removeTree(const char *path) {
    if (!path || !*path) return ENOENT;
    try {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        return ec ? (ec.value() ? ec.value() : -1) : 0;
    } catch (...) {
        return ENOMEM;
    }
}

int moveNoReplace(const char *from, const char *to) {
    if (!from || !*from || !to || !*to) return ENOENT;
    // renameat2 refuses atomically when the target exists; file systems that
    // lack it get the check-then-rename fallback.
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return lastError();
    struct stat st;
    if (lstat(to, &st) == 0) return EEXIST;
    return rename(from, to) == 0 ? 0 : lastError();
}

int copyFile(const char *from, const char *to) {
    if (!from || !*from || !to || !*to) return ENOENT;
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return lastError();
    struct stat st;
    if (fstat(in, &st) != 0) {
        int err = lastError();
        close(in);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        close(in);
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    std::string staging;
    try {
        std::string target(to);
        size_t slash = target.rfind('/');
        std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
        std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
        staging = folder + (folder == "/" ? "." : "/.") + base + ".XXXXXX";
    } catch (...) {
        close(in);
        return ENOMEM;
    }
    int out = mkostemp(staging.data(), O_CLOEXEC);
    if (out < 0) {
        int err = lastError();
        close(in);
        return err;
    }
    int err = fchmod(out, st.st_mode & 0777) == 0 ? 0 : lastError();
    char buf[65536];
    while (!err) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = lastError();
        if (n <= 0) break;
        err = writeAll(out, buf, size_t(n));
    }
    if (!err && fsync(out) != 0) err = lastError();
    close(in);
    if (close(out) != 0 && !err) err = lastError();
    if (!err && rename(staging.c_str(), to) != 0) err = lastError();
    if (err) unlink(staging.c_str());
    return err;
}

int setModified(const char *path, int64_t seconds) {
    if (!path || !*path) return ENOENT;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, path, times, 0) == 0 ? 0 : lastError();
}

} // namespace tessel::platform
