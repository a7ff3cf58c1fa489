// The path lists: singly linked lists of folder nodes, new nodes at the end,
// each folder at most once per list. The search list is kept in step with
// the application's path cache: a folder that enters the list enters the
// cache, a node that leaves it leaves the cache. The lists are changed and
// read on the main thread only, so they take no lock.
#include <cstring>
#include <string>
#include <vector>

#include "files/fourcc.h"
#include "files/path_cache.h"
#include "files/path_lists_internal.h"
#include "files/remote_path_sync_internal.h"
#include "kernel/main_thread.h"
#include "platform/file_system.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path_cache.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

t_pathnode *searchList = nullptr;
t_pathnode *defaultList = nullptr;
t_pathnode *startupList = nullptr;
t_pathnode *helpList = nullptr;
t_pathnode *supportList = nullptr;
t_pathnode *actionList = nullptr;

// Folder names that a walk passes over while the set is on (the resource
// folders' walk at start-up).
std::vector<std::string> *skipSet = nullptr;

void freeList(t_pathnode *node) {
    while (node) {
        t_pathnode *next = node->next;
        sysmem_freeptr(node);
        node = next;
    }
}

t_pathnode *newNode(t_pathid id, t_pathid root, t_pathid parent, int16_t recursive) {
    auto *node = reinterpret_cast<t_pathnode *>(sysmem_newptrclear(sizeof(t_pathnode)));
    if (!node) return nullptr;
    node->id = id;
    node->root = root;
    node->parent = parent;
    node->recursive = recursive;
    return node;
}

bool skipped(const char *name) {
    if (!skipSet) return false;
    for (const std::string &s : *skipSet)
        if (s == name) return true;
    return false;
}

// The folder's own name: the last component of its folder text.
const char *ownName(t_pathid id, std::string *holder) {
    t_pathentry *entry = path_indexlookup(id);
    if (!entry || !entry->folder) return nullptr;
    *holder = entry->folder->s_name;
    size_t slash = holder->rfind('/');
    if (slash != std::string::npos && slash + 1 < holder->size()) holder->erase(0, slash + 1);
    return holder->c_str();
}

// Takes a node's folder out of the application's path cache.
void leaveCache(t_pathid id) {
    if (t_pathcache_fast *cache = pathcache_fast_application()) pathCacheRemoveFolder(cache, id, false);
}

// Unlinks and frees every node for which `pick` says so; the count removed.
template <typename Pick> int removeNodes(t_pathnode **list, Pick pick) {
    int removed = 0;
    for (t_pathnode **link = list; *link;) {
        t_pathnode *node = *link;
        if (pick(node)) {
            *link = node->next;
            if (list == &searchList) leaveCache(node->id);
            sysmem_freeptr(node);
            ++removed;
        } else {
            link = &node->next;
        }
    }
    return removed;
}

// The identifiers of the nodes found by the walk of `id`, at any depth.
void collectChildren(t_pathnode *list, t_pathid id, std::vector<t_pathid> *out) {
    for (t_pathnode *n = list; n; n = n->next) {
        if (n->parent != id || n->id == id) continue;
        bool seen = false;
        for (t_pathid known : *out) seen = seen || known == n->id;
        if (seen) continue;
        out->push_back(n->id);
        collectChildren(list, n->id, out);
    }
}

// The walk proper: `ancestors` holds the folders (device and node) being
// walked, so a link back to one of them is not followed in a loop.
void walk(const t_pathentry &folder, t_pathlist_walkfn fn, t_pathnode **list, t_pathid root,
          std::vector<std::pair<uint64_t, uint64_t>> *ancestors) {
    t_pathentry record = folder;
    t_pathid id = record.id ? record.id : path_id_ensure(&record);
    if (!id) return;
    platform::FileStatus st;
    if (platform::fileStatus(record.folder->s_name, &st) != 0) return;
    t_pathfolder *f = path_openfolder(id);
    if (!f) return;
    // The names first: the walk of a subfolder opens folders of its own.
    std::vector<std::string> subfolders;
    t_fourcc type;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(f, &type, name, 0))
        if (type == fourcc("fold") && name[0] != '.' && !skipped(name)) subfolders.push_back(name);
    path_closefolder(f);
    ancestors->push_back({st.device, st.node});
    for (const std::string &sub : subfolders) {
        t_pathentry child;
        if (pathentry_getsubfolder(&record, sub.c_str(), &child) != 0) continue;
        platform::FileStatus cs;
        if (platform::fileStatus(child.folder->s_name, &cs) != 0) continue;
        bool loops = false;
        for (const auto &a : *ancestors) loops = loops || (a.first == cs.device && a.second == cs.node);
        if (loops) continue; // a link back to a folder being walked
        if (fn(list, &child, root, id)) walk(child, fn, list, root, ancestors);
    }
    ancestors->pop_back();
}

} // namespace

