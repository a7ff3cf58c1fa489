// Adapters between the program's commands and the toolkit's menus: the edit
// commands as the toolkit's standard application command ids, so that text
// editors and the edit menu agree on them, and command-menu items added to
// popup menus.
#include "graphics/menu_adapters.h"

#include "graphics/popup_menu.h"
#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"
#include "tessel/kernel/symbol.h"

int jcommand_standardcommandid(t_symbol *command) {
    if (!command) return 0;
    static const struct {
        t_symbol *name;
        int id;
    } table[] = {{gensym("cut"), juce::StandardApplicationCommandIDs::cut},
                 {gensym("copy"), juce::StandardApplicationCommandIDs::copy},
                 {gensym("paste"), juce::StandardApplicationCommandIDs::paste},
                 {gensym("selectall"), juce::StandardApplicationCommandIDs::selectAll},
                 {gensym("undo"), juce::StandardApplicationCommandIDs::undo},
                 {gensym("redo"), juce::StandardApplicationCommandIDs::redo}};
    for (const auto &entry : table)
        if (entry.name == command) return entry.id;
    return 0;
}

namespace {
t_jrgba menuItemColour{0, 0, 0, 1};
} // namespace

void jmenu_popupitem_setcolor(const t_jrgba *color) {
    if (color) menuItemColour = *color;
}

void jmenu_popupitem_add(const t_jmenuitem *item, t_jpopupmenu *popup) {
    if (!item || !popup) return;
    if (item->kind == JMENUITEM_SEPARATOR) {
        popup->menu.addSeparator();
        return;
    }
    char text[1536] = "";
    int16_t ticked = 0;
    t_sysmenu *native = item->menu ? item->menu->native : nullptr;
    if (native) {
        sysmenu_gettext(native, item->position, text);
        sysmenu_getcheck(native, item->position, &ticked);
    }
    juce::String label = tessel::kernel::toolkitText(text);
    if (item->dynamic & JMENUITEM_HEADER) {
        popup->menu.addSectionHeader(label);
        return;
    }
    popup->menu.addColouredItem(item->position, label, tessel::graphics::toolkitColour(menuItemColour),
                                item->enabled != 0, ticked != 0, juce::Image());
}
