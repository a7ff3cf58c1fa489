// Small adapters between the program's commands and the toolkit's menus.
#pragma once

#include "tessel/graphics/types.h"
#include "tessel/kernel/types.h"
#include "tessel/app/jmenu.h"
#include "tessel/runtime/sysmenu.h"

// The toolkit's standard command id of an edit command ("cut", "copy",
// "paste", "selectall", "undo", "redo"); 0 for any other.
int jcommand_standardcommandid(t_symbol *command);

// The colour of the ordinary items a menu builder adds next; it is valid
// while one menu is being built.
void jmenu_popupitem_setcolor(const t_jrgba *color);
// Adds one command-menu item to a popup menu: a separator, a section header
// (an item marked JMENUITEM_HEADER), or an item with its position as the id,
// its native item's text and tick, its enabled state and the item colour.
void jmenu_popupitem_add(const t_jmenuitem *item, t_jpopupmenu *popup);
