// The fast path cache: file records of whole folders, indexed by the
// lower-cased full name (the first file registered under a name answers
// exact lookups) and by the lower-cased base name (all files of a base name,
// for completion with a type list). Each folder record watches its folder;
// a change reaches the cache's folder-changed function through a deferred
// call, so the folder record, whose watcher is the one calling, is never
// freed under its own feet. Main thread only.
//
// Ownership: the cache owns its folder records and its single-file records;
// a folder record owns its file records; the two name indexes refer to file
// records without owning them, and a record leaves both when it is freed.
//
// The application's cache (made at start-up step 40) mirrors the search list;
// of two files with one full name the first folder registered wins and the
// second warns once; completion by base name answers from the lowest place in
// the list. File lookup asks it through pathCacheLookup.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "files/file_types_internal.h"
#include "files/fourcc.h"
#include "files/path_cache.h"
#include "files/locatefile_internal.h"
#include "files/path_text.h"
#include "kernel/char_class.h"
#include "kernel/main_thread.h"
#include "platform/file_system.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/filewatcher.h"
#include "tessel/files/path.h"
#include "tessel/files/path_cache.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

struct _pathcache_file {
    t_object ob;
    t_fourcc type;      // 0 until known
    t_symbol *name;     // as found on disk
    t_symbol *fullname; // lower case
    t_symbol *basename; // lower case, without the suffix of its type
    t_pathid path;
    char stale;
    int32_t flags; // PATHCACHE_FILE_*
    uint64_t moddate;
    uint64_t size;
    _pathcache_folder *folder; // null for a single file
    _pathcache_fast *cache;
    uint64_t place; // its folder's place in the cache: lower answers first
};

struct _pathcache_folder {
    t_object ob;
    t_pathid path;
    std::vector<_pathcache_file *> *files; // owned, in the folder's sorted order
    uint64_t newest;
    t_object *watcher;
    _pathcache_fast *cache;
    uint64_t place;
};

// The records of one base name, in order of registration (not owned).
struct _pathcache_basename {
    t_object ob;
    t_symbol *name;
    std::vector<_pathcache_file *> *files;
};

namespace tessel::files {
namespace {
struct Tables {
    std::unordered_map<t_pathid, _pathcache_folder *> folders;
    std::unordered_map<t_symbol *, _pathcache_basename *> basenames;
    std::unordered_map<t_symbol *, _pathcache_file *> files;
    std::vector<_pathcache_file *> singles; // records of files added alone
    // The place of each folder, in the order folders entered the cache. A
    // folder read again keeps its place, so a rescan never changes which
    // of two files of one name answers.
    std::unordered_map<t_pathid, uint64_t> places;
    uint64_t nextPlace = 1;
};
} // namespace
} // namespace tessel::files

struct _pathcache_fast {
    t_object ob;
    tessel::files::Tables *tables;
    t_pathcache_changedfn changed;
    void *user;
};