t_pathid defaultPathId() { return defaultList ? defaultList->id : 0; }

t_pathnode **headOf(PathList list) {
    switch (list) {
    case PathList::Search: return &searchList;
    case PathList::Support: return &supportList;
    case PathList::Default: break;
    }
    return &defaultList;
}

t_pathnode *pathListHead(PathList list) { return *headOf(list); }

bool pathListAppend(PathList list, t_pathid id) {
    if (id == 0) return false;
    t_pathnode **head = headOf(list);
    for (t_pathnode *n = *head; n; n = n->next)
        if (n->id == id) return false;
    path_build(head, id, 0);
    return true;
}

bool pathListRemove(PathList list, t_pathid id) {
    return removeNodes(headOf(list), [id](t_pathnode *n) { return n->id == id; }) > 0;
}

void setWalkSkipSet(std::vector<std::string> *names) { skipSet = names; }

t_pathnode *searchListNode(t_pathid id) {
    for (t_pathnode *n = searchList; n; n = n->next)
        if (n->id == id) return n;
    return nullptr;
}

} // namespace tessel::files

using namespace tessel;
using namespace tessel::files;

t_pathnode **path_searchlist(void) { return &searchList; }
t_pathnode **path_startuplist(void) { return &startupList; }
t_pathnode **path_helplist(void) { return &helpList; }
t_pathnode **path_defaultlist(void) { return &defaultList; }
t_pathnode **path_supportlist(void) { return &supportList; }
t_pathnode **path_actionlist(void) { return &actionList; }

// The default volume is the default list's first node's folder, 0 without one.
int16_t defvolume(void) { return defaultList ? defaultList->id : 0; }

int16_t pathlist_addnode(t_pathnode **list, t_pathnode *node, t_pathnode **existing) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (existing) *existing = nullptr;
    if (!list || !node) return 0;
    t_pathnode **link = list;
    for (; *link; link = &(*link)->next) {
        if ((*link)->id == node->id) {
            if (existing) *existing = *link;
            return 0;
        }
    }
    node->next = nullptr;
    *link = node;
    if (list == &searchList) {
        if (t_pathcache_fast *cache = pathcache_fast_application()) pathcache_addfolder(cache, node->id);
        // A peer runtime keeps its search list alike: it hears of top folders.
        if (node->id == node->root) remotePathSyncAdded(node->id, node->recursive);
    }
    return 1;
}

void path_build(t_pathnode **list, t_pathid id, int16_t recursive) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!list || id == 0) return;
    t_pathnode *node = newNode(id, id, 0, recursive);
    if (!node) return;
    if (!pathlist_addnode(list, node, nullptr)) {
        sysmem_freeptr(node);
        return;
    }
    if (!recursive) return;
    t_pathentry *entry = path_indexlookup(id);
    if (!entry) return;
    t_pathentry folder = *entry;
    pathlist_walk(&folder, pathlist_addsubfolder, list, id);
}

void pathlist_walk(const t_pathentry *folder, t_pathlist_walkfn fn, t_pathnode **list, t_pathid root) {
    if (!folder || !folder->folder || !fn) return;
    std::vector<std::pair<uint64_t, uint64_t>> ancestors;
    walk(*folder, fn, list, root, &ancestors);
}

int16_t pathlist_addsubfolder(t_pathnode **list, t_pathentry *sub, t_pathid root, t_pathid parent) {
    if (!list || !sub) return 0;
    t_pathid id = path_id_ensure(sub);
    if (!id) return 0;
    t_pathnode *node = newNode(id, root, parent, 1);
    if (!node) return 0;
    if (!pathlist_addnode(list, node, nullptr)) {
        sysmem_freeptr(node);
        return 0;
    }
    return 1;
}

int16_t path_addnamed(int16_t kind, const char *path, int16_t recursive) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_pathnode **list = kind == PATHLIST_STARTUP ? &startupList
                        : kind == PATHLIST_SEARCH ? &searchList
                        : kind == PATHLIST_HELP   ? &helpList
                                                  : nullptr;
    if (!list || !path) return -1;
    t_pathentry entry;
    char name[MAX_PATH_CHARS];
    if (pathentry_fromname(path, &entry, name) != 0) return -1;
    t_pathid id = path_id_ensure(&entry);
    if (!id) return -1;
    path_build(list, id, recursive);
    return 0;
}

