// Files over POSIX descriptors. A File remembers its resolved path so that a
// replacement can be staged in the same folder and renamed over it.
#include "platform/file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {

struct File {
    int fd;
    int access;
    std::string path; // resolved through symbolic links; empty when unknown or never needed
};

struct FileReplacement {
    File *file;
    int fd;
    std::string tempPath;
};

namespace {

int lastError() { return errno ? errno : -1; }

// One call moves at most this much: the system may cut larger transfers.
constexpr uint64_t kMaxTransfer = 0x40000000;

std::string resolvedPath(const char *path) {
    char *real = realpath(path, nullptr);
    if (!real) return path;
    std::string out(real);
    free(real);
    return out;
}

int writeAll(int fd, const char *p, uint64_t count, uint64_t *done) {
    uint64_t total = 0;
    int err = 0;
    while (total < count) {
        uint64_t chunk = count - total < kMaxTransfer ? count - total : kMaxTransfer;
        ssize_t n = write(fd, p + total, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = lastError();
            break;
        }
        if (n == 0) {
            err = ENOSPC;
            break;
        }
        total += uint64_t(n);
    }
    if (done) *done = total;
    return err;
}

} // namespace

File *fileOpen(const char *path, int access, bool create, int *error) {
    int dummy;
    if (!error) error = &dummy;
    *error = 0;
    if (!path || !*path) {
        *error = ENOENT;
        return nullptr;
    }
    int flags = O_CLOEXEC;
    switch (access) {
    case kFileRead: flags |= O_RDONLY; break;
    case kFileWrite: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; access = kFileReadWrite; break;
    }
    if (create) flags |= O_CREAT;
    int fd;
    do {
        fd = open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = lastError();
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        *error = EISDIR;
        return nullptr;
    }
    auto *f = new (std::nothrow) File{fd, access, {}};
    if (!f) {
        close(fd);
        *error = ENOMEM;
        return nullptr;
    }
    // Only a replacement needs the resolved path, and a file opened for
    // reading is never replaced: resolving walks every folder of the path.
    try {
        if (access != kFileRead) f->path = resolvedPath(path);
    } catch (...) {
        f->path.clear(); // no replacement for this file, plain writes still work
    }
    return f;
}

int fileClose(File *f) {
    if (!f) return EBADF;
    int err = close(f->fd) == 0 ? 0 : lastError();
    delete f;
    return err;
}

int fileRead(File *f, void *dst, uint64_t count, uint64_t *done) {
    uint64_t total = 0;
    int err = 0;
    if (!f) err = EBADF;
    auto *p = static_cast<char *>(dst);
    while (!err && total < count) {
        uint64_t chunk = count - total < kMaxTransfer ? count - total : kMaxTransfer;
        ssize_t n = read(f->fd, p + total, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = lastError();
            break;
        }
        if (n == 0) break;
        total += uint64_t(n);
        // A short read is the end of a regular file, or all that a pipe
        // holds now: waiting for more could wait for ever.
        if (uint64_t(n) < chunk) break;
    }
    if (done) *done = total;
    return err;
}

int fileWrite(File *f, const void *src, uint64_t count, uint64_t *done) {
    if (!f) {
        if (done) *done = 0;
        return EBADF;
    }
    return writeAll(f->fd, static_cast<const char *>(src), count, done);
}

int fileSeek(File *f, int64_t offset, int origin, uint64_t *newPosition) {
    if (!f) return EBADF;
    int whence = origin == kFromEnd ? SEEK_END : origin == kFromCurrent ? SEEK_CUR : SEEK_SET;
    off_t at = lseek(f->fd, off_t(offset), whence);
    if (at < 0) return lastError();
    if (newPosition) *newPosition = uint64_t(at);
    return 0;
}

int fileTell(File *f, uint64_t *position) { return fileSeek(f, 0, kFromCurrent, position); }

int fileSize(File *f, uint64_t *size) {
    if (!f) return EBADF;
    struct stat st;
    if (fstat(f->fd, &st) != 0) return lastError();
    if (size) *size = uint64_t(st.st_size);
    return 0;
}

int fileTruncate(File *f, uint64_t size) {
    if (!f) return EBADF;
    if (size > uint64_t(INT64_MAX)) return EINVAL;
    int r;
    do {
        r = ftruncate(f->fd, off_t(size));
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : lastError();
}

int fileDelete(const char *path) {
    if (!path || !*path) return ENOENT;
    return unlink(path) == 0 ? 0 : lastError();
}

FileReplacement *fileReplaceBegin(File *f) {
    if (!f || f->path.empty() || f->access == kFileRead) return nullptr;
    struct stat st;
    // Only regular files: renaming over a device or a pipe would replace the
    // node itself.
    if (fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    off_t keep = lseek(f->fd, 0, SEEK_CUR);
    if (keep < 0) return nullptr;
    if (keep > 0 && f->access == kFileWrite) return nullptr; // the prefix cannot be read

    auto *r = new (std::nothrow) FileReplacement{f, -1, {}};
    if (!r) return nullptr;
    try {
        size_t slash = f->path.rfind('/');
        std::string folder = slash == std::string::npos ? "." : f->path.substr(0, slash);
        std::string base = slash == std::string::npos ? f->path : f->path.substr(slash + 1);
        r->tempPath = folder + "/." + base + ".XXXXXX";
    } catch (...) {
        delete r;
        return nullptr;
    }
    r->fd = mkostemp(r->tempPath.data(), O_CLOEXEC);
    if (r->fd < 0) {
        delete r;
        return nullptr;
    }
    // The new file takes the old one's permissions and, where allowed, owner.
    if (fchmod(r->fd, st.st_mode & 07777) != 0) {
        fileReplaceAbort(r);
        return nullptr;
    }
    if (fchown(r->fd, st.st_uid, st.st_gid) != 0) {
        // Not permitted for another owner's file: the file becomes ours.
    }
    off_t copied = 0;
    char buf[65536];
    while (copied < keep) {
        size_t want = size_t(keep - copied < off_t(sizeof buf) ? keep - copied : off_t(sizeof buf));
        ssize_t n = pread(f->fd, buf, want, copied);
        if (n < 0 && errno == EINTR) continue;
        uint64_t written = 0;
        if (n <= 0 || writeAll(r->fd, buf, uint64_t(n), &written) != 0) {
            fileReplaceAbort(r);
            return nullptr;
        }
        copied += n;
    }
    return r;
}

int fileReplaceWrite(FileReplacement *r, const void *src, uint64_t count) {
    if (!r) return EBADF;
    uint64_t done = 0;
    return writeAll(r->fd, static_cast<const char *>(src), count, &done);
}

int fileReplaceCommit(FileReplacement *r) {
    if (!r) return EBADF;
    int err = 0;
    int r1;
    do {
        r1 = fsync(r->fd);
    } while (r1 != 0 && errno == EINTR);
    if (r1 != 0) err = lastError();
    if (!err && rename(r->tempPath.c_str(), r->file->path.c_str()) != 0) err = lastError();
    if (err) {
        fileReplaceAbort(r);
        return err;
    }
    // The File now stands for the new file; the replaced one is released.
    // The staging descriptor is read-write whatever the old one allowed.
    close(r->file->fd);
    r->file->fd = r->fd;
    r->file->access = kFileReadWrite;
    delete r;
    return 0;
}

void fileReplaceAbort(FileReplacement *r) {
    if (!r) return;
    if (r->fd >= 0) close(r->fd);
    unlink(r->tempPath.c_str());
    delete r;
}

} // namespace tessel::platform