namespace tessel::files {

namespace {

t_class *cacheClass, *folderClass, *fileClass, *basenameClass;
std::once_flag classesOnce;
t_pathcache_fast *applicationCache = nullptr;

constexpr size_t kMaxLookupName = 511;

t_symbol *lowered(const char *text) {
    char buf[MAX_PATH_CHARS];
    strncpy(buf, text, sizeof buf - 1);
    buf[sizeof buf - 1] = 0;
    tessel::kernel::lowerAsciiInPlace(buf);
    return gensym(buf);
}

// Takes a record out of the name indexes. When the full-name index held
// it, the next record of the same name (the file of that name in the
// earliest folder left) answers in its place.
void unindex(_pathcache_fast *cache, _pathcache_file *f) {
    Tables &t = *cache->tables;
    auto b = t.basenames.find(f->basename);
    _pathcache_basename *base = b == t.basenames.end() ? nullptr : b->second;
    if (base) {
        auto &list = *base->files;
        list.erase(std::remove(list.begin(), list.end(), f), list.end());
    }
    auto held = t.files.find(f->fullname);
    if (held != t.files.end() && held->second == f) {
        t.files.erase(held);
        if (base) {
            _pathcache_file *next = nullptr;
            for (_pathcache_file *other : *base->files)
                if (other->fullname == f->fullname && (!next || other->place < next->place)) next = other;
            if (next) t.files[f->fullname] = next;
        }
    }
    if (base && base->files->empty()) {
        t.basenames.erase(b);
        object_free(base);
    }
}

void freeFile(_pathcache_file *f) {
    if (f->cache) unindex(f->cache, f);
    object_free(f);
}

void freeFolder(_pathcache_folder *folder) {
    if (folder->watcher) object_free(folder->watcher);
    folder->watcher = nullptr;
    if (folder->files) {
        for (auto it = folder->files->rbegin(); it != folder->files->rend(); ++it) freeFile(*it);
        delete folder->files;
        folder->files = nullptr;
    }
    object_free(folder);
}

void cacheFree(_pathcache_fast *cache) {
    if (cache == applicationCache) applicationCache = nullptr;
    Tables *t = cache->tables;
    if (!t) return;
    while (!t->folders.empty()) {
        _pathcache_folder *f = t->folders.begin()->second;
        t->folders.erase(t->folders.begin());
        freeFolder(f);
    }
    while (!t->singles.empty()) {
        _pathcache_file *f = t->singles.back();
        t->singles.pop_back();
        freeFile(f);
    }
    for (auto &b : t->basenames) object_free(b.second);
    delete t;
    cache->tables = nullptr;
}

void basenameFree(_pathcache_basename *b) {
    delete b->files;
    b->files = nullptr;
}

// The cached folder identifiers, in a list that does not own them.
t_linklist *getPaths(_pathcache_fast *cache) {
    t_linklist *list = linklist_new();
    if (!list || !cache->tables) return list;
    linklist_flags(list, COLLFLAG_DATA); // the keys are small integers
    for (auto &f : cache->tables->folders) linklist_append(list, reinterpret_cast<void *>(intptr_t(f.first)));
    return list;
}

void deliverChange(_pathcache_fast *cache, t_symbol *, int16_t argc, t_atom *argv) {
    if (argc < 1 || !cache->changed) return;
    cache->changed(cache->user, t_pathid(atom_getlong(argv)));
}

// Told by the folder's watcher, inside the watcher's clock: the rescan
// runs later, once the watcher has returned.
void *folderChanged(_pathcache_folder *folder, char *, t_atom_long) {
    t_atom a;
    atom_setlong(&a, folder->path);
    defer_low(folder->cache, reinterpret_cast<method>(deliverChange), nullptr, 1, &a);
    return nullptr;
}

void makeClasses() {
    cacheClass = class_new("pathcache_fast", nullptr, reinterpret_cast<method>(cacheFree),
                           int32_t(sizeof(_pathcache_fast)), nullptr, 0, 0);
    class_addmethod(cacheClass, reinterpret_cast<method>(getPaths), "getpaths", ATOMTYPE_CANT, 0);
    folderClass = class_new("folder_entry", nullptr, nullptr, int32_t(sizeof(_pathcache_folder)), nullptr, 0, 0);
    class_addmethod(folderClass, reinterpret_cast<method>(folderChanged), "filechanged", ATOMTYPE_CANT, 0);
    fileClass = class_new("file_entry", nullptr, nullptr, int32_t(sizeof(_pathcache_file)), nullptr, 0, 0);
    basenameClass = class_new("basename_entry", nullptr, reinterpret_cast<method>(basenameFree),
                              int32_t(sizeof(_pathcache_basename)), nullptr, 0, 0);
    t_symbol *nobox = gensym("nobox");
    for (t_class *c : {cacheClass, folderClass, fileClass, basenameClass}) class_register(nobox, c);
}

bool classesReady() {
    std::call_once(classesOnce, makeClasses);
    return cacheClass && folderClass && fileClass && basenameClass;
}

// The record's type for a completion, read from the disk (0 when the file
// is gone). Folders are 'fold', plug-in bundles 'iLaX'.
bool currentType(_pathcache_file *f, t_fourcc *type) {
    if (f->path > 0) return path_getfiletype(f->name->s_name, f->path, type) == 0;
    char full[MAX_PATH_CHARS];
    if (!pairPath(f->path, f->name->s_name, full, false)) return false;
    platform::FileStatus st;
    if (platform::fileStatus(full, &st) != 0) return false;
    if (st.folder) {
        *type = isBundleName(f->name->s_name) ? fourcc("iLaX") : fourcc("fold");
        return true;
    }
    t_fourcc t = 0;
    if (!fileTypeOf(f->name->s_name, f->path, full, &t, nullptr, 0, true)) t = 0;
    *type = t;
    return true;
}

// Frees a record wherever it is held: its folder's list or the singles.
void dropRecord(_pathcache_fast *cache, _pathcache_file *f) {
    std::vector<_pathcache_file *> &list = f->folder ? *f->folder->files : cache->tables->singles;
    list.erase(std::remove(list.begin(), list.end(), f), list.end());
    freeFile(f);
}

_pathcache_file *completion(_pathcache_fast *cache, t_symbol *probe, const t_fourcc *types, int count) {
    Tables &t = *cache->tables;
    auto found = t.basenames.find(probe);
    if (found == t.basenames.end()) return nullptr;
    // A copy: dropping stale records changes the list.
    std::vector<_pathcache_file *> list = *found->second->files;
    _pathcache_file *taken = nullptr, *candidate = nullptr;
    int candidatePlace = 0;
    bool stale = false;
    for (_pathcache_file *f : list) {
        t_fourcc type = 0;
        if (!currentType(f, &type)) {
            f->stale = 1;
            stale = true;
            continue;
        }
        f->type = type;
        int place = -1;
        for (int i = 0; i < count; ++i)
            if (types[i] == type) {
                place = i;
                break;
            }
        if (place < 0) continue;
        if (f->fullname == probe) {
            taken = f;
            break;
        }
        // On a tie the earlier folder wins, also after a rescan re-read it.
        if (!candidate || place < candidatePlace || (place == candidatePlace && f->place < candidate->place)) {
            candidate = f;
            candidatePlace = place;
        }
    }
    if (stale) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if ((*it)->stale) dropRecord(cache, *it);
    }
    return taken ? taken : candidate;
}

_pathcache_file *exact(_pathcache_fast *cache, t_symbol *full) {
    auto found = cache->tables->files.find(full);
    if (found == cache->tables->files.end()) return nullptr;
    _pathcache_file *f = found->second;
    t_fileinfo info;
    if (path_extendedfileinfo(f->name->s_name, f->path, &info, nullptr, 0, 0) != 0) {
        // The file went behind the cache's back.
        dropRecord(cache, f);
        return nullptr;
    }
    f->type = info.type;
    return f;
}

const char *dateText(uint64_t date, char *out, size_t size) {
    time_t when = time_t(dateToSystem(date));
    struct tm parts {};
    gmtime_r(&when, &parts);
    snprintf(out, size, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
             parts.tm_hour, parts.tm_min, parts.tm_sec);
    return out;
}

} // namespace

