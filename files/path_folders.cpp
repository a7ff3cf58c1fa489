// Folders through path identifiers: reading a folder's entries in their
// sorted order, making folders and finding subfolders, a folder's own name
// and parent, whether a folder holds any file, and copying whole folders.
//
// A folder is read ahead and its entries sorted by name without ASCII case
// (equal names that way keep their byte order).
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "files/fourcc.h"
#include "files/path_text.h"
#include "files/visited_folders.h"
#include "kernel/char_class.h"
#include "platform/file_system.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/string_object.h"

struct _pathfolder {
    t_fileentry current;
    t_pathentry folder;
    int32_t count = 0;   // entries read
    int32_t folders = 0; // folders among them
    struct Item {
        std::string name;
        bool folder;
    };
    std::vector<Item> items; // read ahead, sorted
    size_t next = 0;
};

using namespace tessel;
using namespace tessel::files;

namespace {

// ASCII letters compare without their case; names equal that way keep the
// byte order between them, so the order is the same on every run.
bool beforeInFolder(const std::string &a, const std::string &b) {
    int order = tessel::kernel::compareIgnoringCase(a, b);
    return order != 0 ? order < 0 : a < b;
}

bool folderRecord(t_pathid path, t_pathentry *out) {
    if (path > 0) return false;
    t_pathentry *entry = path_indexlookup(path);
    if (!entry) return false;
    *out = *entry;
    return true;
}

t_pathid registerNative(const char *native) {
    t_pathentry entry;
    if (pathentry_fromfolder(&entry, native) != 0) return 0;
    return path_id_ensure(&entry);
}

bool isExcluded(t_atomarray *excluded, const char *name) {
    if (!excluded) return false;
    t_atom_long n = atomarray_getsize(excluded);
    for (t_atom_long i = 0; i < n; ++i) {
        t_atom a;
        if (atomarray_getindex(excluded, i, &a) != 0 || !atomisstring(&a)) continue;
        const char *text = string_getptr(static_cast<t_string *>(atom_getobj(&a)));
        if (text && strcmp(text, name) == 0) return true;
    }
    return false;
}

// Copies the source folder's entries into the destination folder. The
// folder the whole copy goes to (`top`) may lie inside the source: it is not
// copied into itself. `depth` bounds the walk, so a loop of linked folders
// cannot run away.
int16_t copyEntries(t_pathid src, t_pathid dst, t_pathid top, int16_t recursive, t_atomarray *excluded, int depth) {
    if (depth > 64) return -1;
    t_pathfolder *folder = path_openfolder(src);
    if (!folder) return -1;
    int16_t result = 0;
    t_fourcc type;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(folder, &type, name, PATH_NEXT_BUNDLEASFOLDER)) {
        if (isExcluded(excluded, name)) continue;
        bool isFolder = folder->current.flags & FILEENTRY_FOLDER;
        if (!isFolder) {
            if (path_copyfile(src, name, dst, name) != 0) result = -1;
            continue;
        }
        if (!recursive) continue;
        t_pathid sub = 0;
        if (path_getsubfolder(src, name, &sub) != 0) {
            result = -1;
            continue;
        }
        if (path_isinside(sub, top)) continue;
        t_pathid made = 0;
        if (path_createfolder(dst, name, &made) != 0 ||
            copyEntries(sub, made, top, recursive, excluded, depth + 1) != 0)
            result = -1;
    }
    path_closefolder(folder);
    return result;
}

// Whether the folder and the folders inside it hold no file but hidden
// ones (names beginning with "."). A folder the walk met before (through a
// link) adds nothing; one that cannot be read counts as empty.
bool holdsOnlyHiddenFiles(t_pathid path, VisitedFolders &visited, int depth) {
    if (depth > 64 || !visited.firstVisit(path)) return true;
    t_pathfolder *folder = path_openfolder(path);
    if (!folder) return true;
    bool empty = true;
    t_fourcc type;
    char name[MAX_PATH_CHARS];
    while (empty && path_foldernextfile(folder, &type, name, PATH_NEXT_BUNDLEASFOLDER)) {
        if (!(folder->current.flags & FILEENTRY_FOLDER)) {
            empty = name[0] == '.';
            continue;
        }
        t_pathid sub = 0;
        if (path_getsubfolder(path, name, &sub) == 0) empty = holdsOnlyHiddenFiles(sub, visited, depth + 1);
    }
    path_closefolder(folder);
    return empty;
}

} // namespace

int16_t path_folderisempty(t_pathid path) {
    VisitedFolders visited;
    return holdsOnlyHiddenFiles(path, visited, 0) ? 1 : 0;
}

t_pathfolder *path_openfolder(t_pathid path) {
    t_pathentry record;
    if (!folderRecord(path, &record) || !record.folder) return nullptr;
    std::vector<std::string> names;
    if (platform::folderNames(record.folder->s_name, &names) != 0) return nullptr;
    auto *folder = new (std::nothrow) t_pathfolder;
    if (!folder) return nullptr;
    try {
        folder->folder = record;
        for (const std::string &name : names) {
            if (name == ".DS_Store") continue;
            char full[MAX_PATH_CHARS];
            platform::FileStatus st;
            // Names the runtime cannot address, links that lead nowhere and
            // items that are neither files nor folders (sockets, devices) are
            // left out.
            if (!joinName(record, name.c_str(), full) || platform::fileStatus(full, &st) != 0) continue;
            if (!st.folder && !st.regular) continue;
            folder->items.push_back({name, st.folder});
            folder->count++;
            if (st.folder) folder->folders++;
        }
        std::sort(folder->items.begin(), folder->items.end(),
                  [](const _pathfolder::Item &a, const _pathfolder::Item &b) { return beforeInFolder(a.name, b.name); });
    } catch (...) {
        delete folder;
        return nullptr;
    }
    memset(&folder->current, 0, sizeof folder->current);
    return folder;
}

