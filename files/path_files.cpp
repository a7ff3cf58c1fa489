// Files through path identifiers: opening and creating the files behind
// t_sysfile, their type, dates and size, copying, moving, renaming and
// deleting. Folder identifiers reach the file system through the full path
// of the (path, name) pair; positive identifiers reach an open container
// through the container code's functions, for opening and type queries only.
//
// Copies are staged beside their target and renamed into place
// (platform/file_system.h); a move refuses an existing target.
//
// Files that replace an older one whole (device files, containers made by
// xpcoll_create, templates) are written under a temporary name beside it and
// renamed over it (replaceFile), so a failed write leaves the old file and
// there is no moment without one.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "files/fourcc.h"
#include "files/container_volumes.h"
#include "files/file_types_internal.h"
#include "files/path_files_internal.h"
#include "files/path_text.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "runtime/sysfile.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

// Null means no table is installed; containerVolumes() hides that from callers, who test the
// single function they need instead.
std::atomic<const ContainerVolumes *> installedVolumes{nullptr};

// Returns 0 with *out set, or -1 with *out untouched, so both callers null their result before
// coming here.
int16_t openNative(const char *full, int access, bool create, t_sysfile **out) {
    int err = 0;
    platform::File *file = platform::fileOpen(full, access, create, &err);
    if (!file) return -1;
    t_sysfile *f = runtime::sysfileFromOsFile(file);
    if (!f) {
        platform::fileClose(file); // nothing is left allocated on failure
        return -1;
    }
    *out = f;
    return 0;
}

// The full path and status of an existing item of a (path, name) pair.
bool existingItem(const char *name, t_pathid path, char *full, platform::FileStatus *st) {
    // `st` may be null when the caller needs only the item's existence. `full` must have room for
    // MAX_PATH_CHARS and is filled as a by-product.
    return pairPath(path, name, full, false) && existingPath(full, st);
}

// The result points into `path`, so it lives only as long as that buffer. "/a/b.txt" gives
// "b.txt", "/a/" gives an empty string, and text without a slash comes back whole.
const char *lastComponent(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Only the name decides between the two types; the disk is not asked, so callers must already know
// that the path is a folder.
t_fourcc folderType(const char *path) { return isBundleName(lastComponent(path)) ? fourcc("iLaX") : fourcc("fold"); }

// The binbuf writer's pending commit: its temporary file and its target.
std::mutex commitLock;
// The two names are written and read together under commitLock, so a commit cannot pair one file's
// temporary name with another's target.
std::string commitTemp, commitTarget;

} // namespace

// The table is copied into static storage, so the caller's own need not outlive the call. Null
// uninstalls it.
void installContainerVolumes(const ContainerVolumes *functions) {
    static ContainerVolumes copy;
    if (!functions) {
        installedVolumes.store(nullptr, std::memory_order_release);
        return;
    }
    // The copy is filled before the release store; the acquire load in containerVolumes() then
    // sees a finished table whenever it sees the pointer.
    copy = *functions;
    installedVolumes.store(&copy, std::memory_order_release);
}

// Both possible results have static storage, so the reference stays valid. The empty table is why
// each function is tested before it is called.
const ContainerVolumes &containerVolumes() {
    static const ContainerVolumes none{};
    const ContainerVolumes *v = installedVolumes.load(std::memory_order_acquire);
    return v ? *v : none;
}

// One pair is held at a time: a new call overwrites the last one, and a null name is stored as an
// empty string.
void setPendingCommit(const char *tempName, const char *targetName) {
    std::lock_guard<std::mutex> g(commitLock);
    commitTemp = tempName ? tempName : "";
    commitTarget = targetName ? targetName : "";
}

} // namespace tessel::files

using namespace tessel;
using namespace tessel::files;

