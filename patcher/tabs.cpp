// Tab records ("patchertabimpl"): made per patcher that takes part in its
// parent's tab bar, kept in the parent's `tabs` list in tab order, re-sorted
// when a subpatcher's box moves. A parent whose last subpatcher tab goes
// drops its own root tab and the list.
#include "patcher/tabs.h"

#include <cstddef>
#include <cstdio>

#include "box/box_internal.h"
#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::patcher {

namespace {

t_class *tabClass = nullptr;

t_atom_long before(void *a, void *b) {
    return jpatcher_tabcompare(static_cast<t_object *>(a), static_cast<t_object *>(b));
}

// Tabs that tie (boxes at one place, or two tabs without a box) stand in
// either order: only a record that must come first makes the bar unsorted,
// and the sort keeps tied records as they are.
bool strictlyBefore(void *a, void *b) { return before(a, b) && !before(b, a); }
t_atom_long keepUnlessAfter(void *a, void *b) { return strictlyBefore(b, a) ? 0 : 1; }
bool inTabOrder(t_linklist *tabs) {
    void *previous = nullptr;
    for (t_object *record : listElements(tabs)) {
        if (previous && strictlyBefore(record, previous)) return false;
        previous = record;
    }
    return true;
}

void *tabNew(t_object *tabpatcher, t_atom_long showontab) { return newTab(tabpatcher, int32_t(showontab)); }

void tabFree(PatcherTab *tab) {
    if (tab->owner) jpatcher_tabs_remove(tab->owner, &tab->ob);
    tab->owner = nullptr;
    if (tab->watchedbox && object::isLiveObject(tab->watchedbox)) object_detach_byptr(tab, tab->watchedbox);
    tab->watchedbox = nullptr;
}

t_max_err getTabname(PatcherTab *tab, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    if (*ac < 1 || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) return KERNEL_ERR_GENERIC;
    }
    *ac = 1;
    atom_setsym(*av, tabName(tab));
    return KERNEL_ERR_NONE;
}

// A move of the watched box can change the tab order.
void *tabNotify(PatcherTab *tab, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (sender != tab->watchedbox) return nullptr;
    if (msg == gensym("free")) {
        tab->watchedbox = nullptr; // gone: nothing left to detach from
        return nullptr;
    }
    if (!data || msg != gensym("attr_modified")) return nullptr;
    auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
    if (name == gensym("patching_rect") && tab->owner) jpatcher_tabs_resort(tab->owner);
    return nullptr;
}

void notifyTabsChanged(t_object *owner) { jpatcher_patchernotify(owner, gensym("tabschanged")); }

} // namespace

PatcherTab *asTab(void *x) {
    return x && object::isLiveObject(x) && object_classname(x) == gensym("patchertabimpl")
               ? static_cast<PatcherTab *>(x)
               : nullptr;
}

void tabClassInit() {
    if (tabClass) return;
    t_class *c = class_new("patchertabimpl", reinterpret_cast<method>(tabNew), reinterpret_cast<method>(tabFree),
                           int32_t(sizeof(PatcherTab)), nullptr, ATOMTYPE_CANT, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(tabNotify), "notify", ATOMTYPE_CANT, 0);
    class_addattr(c, attr_offset_new("tabpatcher", gensym("object"), 0, nullptr, nullptr,
                                     int32_t(offsetof(PatcherTab, tabpatcher))));
    class_addattr(c, attr_offset_new("tabname", gensym("symbol"), ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET,
                                     reinterpret_cast<method>(getTabname), nullptr, 0));
    class_register(gensym("nobox"), c);
    tabClass = c;
}

PatcherTab *newTab(t_object *tabpatcher, int32_t showontab) {
    tabClassInit();
    auto *tab = tabClass ? static_cast<PatcherTab *>(object_alloc(tabClass)) : nullptr;
    if (!tab) return nullptr;
    tab->showontab = showontab;
    tab->owner = nullptr;
    tab->tabpatcher = tabpatcher;
    tab->watchedbox = nullptr;
    return tab;
}

t_symbol *tabName(PatcherTab *tab) {
    t_jpatcher *p = tab ? asPatcher(tab->tabpatcher) : nullptr;
    const char *name = "unnamed";
    if (p && p->title && *p->title->s_name) name = p->title->s_name;
    else if (p && p->name && *p->name->s_name) name = p->name->s_name;
    if (!tab || tab->owner != tab->tabpatcher) return gensym(name);
    char text[2048];
    std::snprintf(text, sizeof text, "%s (root)", name);
    return gensym(text);
}

} // namespace tessel::patcher

using namespace tessel::patcher;

void jpatcher_tabs_insert(t_object *owner, t_object *record) {
    PatcherTab *tab = asTab(record);
    t_jpatcher *p = asPatcher(owner);
    if (!p || !tab) return;
    if (!p->tabs) {
        p->tabs = linklist_new();
        if (!p->tabs) return;
        linklist_flags(p->tabs, COLLFLAG_DATA); // the records belong to their patchers
        // The owner shows tabs now: its own root tab joins, and it no longer
        // offers to be a tab itself.
        object_attr_setlong(owner, gensym("showrootpatcherontab"), p->showrootpatcherontab);
        object_attr_setdisabled(owner, gensym("showontab"), 1);
    }
    if (linklist_objptr2index(p->tabs, tab) < 0) linklist_insert_sorted(p->tabs, tab, before);
    notifyTabsChanged(owner);
}

void jpatcher_tabs_remove(t_object *owner, t_object *record) {
    PatcherTab *tab = asTab(record);
    t_jpatcher *p = asPatcher(owner);
    if (!p || !p->tabs) return;
    if (tab) linklist_chuckobject(p->tabs, tab);
    if (tab && tab->owner == owner) tab->owner = nullptr;
    PatcherTab *root = asTab(p->tab);
    if (root && linklist_getsize(p->tabs) == 1 && linklist_getindex(p->tabs, 0) == root) {
        // Only the root tab is left: the bar goes.
        object_free(p->tabs);
        p->tabs = nullptr;
        p->tab = nullptr;
        root->owner = nullptr;
        object_free(root);
    }
    notifyTabsChanged(owner);
}

void jpatcher_tabs_resort(t_object *owner) {
    t_jpatcher *p = asPatcher(owner);
    if (!p || !p->tabs || inTabOrder(p->tabs)) return;
    linklist_sort(p->tabs, keepUnlessAfter);
    notifyTabsChanged(owner);
}

void jpatcher_tab_add(t_object *record, t_object *owner) {
    PatcherTab *tab = asTab(record);
    if (!tab) return;
    if (tab->owner) jpatcher_tabs_remove(tab->owner, record);
    if (!tab->showontab || !asPatcher(owner)) return;
    t_jpatcher *tp = asPatcher(tab->tabpatcher);
    if (!tab->watchedbox && tp && tp->box && tp->box != owner) {
        tab->watchedbox = tp->box;
        object_attach_byptr_register(tab, tp->box, gensym("box"));
    }
    tab->owner = owner;
    jpatcher_tabs_insert(owner, record);
}

void jpatcher_tab_setshow(t_object *record, int32_t state) {
    PatcherTab *tab = asTab(record);
    if (!tab || tab->showontab == state) return;
    t_object *owner = tab->owner;
    if (owner) jpatcher_tabs_remove(owner, record);
    tab->showontab = state;
    if (owner) jpatcher_tab_add(record, owner);
}