void setApplicationPathCache(t_pathcache_fast *cache) { applicationCache = cache; }

void pathCacheRemoveFolder(t_pathcache_fast *cache, t_pathid path, bool keepPlace) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!cache || !cache->tables) return;
    if (!keepPlace) cache->tables->places.erase(path);
    auto found = cache->tables->folders.find(path);
    if (found == cache->tables->folders.end()) return;
    _pathcache_folder *folder = found->second;
    cache->tables->folders.erase(found);
    freeFolder(folder);
}

int16_t pathCacheLookup(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count) {
    if (t_pathcache_fast *cache = applicationCache) return pathcache_fast_lookup(cache, name, path, type, types, count, nullptr);
    const t_pathnode *list = pathListHead(PathList::Search);
    if (findInList(list, name, types, count, path, type)) return 0;
    if (count > 0 && completeInList(list, name, types, count, path, type)) return 0;
    return -1;
}

t_object *pathCacheFolderRecord(t_pathcache_fast *cache, t_pathid path) {
    if (!cache || !cache->tables) return nullptr;
    auto found = cache->tables->folders.find(path);
    return found == cache->tables->folders.end() ? nullptr : &found->second->ob;
}

} // namespace tessel::files

using namespace tessel;
using namespace tessel::files;

t_pathcache_fast *pathcache_fast_new(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!classesReady()) return nullptr;
    auto *cache = static_cast<_pathcache_fast *>(object_alloc(cacheClass));
    if (!cache) return nullptr;
    cache->tables = new (std::nothrow) Tables;
    if (!cache->tables) {
        object_free(cache);
        return nullptr;
    }
    return cache;
}