int16_t path_foldernextfile(t_pathfolder *folder, t_fourcc *type, char *name, int16_t flags) {
    if (!folder || folder->next >= folder->items.size()) return 0;
    const _pathfolder::Item &item = folder->items[folder->next++];
    t_fileentry &e = folder->current;
    memset(&e, 0, sizeof e);
    joinName(folder->folder, item.name.c_str(), e.path);
    e.folder = folder->folder.id ? folder->folder.id : path_id_ensure(&folder->folder);
    if (item.folder) e.flags |= FILEENTRY_FOLDER;
    t_fourcc t = fileinfo_gettype(&e, (flags & PATH_NEXT_SNIFF) ? 1 : 0);
    if ((flags & PATH_NEXT_BUNDLEASFOLDER) && item.folder) t = fourcc("fold");
    if (type) *type = t;
    if (name) strcpy(name, item.name.c_str());
    return 1;
}

void path_closefolder(t_pathfolder *folder) { delete folder; }

int16_t path_createsubfolder(t_pathid path, const char *name, t_pathid *newpath, int16_t replace) {
    t_pathentry parent;
    char full[MAX_PATH_CHARS];
    if (!isSingleName(name) || !folderRecord(path, &parent) || !joinName(parent, name, full)) return -1;
    platform::FileStatus st;
    bool exists = existingPath(full, &st);
    if (exists && st.folder && replace) {
        if (platform::removeTree(full) != 0) return -1;
        exists = false;
    }
    if (!exists && platform::makeFolder(full) != 0) return -1;
    t_pathid id = registerNative(full);
    if (!id) return -1;
    if (newpath) *newpath = id;
    return 0;
}

int16_t path_createfolder(t_pathid path, const char *name, t_pathid *newpath) {
    return path_createsubfolder(path, name, newpath, 0);
}

int16_t path_getsubfolder(t_pathid path, const char *name, t_pathid *out) {
    t_pathentry parent, sub;
    if (!folderRecord(path, &parent) || pathentry_getsubfolder(&parent, name, &sub) != 0) return -1;
    t_pathid id = path_id_ensure(&sub);
    if (!id) return -1;
    if (out) *out = id;
    return 0;
}

int16_t path_getpath(t_pathid path, const char *name, t_pathid *out) { return path_getsubfolder(path, name, out); }

int16_t path_isfolder(t_pathid path, const char *name, int16_t bundles_are_files) {
    char full[MAX_PATH_CHARS];
    platform::FileStatus st;
    if (!pairPath(path, name ? name : "", full, false) || !existingPath(full, &st) || !st.folder) return 0;
    if (bundles_are_files) {
        const char *slash = strrchr(full, '/');
        if (isBundleName(slash ? slash + 1 : full)) return 0;
    }
    return 1;
}

int16_t path_fileexists(t_pathid path, const char *name) {
    char full[MAX_PATH_CHARS];
    return pairPath(path, name ? name : "", full, true) ? 1 : 0;
}

int16_t path_getname(t_pathid path, char *name, t_pathid *parent) {
    if (name) name[0] = 0;
    t_pathentry record;
    if (!folderRecord(path, &record) || !record.folder) return -1;
    const char *text = record.folder->s_name;
    const char *slash = strrchr(text, '/');
    if (!slash || !slash[1]) return -1; // the root has no name and no parent
    char up[MAX_PATH_CHARS];
    size_t n = slash == text ? 1 : size_t(slash - text);
    memcpy(up, text, n);
    up[n] = 0;
    t_pathid upId = registerNative(up);
    if (!upId) return -1;
    if (name) strcpy(name, slash + 1);
    if (parent) *parent = upId;
    return 0;
}

int16_t path_copyfolder_recursive(t_pathid srcpath, t_pathid dstpath, const char *name, int16_t recursive,
                                  t_pathid *newpath, int16_t keep_existing, t_atomarray *excluded) {
    t_pathentry src, dst;
    char target[MAX_PATH_CHARS];
    if (!folderRecord(srcpath, &src) || !src.folder || !folderRecord(dstpath, &dst) ||
        !joinName(dst, name, target))
        return -1;
    // Making the target anew deletes what is there: never the source or a
    // folder that holds it.
    size_t tn = strlen(target);
    const char *s = src.folder->s_name;
    if (strncmp(s, target, tn) == 0 && (s[tn] == 0 || s[tn] == '/')) return -1;
    t_pathid made = 0;
    if (path_createsubfolder(dstpath, name, &made, keep_existing ? 0 : 1) != 0) return -1;
    if (newpath) *newpath = made;
    return copyEntries(srcpath, made, made, recursive, excluded, 0);
}

int16_t path_copyfolder(t_pathid srcpath, t_pathid dstpath, const char *name, int16_t recursive, t_pathid *newpath) {
    return path_copyfolder_recursive(srcpath, dstpath, name, recursive, newpath, 0, nullptr);
}