// Positive identifiers go to the container code and the rest to the file system. *f is nulled
// first, so a caller that ignores the result finds null after a failure.
int16_t path_opensysfile(const char *name, t_pathid path, t_sysfile **f, int16_t perm) {
    if (!f) return -1;
    *f = nullptr;
    if (path > 0) {
        auto open = containerVolumes().openFile;
        // The container function is handed `f` itself and may have written to it before failing,
        // hence the second reset.
        if (!open || !name || open(name, path, f, perm) != 0) {
            *f = nullptr;
            return -1;
        }
        return 0;
    }
    char full[MAX_PATH_CHARS];
    if (!name || !*name || !pairPath(path, name, full, true)) return -1;
    // Any permission other than the two write values opens for reading, so an unknown value cannot
    // give write access.
    int access = perm == PATH_WRITE_PERM ? platform::kFileWrite
                 : perm == PATH_RW_PERM  ? platform::kFileReadWrite
                                         : platform::kFileRead;
    return openNative(full, access, false, f);
}

// The type argument is ignored, and containers are refused because files can only be created in
// folders.
int16_t path_createsysfile(const char *name, t_pathid path, t_fourcc, t_sysfile **f) {
    if (!f) return -1;
    *f = nullptr;
    if (path > 0 || !name) return -1;
    char last[MAX_PATH_CHARS];
    // A name with separators is split only when the folder is 0 or the default one. With any other
    // folder it goes unsplit to the isSingleName test below.
    if ((path == 0 || path == path_getdefault()) && hasSeparator(name)) {
        // A full path: its folder must exist; the file is made there.
        if (path_frompotentialpathname(name, &path, last) != 0 || !last[0]) return -1;
        // `name` now points into `last`, which is why that buffer is declared outside this block;
        // `path` has been changed to the folder found.
        name = last;
    }
    char full[MAX_PATH_CHARS];
    if (!isSingleName(name) || !pairPath(path, name, full, false)) return -1;
    return openNative(full, platform::kFileReadWrite, true, f);
}

// The record is zeroed before any lookup, so a failure leaves no stale type or flags. `sniff`
// matters for plain files only: neither containers nor folders use it.
int16_t path_extendedfileinfo(const char *name, t_pathid path, t_fileinfo *info, const t_fourcc *types, int16_t count,
                              int16_t sniff) {
    if (!info) return -1;
    memset(info, 0, sizeof *info);
    if (path > 0) {
        auto entryInfo = containerVolumes().entryInfo;
        if (!entryInfo || !name || entryInfo(name, path, info, types, count) != 0) {
            memset(info, 0, sizeof *info);
            return -1;
        }
        // Whatever the container function wrote here is dropped, so an entry in a container never
        // carries the folder flag.
        info->creator = 0;
        info->flags = 0;
        return 0;
    }
    char full[MAX_PATH_CHARS];
    platform::FileStatus st;
    if (!existingItem(name, path, full, &st)) return -1;
    if (st.folder) {
        info->type = folderType(full);
        info->flags = PATH_FILEINFO_FOLDER;
        return 0;
    }
    // Starts at 0, which the caller receives with a successful return if fileTypeOf sets no type.
    t_fourcc type = 0;
    fileTypeOf(lastComponent(full), path, full, &type, types, count, sniff != 0);
    info->type = type;
    return 0;
}

int16_t path_fileinfo(const char *name, t_pathid path, t_fileinfo *info) {
    return path_extendedfileinfo(name, path, info, nullptr, 0, 0);
}

// Nothing is written to the item; the result only tells whether it exists.
int16_t path_setfileinfo(const char *name, t_pathid path, const t_fileinfo *) {
    char full[MAX_PATH_CHARS];
    return existingItem(name, path, full, nullptr) ? 0 : -1;
}

// The type is worked out once and kept in the entry, so `sniff` counts only on the first call.
// path_foldernextfile clears the entry for each item, which starts this afresh.
t_fourcc fileinfo_gettype(t_fileentry *entry, int16_t sniff) {
    if (!entry) return 0;
    if (entry->flags & FILEENTRY_TYPED) return entry->type;
    t_fourcc type = 0;
    // The path and the folder flag must be set before the first call, since the result is then
    // kept.
    if (entry->flags & FILEENTRY_FOLDER) type = folderType(entry->path);
    else
        fileTypeOf(lastComponent(entry->path), entry->folder, entry->path, &type, nullptr, 0, sniff != 0);
    entry->type = type;
    entry->flags |= FILEENTRY_TYPED;
    return type;
}