void pathcache_fast_setcallback(t_pathcache_fast *cache, t_pathcache_changedfn fn, void *user) {
    if (!cache) return;
    cache->changed = fn;
    cache->user = user;
}

t_pathcache_fast *pathcache_fast_application(void) { return applicationCache; }

t_pathcache_file *pathcache_addentry(t_pathcache_fast *cache, t_pathcache_folder *folder, const char *name,
                                     t_pathid path) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!cache || !cache->tables || !name || !*name || name[0] == '.') return nullptr;
    if (!folder) {
        // A file added alone again is the record it already has, brought up
        // to date: a second record would pass for a second file of its name.
        t_symbol *stored = gensym(name);
        for (_pathcache_file *held : cache->tables->singles)
            if (held->path == path && held->name == stored) {
                t_pathentry *entry = path_indexlookup(path);
                if (!entry || pathentry_filedatesize(entry, name, &held->moddate, &held->size) != 0)
                    held->moddate = held->size = 0;
                return held;
            }
    }
    auto *f = static_cast<_pathcache_file *>(object_alloc(fileClass));
    if (!f) return nullptr;
    char base[MAX_PATH_CHARS];
    strncpy(base, name, sizeof base - 1);
    base[sizeof base - 1] = 0;
    t_fourcc type = 0;
    if (fileformat_typeforsuffix(name, &type) && type) fileformat_matchsuffix(base, &type, 1, 0);
    tessel::kernel::lowerAsciiInPlace(base);
    f->type = type; // by suffix until a lookup reads the file
    f->name = gensym(name);
    f->fullname = lowered(name);
    f->basename = gensym(base);
    f->path = path;
    f->folder = folder;
    f->cache = nullptr; // not indexed yet
    f->flags = folder ? 0 : PATHCACHE_FILE_SINGLE;
    t_pathentry *entry = path_indexlookup(path);
    if (!entry || pathentry_filedatesize(entry, name, &f->moddate, &f->size) != 0) f->moddate = f->size = 0;

    Tables &t = *cache->tables;
    _pathcache_basename *&b = t.basenames[f->basename];
    if (!b) {
        b = static_cast<_pathcache_basename *>(object_alloc(basenameClass));
        if (b) {
            b->name = f->basename;
            b->files = new (std::nothrow) std::vector<_pathcache_file *>;
        }
        if (!b || !b->files) {
            if (b) object_free(b);
            t.basenames.erase(f->basename);
            object_free(f);
            return nullptr;
        }
    }
    f->place = folder ? folder->place : t.nextPlace++;
    auto held = t.files.find(f->fullname);
    if (held == t.files.end()) {
        t.files.emplace(f->fullname, f);
    } else if (f->place < held->second->place) {
        // A folder read again answers before the later folders it had come
        // before.
        held->second = f;
        f->flags |= PATHCACHE_FILE_DUPLICATE;
    } else {
        held->second->flags |= PATHCACHE_FILE_DUPLICATE;
    }
    b->files->push_back(f);
    f->cache = cache;
    if (!folder) t.singles.push_back(f);
    return f;
}

int16_t pathcache_addfolder(t_pathcache_fast *cache, t_pathid path) {
    if (!cache || !cache->tables || !classesReady()) return -1;
    // An older record goes first, so that the new one's names are indexed.
    pathCacheRemoveFolder(cache, path, true);
    t_pathfolder *walk = path_openfolder(path);
    if (!walk) return -1;
    auto *folder = static_cast<_pathcache_folder *>(object_alloc(folderClass));
    if (!folder) {
        path_closefolder(walk);
        return -1;
    }
    folder->path = path;
    folder->cache = cache;
    uint64_t &place = cache->tables->places[path];
    if (!place) place = cache->tables->nextPlace++;
    folder->place = place;
    folder->files = new (std::nothrow) std::vector<_pathcache_file *>;
    if (!folder->files) {
        path_closefolder(walk);
        object_free(folder);
        return -1;
    }
    folder->watcher = filewatcher_new(&folder->ob, path, "");
    if (folder->watcher) filewatcher_start(folder->watcher);
    t_fourcc type;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(walk, &type, name, 0)) {
        _pathcache_file *f = pathcache_addentry(cache, folder, name, path);
        if (!f) continue;
        folder->files->push_back(f);
        folder->newest = std::max(folder->newest, f->moddate);
    }
    path_closefolder(walk);
    cache->tables->folders[path] = folder;
    return 0;
}