int16_t path_removefromlist(t_pathnode **list, t_pathid id) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!list) return 1;
    if (list == &searchList)
        for (t_pathnode *n = searchList; n; n = n->next)
            if (n->id == id && n->root == id) remotePathSyncWillRemove(id);
    return removeNodes(list, [id](t_pathnode *n) { return n->root == id; }) > 0 ? 0 : 1;
}

void path_removepath(t_pathid id) { path_removefromlist(&searchList, id); }

void searchpath_remove(void *, t_pathid id, int16_t with_children) {
    if (with_children) {
        std::vector<t_pathid> children;
        collectChildren(searchList, id, &children);
        removeNodes(&searchList, [&children](t_pathnode *n) {
            for (t_pathid c : children)
                if (c == n->id) return true;
            return false;
        });
    }
    removeNodes(&searchList, [id](t_pathnode *n) { return n->id == id; });
    // The cache may hold the folder although no node names it any more.
    leaveCache(id);
}

int16_t path_getnext(t_pathnode *list, t_pathid *id) {
    if (!id) return -1;
    if (*id == 0) {
        if (!list) return -1;
        *id = list->id;
        return 0;
    }
    for (t_pathnode *n = list; n; n = n->next) {
        if (n->id != *id) continue;
        if (!n->next) return -1;
        *id = n->next->id;
        return 0;
    }
    return -1;
}

int16_t nameinpath(const char *name, t_pathid *id) {
    if (!name) return -1;
    std::string holder;
    for (t_pathnode *n = searchList; n; n = n->next) {
        const char *own = ownName(n->id, &holder);
        if (own && strcmp(own, name) == 0) {
            if (id) *id = n->id;
            return 0;
        }
    }
    return -1;
}

int16_t path_nameinpath(const char *name, t_pathid id, t_pathid *out) {
    if (!name) return -1;
    std::string holder;
    for (t_pathnode *n = searchList; n; n = n->next) {
        if (n->id != id && n->parent != id) continue;
        const char *own = ownName(n->id, &holder);
        if (own && strcmp(own, name) == 0) {
            if (out) *out = n->id;
            return 0;
        }
    }
    return -1;
}

int16_t path_sysnameinpath(const char *name, t_pathid *out) {
    if (!name || !*name) return -1;
    t_pathid found = 0;
    t_pathid support = path_getsupportpath();
    if (support && path_getsubfolder(support, name, &found) == 0) {
        if (out) *out = found;
        return 0;
    }
    t_pathid app = path_getapppath();
    if (app && path_getsubfolder(app, name, &found) == 0) {
        if (out) *out = found;
        return 0;
    }
    t_pathid supportSupport = 0;
    if (support && path_getsubfolder(support, "support", &supportSupport) == 0 &&
        path_nameinpath(name, supportSupport, out) == 0)
        return 0;
    return nameinpath(name, out);
}

void pathlist_post(t_pathnode *list) {
    char full[MAX_PATH_CHARS];
    for (t_pathnode *n = list; n; n = n->next)
        if (path_topotentialname(n->id, "", full, 0) == 0) post(" %s", full);
}

void path_poststartuppath(void) {
    t_pathid id = 0;
    char full[MAX_PATH_CHARS];
    if (path_sysnameinpath("tessel-startup", &id) == 0 && path_topotentialname(id, "", full, 0) == 0)
        post(" %s", full);
    else
        post(" <no named path>");
}

t_handle pathlist_text(void) {
    t_handle h = sysmem_newhandle(0);
    if (!h) return nullptr;
    char full[MAX_PATH_CHARS];
    for (t_pathnode *n = searchList; n; n = n->next) {
        if (path_topotentialname(n->id, "", full, 0) != 0) continue;
        size_t len = strlen(full);
        full[len] = '\n';
        if (sysmem_ptrandhand(full, h, len + 1) != 0) {
            sysmem_freehandle(h);
            return nullptr;
        }
    }
    return h;
}

void path_setdefault(t_pathid id, int16_t recursive) {
    if (id >= 0) return;
    // Built aside first: when memory runs out the old list stays whole.
    t_pathnode *fresh = nullptr;
    path_build(&fresh, id, recursive);
    if (!fresh) return;
    path_freedefaultlist();
    defaultList = fresh;
}

void path_setdefaultlist(t_pathid id) { path_setdefault(id, 0); }

t_pathid path_getdefault(void) { return defaultPathId(); }

void path_freedefaultlist(void) {
    freeList(defaultList);
    defaultList = nullptr;
}
