// Path initialisation and the search path's upkeep: the application's
// folders registered and the lists filled at start-up, the names under
// which plug-ins reach the lists, the application's path cache with the
// rescan it runs when a search folder changes on disk, and the single
// files and folders that are added to the cache by name.
//
// At start-up (step 16) the application folder is registered and made the
// default path, and the search list gets the support folder's resource
// folders and the application folder's subfolders. A change in a cached
// search folder reaches the rescan through a deferred call, which walks the
// folder again, adds and drops subfolder nodes and reads the folder into the
// cache again.
#include <cstring>
#include <string>
#include <vector>

#include "files/application_services.h"
#include "files/path_cache.h"
#include "files/path_lists_internal.h"
#include "files/path_table.h"
#include "files/path_text.h"
#include "files/remote_path_sync_internal.h"
#include "files/special_folders_internal.h"
#include "kernel/char_class.h"
#include "kernel/legacy_shims.h"
#include "platform/executable.h"
#include "platform/file_system.h"
#include "tessel/files/path_cache.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

// The support folder's subfolders that enter the search list, in order.
const char *const kResourceFolders[] = {"examples", "extensions", "externals", "patchers",  "help",
                                        "interfaces", "java-classes", "jsextensions", "jsui", "media",
                                        "misc",     "docs",       "lessons",   "clippings", "javascript",
                                        "code",     "extras",     "tours",     "object-icons"};

// Read by plug-ins through "__pref_resfile__": there are no resource files.
int16_t noResourceFile = -1;

constexpr int16_t kVersionWord = 0x735;
constexpr int16_t kStandaloneBit = 0x4000;

std::string executablePath() {
    const std::string &recorded = applicationExecutablePath();
    return recorded.empty() ? platform::executablePath() : recorded;
}

bool folderExists(t_pathid id) {
    t_pathentry *entry = path_indexlookup(id);
    if (!entry || !entry->folder) return false;
    platform::FileStatus st;
    return platform::fileStatus(entry->folder->s_name, &st) == 0 && st.folder;
}

void bind(const char *name, void *value) { gensym(name)->s_thing = value; }

// The rescan's walk: a subfolder already in the list is kept (its mark
// cleared) and walked further; a new one joins the list and is walked.
int16_t refreshSubfolder(t_pathnode **list, t_pathentry *sub, t_pathid root, t_pathid parent) {
    t_pathid id = path_id_ensure(sub);
    if (!id) return 0;
    if (t_pathnode *known = searchListNode(id)) {
        known->mark = 0;
        return 1;
    }
    return pathlist_addsubfolder(list, sub, root, parent);
}

void markWalk(t_pathnode *list, t_pathid id, int depth) {
    if (depth > 256) return; // a parent chain cannot be deeper than the paths that hold it
    for (t_pathnode *n = list; n; n = n->next) {
        if (n->parent != id || n->id == id || n->mark) continue;
        n->mark = 1;
        markWalk(list, n->id, depth + 1);
    }
}

// The path symbol or text of an atom, or null.
const char *atomText(const t_atom &a) {
    if (atom_gettype(&a) == ATOMTYPE_SYM) return atom_getsym(&a)->s_name;
    if (atomisstring(&a)) return string_getptr(static_cast<t_string *>(atom_getobj(&a)));
    return nullptr;
}

template <typename Each> long forEachPath(t_atomarray *paths, Each each) {
    if (!paths) return 0;
    long count = 0;
    t_atom_long n = atomarray_getsize(paths);
    for (t_atom_long i = 0; i < n; ++i) {
        t_atom a;
        if (atomarray_getindex(paths, i, &a) != 0) continue;
        if (const char *text = atomText(a)) count += each(text) ? 1 : 0;
    }
    return count;
}

} // namespace

void searchpath_folderchanged(void *, t_pathid a) {
    t_pathnode **list = path_searchlist();
    if (!folderExists(a)) {
        searchpath_remove(nullptr, a, 1);
        return;
    }
    t_pathnode *node = searchListNode(a);
    if (node && node->recursive) {
        for (t_pathnode *n = *list; n; n = n->next) n->mark = 0;
        markWalk(*list, a, 0);
        node->mark = 1;
        t_pathentry *entry = path_indexlookup(a);
        if (entry) {
            t_pathentry folder = *entry;
            pathlist_walk(&folder, refreshSubfolder, list, node->root);
        }
        node = searchListNode(a);
        if (node) node->mark = 0;
        std::vector<t_pathid> gone;
        for (t_pathnode *n = *list; n; n = n->next)
            if (n->mark) gone.push_back(n->id);
        for (t_pathid id : gone) searchpath_remove(nullptr, id, 0);
        for (t_pathnode *n = *list; n; n = n->next) n->mark = 0;
    }
    if (t_pathcache_fast *cache = pathcache_fast_application()) {
        pathCacheRemoveFolder(cache, a, true);
        pathcache_addfolder(cache, a);
    }
}

} // namespace tessel::files

using namespace tessel;
using namespace tessel::files;

