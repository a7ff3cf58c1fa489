// The window tests' way into the menus of the shipped interface file: a
// command's item as the menu bar shows it for a view, and the command
// chosen from it for that view's window.
#pragma once

#include <gtest/gtest.h>

#include "patcherview/patcherview_record.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"

namespace tessel::test {

// The command's item in the menu, brought up to date for the view as the
// menu bar does before it opens; null when the menu or the command is not
// there or the menu does not hold it.
inline t_jmenuitem *menuItemOf(const char *menu, const char *command, t_object *view) {
    t_jmenu *m = jmenu_lookup(gensym(menu));
    t_jcommand *c = jcommand_lookup(gensym(command));
    if (!m || !c) return nullptr;
    jmenu_update(m, view);
    for (t_atom_long i = 0, n = linklist_getsize(m->items); i < n; ++i) {
        auto *item = static_cast<t_jmenuitem *>(linklist_getindex(m->items, i));
        if (item && item->command == c) return item;
    }
    return nullptr;
}

inline bool menuItemEnabled(const char *menu, const char *command, t_object *view) {
    t_jmenuitem *item = menuItemOf(menu, command, view);
    return item && item->enabled;
}

// Chooses the command from the menu for the view's window; the item must be
// there and enabled.
inline void chooseMenuItem(const char *menu, const char *command, t_object *view) {
    t_jmenuitem *item = menuItemOf(menu, command, view);
    ASSERT_NE(item, nullptr) << command << " is not in the menu " << menu;
    ASSERT_TRUE(item->enabled) << command;
    jmenu_process(item->id, patcherview::asView(view)->wind);
}

} // namespace tessel::test