int16_t pathcache_fast_lookup(t_pathcache_fast *cache, char *name, t_pathid *path, t_fourcc *type,
                              const t_fourcc *types, int16_t count, t_pathcache_file **record) {
    if (record) *record = nullptr;
    if (!cache || !cache->tables || !name || !*name) return -1;
    char probe[kMaxLookupName + 1];
    strncpy(probe, name, kMaxLookupName);
    probe[kMaxLookupName] = 0;
    tessel::kernel::lowerAsciiInPlace(probe);
    t_symbol *full = gensym(probe);
    fileformat_matchsuffix(probe, types, count, 0);
    t_symbol *base = gensym(probe);

    _pathcache_file *f = base == full && count >= 1 && types ? completion(cache, base, types, count) : exact(cache, full);
    if (!f) return -1;
    if ((f->flags & PATHCACHE_FILE_DUPLICATE) && !(f->flags & PATHCACHE_FILE_WARNED)) {
        char where[MAX_PATH_CHARS];
        if (path_topotentialname(f->path, f->name->s_name, where, 0) != 0) strcpy(where, f->name->s_name);
        post("Warning: you have multiple files in your search path with the name %s", f->name->s_name);
        post("  using this file: %s", where);
        f->flags |= PATHCACHE_FILE_WARNED;
    }
    strcpy(name, f->name->s_name);
    if (path) *path = f->path;
    if (type) *type = f->type;
    if (record) *record = f;
    return 0;
}

int16_t pathcache_fast_hasfolder(t_pathid path) {
    t_pathcache_fast *cache = applicationCache;
    return cache && cache->tables && cache->tables->folders.count(path) ? 1 : 0;
}

int16_t pathcache_fast_removefile(const char *name, t_pathid path) {
    t_pathcache_fast *cache = applicationCache;
    if (!cache || !cache->tables || !name) return -1;
    t_symbol *full = gensym(name);
    if (path == 0) {
        _pathcache_file *f = exact(cache, full);
        if (!f) return -1;
        dropRecord(cache, f);
        return 0;
    }
    auto found = cache->tables->files.find(full);
    if (found == cache->tables->files.end()) return -1;
    _pathcache_file *f = found->second;
    if (f->path == path) dropRecord(cache, f);
    else
        f->flags &= ~PATHCACHE_FILE_DUPLICATE;
    return 0;
}

void pathcache_fast_dump(void) {
    t_pathcache_fast *cache = applicationCache;
    if (!cache || !cache->tables) return;
    Tables &t = *cache->tables;
    cpost("pathcache_fast_dump: %d folders, %d files, and %d basenames\n", int(t.folders.size()), int(t.files.size()),
          int(t.basenames.size()));
    char date[80], where[MAX_PATH_CHARS];
    for (auto &entry : t.folders) {
        _pathcache_folder *folder = entry.second;
        if (path_topotentialname(folder->path, "", where, 0) != 0) where[0] = 0;
        cpost("%s %s\n", dateText(folder->newest, date, sizeof date), where);
        for (_pathcache_file *f : *folder->files) {
            char code[5] = {char(f->type >> 24), char(f->type >> 16), char(f->type >> 8), char(f->type), 0};
            for (char &c : code)
                if (c == 0) c = ' ';
            code[4] = 0;
            cpost("%10llu '%s' %s %s\n", static_cast<unsigned long long>(f->size), code,
                  dateText(f->moddate, date, sizeof date), f->name->s_name);
        }
        cpost("----------------------------------------\n");
    }
}
