// Small adapters between the program's commands and the toolkit's menus.
#pragma once

#include "tessel/graphics/types.h"
#include "tessel/kernel/types.h"
#include "tessel/runtime/sysmenu.h"

// The toolkit's standard command id of an edit command ("cut", "copy",
// "paste", "selectall", "undo", "redo"); 0 for any other.
int jcommand_standardcommandid(t_symbol *command);

// What the popup step reads of one command-menu item: its kind (3 a
// separator), the native menu that shows it and its 1-based position there,
// its flags (2 a section header) and whether it is enabled.
struct t_jmenuitem_fields {
    int32_t kind;
    t_sysmenu *nativemenu;
    int16_t position;
    int32_t flags;
    int32_t enabled;
};

// The colour of the ordinary items a menu builder adds next; it is valid
// while one menu is being built.
void jmenu_popupitem_setcolor(const t_jrgba *color);
// Adds one command-menu item to a popup menu: a separator, a section header,
// or an item with the position as its id, the native item's text and tick,
// and the item colour.
void jmenu_popupitem_add(const t_jmenuitem_fields *item, t_jpopupmenu *popup);
