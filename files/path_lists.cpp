// The path lists: singly linked lists of folder nodes, new nodes at the end,
// each folder at most once per list. They are changed and read on the main
// thread only, so they take no lock.
#include "files/default_volume.h"
#include "files/path_lists_internal.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/path.h"
#include "tessel/kernel/memory.h"

#include <cstring>

namespace tessel::files {

namespace {

t_pathnode *defaultList = nullptr;
t_pathnode *searchList = nullptr;
t_pathnode *supportList = nullptr;

t_pathnode *&headOf(PathList list) {
    switch (list) {
    case PathList::Search: return searchList;
    case PathList::Support: return supportList;
    case PathList::Default: break;
    }
    return defaultList;
}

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

} // namespace

t_pathnode *pathListHead(PathList list) { return headOf(list); }

bool pathListAppend(PathList list, t_pathid id) {
    if (id == 0) return false;
    t_pathnode **at = &headOf(list);
    for (; *at; at = &(*at)->next)
        if ((*at)->id == id) return false;
    *at = newNode(id, id, 0, 0);
    return *at != nullptr;
}

bool pathListRemove(PathList list, t_pathid id) {
    for (t_pathnode **at = &headOf(list); *at; at = &(*at)->next) {
        if ((*at)->id != id) continue;
        t_pathnode *gone = *at;
        *at = gone->next;
        sysmem_freeptr(gone);
        return true;
    }
    return false;
}

t_pathid defaultPathId() { return defaultList ? defaultList->id : 0; }

// The default-volume record is the default list's first node, whose first
// field is its folder's identifier.
const int16_t *defaultVolumeRecord() { return defaultList ? &defaultList->id : nullptr; }

} // namespace tessel::files

using namespace tessel::files;

void path_setdefault(t_pathid id, int16_t recursive) {
    if (id >= 0) return;
    path_freedefaultlist();
    defaultList = newNode(id, id, 0, recursive);
}

void path_setdefaultlist(t_pathid id) { path_setdefault(id, 0); }

int16_t nameinpath(const char *name, t_pathid *id) {
    if (!name) return -1;
    for (t_pathnode *n = searchList; n; n = n->next) {
        t_pathentry *e = path_indexlookup(n->id);
        if (!e || !e->folder) continue;
        const char *folder = e->folder->s_name;
        const char *slash = strrchr(folder, '/');
        if (strcmp(slash ? slash + 1 : folder, name) != 0) continue;
        if (id) *id = n->id;
        return 0;
    }
    return -1;
}

t_pathid path_getdefault(void) { return defaultPathId(); }

void path_freedefaultlist(void) {
    freeList(defaultList);
    defaultList = nullptr;
}
