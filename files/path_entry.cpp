// Folder records and file entries built from path texts: the step from a
// text (or a folder and a child name) to the record of an existing folder,
// and from a full path to its folder record and name.
#include <cstring>

#include "files/path_text.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::files;

namespace {

// A record of an existing folder at a native path; a folder whose name ends
// in ".tso" is a plug-in bundle and still a folder here.
int16_t recordOfFolder(char *native, t_pathentry *entry) {
    tessel::platform::FileStatus st;
    if (!existingPath(native, &st) || !st.folder) return -1;
    entry->id = 0;
    entry->folder = gensym(native);
    return 0;
}

} // namespace

int16_t pathentry_fromfolder(t_pathentry *entry, const char *path) {
    if (!entry) return -1;
    entry->id = 0;
    char native[MAX_PATH_CHARS];
    if (!path || !nativeAbsolute(path, native)) return -1;
    return recordOfFolder(native, entry);
}

int16_t pathentry_getsubfolder(const t_pathentry *parent, const char *name, t_pathentry *out) {
    if (!parent || !out) return -1;
    char native[MAX_PATH_CHARS];
    if (!isSingleName(name) || !joinName(*parent, name, native)) return -1;
    t_pathentry made;
    if (recordOfFolder(native, &made) != 0) return -1;
    *out = made; // the output may be the parent record itself
    return 0;
}

int16_t fileinfo_fromfullpath(t_fileentry *entry, const char *fullpath) {
    if (!entry) return -1;
    memset(entry, 0, sizeof *entry);
    char native[MAX_PATH_CHARS];
    tessel::platform::FileStatus st;
    if (!fullpath || !nativeAbsolute(fullpath, native) || !existingPath(native, &st)) return -1;
    strcpy(entry->path, native);
    if (st.folder) entry->flags |= FILEENTRY_FOLDER;
    return 0;
}

int16_t pathentry_fromname(const char *fullpath, t_pathentry *entry, char *name) {
    if (name) name[0] = 0;
    t_fileentry file;
    if (fileinfo_fromfullpath(&file, fullpath) != 0) return -1;
    const char *path = file.path;
    const char *slash = strrchr(path, '/');
    const char *last = slash ? slash + 1 : path;
    if ((file.flags & FILEENTRY_FOLDER) && !isBundleName(last)) {
        if (!entry) return -1;
        entry->id = 0;
        entry->folder = gensym(path);
        return 0;
    }
    // A file, or a bundle folder that counts as a file: its folder and name.
    if (!slash || !*last) return -1;
    char parent[MAX_PATH_CHARS];
    size_t n = slash == path ? 1 : size_t(slash - path);
    memcpy(parent, path, n);
    parent[n] = 0;
    t_pathentry folder;
    if (pathentry_fromfolder(&folder, parent) != 0) return -1;
    if (entry) *entry = folder;
    if (name) strcpy(name, last);
    return 0;
}