int16_t path_getfilemoddate(const char *name, t_pathid path, uint64_t *date) {
    char full[MAX_PATH_CHARS];
    platform::FileStatus st;
    if (!existingItem(name, path, full, &st)) return -1;
    if (date) *date = dateFromSystem(st.modified);
    return 0;
}

// The empty name makes the pair stand for the folder itself.
int16_t path_getmoddate(t_pathid path, uint64_t *date) { return path_getfilemoddate("", path, date); }

int16_t path_getfilecreationdate(const char *name, t_pathid path, uint64_t *date) {
    char full[MAX_PATH_CHARS];
    platform::FileStatus st;
    if (!existingItem(name, path, full, &st)) return -1;
    if (date) *date = dateFromSystem(st.created);
    return 0;
}

// Folders are accepted as well as files, since only existence is checked.
int16_t path_setfilemoddate(const char *name, t_pathid path, uint64_t date) {
    char full[MAX_PATH_CHARS];
    if (!existingItem(name, path, full, nullptr)) return -1;
    return platform::setModified(full, dateToSystem(date)) == 0 ? 0 : -1;
}

int16_t path_getfilesize(const char *name, t_pathid path, uint64_t *size) {
    char full[MAX_PATH_CHARS];
    platform::FileStatus st;
    if (!existingItem(name, path, full, &st)) return -1;
    if (size) *size = st.size;
    return 0;
}

// Works from a path record instead of an identifier. Both outputs are zeroed first, so they read 0
// after a failure.
int16_t pathentry_filedatesize(const t_pathentry *entry, const char *name, uint64_t *date, uint64_t *size) {
    if (date) *date = 0;
    if (size) *size = 0;
    char full[MAX_PATH_CHARS];
    platform::FileStatus st;
    if (!entry || !joinName(*entry, name, full) || !existingPath(full, &st)) return -1;
    if (date) *date = dateFromSystem(st.modified);
    if (size) *size = st.size;
    return 0;
}

int16_t path_copyfile(t_pathid srcpath, const char *srcname, t_pathid dstpath, const char *dstname) {
    // Tested before the source is looked at: without a target name the call succeeds and copies
    // nothing, even if the source is missing.
    if (!dstname || !*dstname) return 0;
    char from[MAX_PATH_CHARS], to[MAX_PATH_CHARS];
    platform::FileStatus st;
    // Folders are refused here; path_copyfolder walks them and calls this function for each file.
    if (!existingItem(srcname, srcpath, from, &st) || st.folder) return -1;
    if (!isSingleName(dstname) || !pairPath(dstpath, dstname, to, false)) return -1;
    return platform::copyFile(from, to) == 0 ? 0 : -1;
}

int16_t path_movefile(t_pathid srcpath, const char *srcname, t_pathid dstpath, const char *newname) {
    if (!newname || !*newname) return 0;
    char from[MAX_PATH_CHARS], to[MAX_PATH_CHARS];
    // An empty source name would stand for the folder itself, so it is refused. A named subfolder
    // passes and can be moved.
    if (!srcname || !*srcname || !existingItem(srcname, srcpath, from, nullptr)) return -1;
    if (!isSingleName(newname) || !pairPath(dstpath, newname, to, false)) return -1;
    return platform::moveNoReplace(from, to) == 0 ? 0 : -1;
}

// The same folder serves as source and target, so a rename keeps path_movefile's rules, including
// success for an empty new name.
int16_t path_renamefile(const char *name, t_pathid path, const char *newname) {
    return path_movefile(path, name, path, newname);
}

