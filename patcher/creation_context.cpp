// The creation context of boxes (see creation_context.h).
#include "patcher/creation_context.h"

#include "files/path_lists_internal.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/symbol.h"

namespace tessel::patcher {

namespace {

void *bindPatcher(t_jpatcher *p) {
    static t_symbol *const sP = gensym("#P");
    void *previous = sP->s_thing;
    sP->s_thing = p;
    return previous;
}

} // namespace

DefaultFolderScope::DefaultFolderScope(t_pathid folder) {
    if (folder >= 0) return;
    using tessel::files::PathList;
    // Already the whole list (an enclosing read set it): nothing to do.
    t_pathnode *head = tessel::files::pathListHead(PathList::Default);
    if (head && head->id == folder && !head->recursive && !head->next) return;
    // Just the nodes without a parent are noted, in list order, before path_setdefault replaces
    // the list.
    for (t_pathnode *n = tessel::files::pathListHead(PathList::Default); n; n = n->next)
        if (n->parent == 0) saved_.push_back({n->id, n->recursive});
    path_setdefault(folder, 0);
    changed_ = true;
}

DefaultFolderScope::~DefaultFolderScope() {
    if (!changed_) return;
    // The list held no such folder before, so there is no first one to set and the list is emptied
    // instead.
    if (saved_.empty()) {
        path_freedefaultlist();
        return;
    }
    // Setting the first folder replaces the list, and the others are appended behind it in their
    // old order: saved A, B, C comes back as A, B, C.
    path_setdefault(saved_.front().id, saved_.front().recursive);
    for (size_t i = 1; i < saved_.size(); ++i) tessel::files::pathListAppend(tessel::files::PathList::Default, saved_[i].id);
}

t_pathid creationFolder(const t_jpatcher *p) {
    if (!p) return 0;
    if (p->vol != 0) return t_pathid(p->vol);
    if (p->parentpatcher) return 0;
    return path_getapppath();
}

// The members are initialised in declaration order: "#P" first, then the folder. On destruction
// the body puts "#P" back before folder_ restores the list.
CreationContext::CreationContext(t_jpatcher *p) : previousPatcher_(bindPatcher(p)), folder_(creationFolder(p)) {}

CreationContext::~CreationContext() {
    static t_symbol *const sP = gensym("#P");
    sP->s_thing = previousPatcher_;
}

} // namespace tessel::patcher