void path_init(void) {
    remotePathSyncInitClass();
    // The names of the remote path messages and the empty slot value.
    gensym("addpath");
    gensym("removepath");
    gensym("<none>");
    bind("##temppath##", reinterpret_cast<void *>(&path_tempfolder));

    setSupportFolder(0);
    path_table_resize(1024, 1);

    // The application folder: where the executable lies.
    std::string exe = executablePath();
    size_t slash = exe.rfind('/');
    std::string appText = slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
    t_pathid app = pathTableAdd(appText);
    setApplicationFolder(app);
    if (app < 0) path_setdefault(app, 0);

    // Standalone when the application's container lies beside it.
    bool standalone = applicationStandalone();

    // The support folder and its resource folders; "unibrowser" folders
    // are never part of the search path.
    t_pathid support = 0;
    if (!app || path_getsubfolder(app, "resources", &support) != 0) support = app;
    setSupportFolder(support);
    t_pathnode **search = path_searchlist();
    if (support) {
        if (t_pathnode *top = reinterpret_cast<t_pathnode *>(sysmem_newptrclear(sizeof(t_pathnode)))) {
            top->id = top->root = support;
            top->recursive = 1;
            if (!pathlist_addnode(search, top, nullptr)) sysmem_freeptr(top);
        }
        std::vector<std::string> skip{"unibrowser"};
        setWalkSkipSet(&skip);
        for (const char *name : kResourceFolders) {
            t_pathentry *parent = path_indexlookup(support);
            if (!parent) break;
            t_pathentry sub;
            t_pathentry parentCopy = *parent;
            if (pathentry_getsubfolder(&parentCopy, name, &sub) != 0) continue;
            if (pathlist_addsubfolder(search, &sub, support, support)) pathlist_walk(&sub, pathlist_addsubfolder, search, support);
        }
        setWalkSkipSet(nullptr);
    }

    if (app) {
        if (!standalone) {
            path_build(search, app, 1);
        } else {
            path_build(search, app, 0);
            t_pathid resources = 0, supportSupport = 0;
            if (path_getsubfolder(app, "resources", &resources) == 0 &&
                path_getsubfolder(resources, "support", &supportSupport) == 0) {
                path_build(search, supportSupport, 1);
                path_build(path_supportlist(), supportSupport, 1);
            }
        }
    }

    bind("__pathlist_search__", search);
    bind("__pathlist_startup__", path_startuplist());
    bind("__pathlist_help__", path_helplist());
    bind("__pathlist_default__", path_defaultlist());
    bind("__pref_resfile__", &noResourceFile);

    kernel::setVersionWord(int16_t(kVersionWord | (standalone ? kStandaloneBit : 0)));

    path_tempfolder();
}

void pathcache_init(void) {
    if (t_pathcache_fast *old = pathcache_fast_application()) {
        cpost("error: s_pathcache_fast is already allocated!");
        setApplicationPathCache(nullptr);
        object_free(old);
    }
    t_pathcache_fast *cache = pathcache_fast_new();
    if (!cache) return;
    pathcache_fast_setcallback(cache, searchpath_folderchanged, nullptr);
    setApplicationPathCache(cache);
    for (t_pathnode *n = *path_searchlist(); n; n = n->next) pathcache_addfolder(cache, n->id);
}

int16_t path_cacheable(t_pathid id) {
    if (pathcache_fast_hasfolder(id)) return 0;
    t_pathid user = path_usertesselfolder();
    if (user && path_isinside(id, user)) return 0;
    t_pathid common = path_commontesselfolder();
    if (common && path_isinside(id, common)) return 0;
    return path_isreserved(id) ? 0 : 1;
}

long path_addfolders(t_atomarray *paths) {
    if (!pathcache_fast_application()) return 0;
    t_object *global = static_cast<t_object *>(gensym("tessel")->s_thing);
    return forEachPath(paths, [global](const char *text) {
        t_pathentry entry;
        char name[MAX_PATH_CHARS];
        if (pathentry_fromname(text, &entry, name) != 0) return false;
        t_pathid id = path_id_ensure(&entry);
        if (!id || !path_cacheable(id)) return false;
        t_atom av[2];
        atom_setsym(&av[0], gensym(text));
        int ac = 1;
        const char *slash = strrchr(text, '/');
        if (slash && slash[1]) {
            atom_setsym(&av[1], gensym(slash + 1));
            ac = 2;
        }
        if (global) object_method_typed(global, gensym("setsearchpath"), ac, av, nullptr);
        return true;
    });
}

int16_t pathcache_addfile(const char *fullpath) {
    t_pathcache_fast *cache = pathcache_fast_application();
    if (!cache || !fullpath) return -1;
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS];
    if (path_frompathname(fullpath, &folder, name) != 0 || !name[0]) {
        pathcache_removefile(fullpath);
        return -1;
    }
    if (!path_cacheable(folder)) return -1;
    return pathcache_addentry(cache, nullptr, name, folder) ? 0 : -1;
}

int16_t pathcache_removefile(const char *fullpath) {
    if (!fullpath || !pathcache_fast_application()) return -1;
    char conformed[MAX_PATH_CHARS];
    if (path_nameconform(fullpath, conformed, PATH_STYLE_DEFAULT, PATH_TYPE_ABSOLUTE) != 0) return -1;
    // Only the name is folded for the cache's key: on this system the
    // folder's letter case names the folder.
    char folderText[MAX_PATH_CHARS], name[MAX_PATH_CHARS];
    path_splitnames(conformed, folderText, name);
    if (!name[0]) return -1;
    t_pathid folder = pathTableAdd(folderText);
    if (folder && pathcache_fast_hasfolder(folder)) return 0; // its watcher keeps it current
    tessel::kernel::lowerAsciiInPlace(name);
    return pathcache_fast_removefile(name, folder);
}

long path_addfiles(t_atomarray *paths) {
    return forEachPath(paths, [](const char *text) { return pathcache_addfile(text) == 0; });
}

void path_removefiles(t_atomarray *paths) {
    forEachPath(paths, [](const char *text) { return pathcache_removefile(text) == 0; });
}