namespace tessel::files {

// Both names lie in the one folder `path`, so the rename stays within a directory. Unlike
// path_movefile, it takes over an existing target.
int16_t replaceFile(const char *from, t_pathid path, const char *to) {
    char source[MAX_PATH_CHARS], target[MAX_PATH_CHARS];
    if (!from || !*from || !existingItem(from, path, source, nullptr)) return -1;
    if (!to || !isSingleName(to) || !pairPath(path, to, target, false)) return -1;
    return std::rename(source, target) == 0 ? 0 : -1;
}

} // namespace tessel::files

int16_t path_deletefile(const char *name, t_pathid path) {
    char full[MAX_PATH_CHARS];
    // The empty name is refused because it would mean the folder; path_deleterecursive is the call
    // that accepts it.
    if (path > 0 || !name || !*name || !existingItem(name, path, full, nullptr)) return -1;
    return platform::fileDelete(full) == 0 ? 0 : -1;
}

// A null or empty name deletes the folder `path` itself. There are two failure values: -1 when the
// item cannot be resolved, 0xffff when removal is refused or fails. The latter is 65535 in an
// int32_t, so test for nonzero, not for a negative result.
int32_t path_deleterecursive(t_pathid path, const char *name) {
    char full[MAX_PATH_CHARS];
    if (path > 0 || !existingItem(name ? name : "", path, full, nullptr)) return -1;
    // The file system root is never handed to removeTree.
    if (strcmp(full, "/") == 0) return 0xffff;
    return platform::removeTree(full) == 0 ? 0 : 0xffff;
}

// Returns -1 when either name cannot be resolved, but the platform's own error number when the
// copy fails.
t_max_err bf_committempfile(t_pathid path, t_fourcc) {
    std::string temp, target;
    {
        // The names are copied out so that the lock is not held during file work and error
        // posting.
        std::lock_guard<std::mutex> g(commitLock);
        temp = commitTemp;
        target = commitTarget;
    }
    char from[MAX_PATH_CHARS], to[MAX_PATH_CHARS];
    if (!existingItem(temp.c_str(), path, from, nullptr)) {
        error("%s: error %d renaming file", temp.c_str(), -1);
        return -1;
    }
    if (!isSingleName(target.c_str()) || !pairPath(path, target.c_str(), to, false)) {
        error("%s: error %d creating file", target.c_str(), -1);
        return -1;
    }
    // The finished file takes the target's place in one step: a failed copy
    // leaves the old target whole.
    int err = platform::copyFile(from, to);
    if (err) {
        error("%s: error %d renaming file", temp.c_str(), err);
        return err;
    }
    t_fileinfo info{};
    path_setfileinfo(target.c_str(), path, &info);
    return 0;
}

// Finds the folder and file name of an open container. The answer is gathered in locals first, so
// a failure leaves both outputs untouched; `name` needs room for the whole found name.
int16_t path_collpathnamefrompath(t_pathid vol, t_pathid *path, char *name) {
    auto containerFile = containerVolumes().containerFile;
    if (vol <= 0 || !containerFile) return -1;
    t_pathid folder = 0;
    char found[MAX_PATH_CHARS] = {0};
    if (containerFile(vol, &folder, found) != 0) return -1;
    if (path) *path = folder;
    if (name) strcpy(name, found);
    return 0;
}

// Resource files do not exist here, so this call and those below report failure or "no" whatever
// they are given.
int16_t path_openresfile(const char *, t_pathid) { return -1; }
int16_t path_openressysfile(const char *, t_pathid, t_sysfile **f, int16_t) {
    // Nulled so that the caller is not left with an old file pointer.
    if (f) *f = nullptr;
    return -1;
}
int16_t path_createressysfile(const char *, t_pathid, t_fourcc, t_sysfile **f) {
    if (f) *f = nullptr;
    return -1;
}
// The outputs are not written, so callers must check the result before reading them.
int16_t path_infoforopensysfile(t_sysfile *, t_pathid *, char *) { return -1; }
int16_t path_fileisresource(const char *, t_pathid) { return 0; }
