// The menu records behind t_sysmenu, shared by the item functions, the
// application menu bar and the toolkit's menus made from them.
#pragma once

#include <string>
#include <vector>

#include "tessel/runtime/sysmenu.h"

namespace juce {
class PopupMenu;
class MenuBarModel;
}

namespace tessel::runtime {

struct SysMenuItem {
    std::u16string text; // the platform form: "&" marks a mnemonic, "&&" is one "&"
    int32_t cmdid = 0;
    bool separator = false;
    bool checked = false;
    bool enabled = true;
    t_sysmenu *submenu = nullptr; // shared, never owned
    void *data = nullptr;
};

struct SysMenuOwner {
    int32_t id;
    char *title; // a kernel block
    t_object *reference;
};

// Texts of items read back hold at most this many UTF-16 units.
constexpr size_t kItemTextUnits = 511;

// UTF-8 to the platform's UTF-16; false when the text does not convert.
bool utf8ToPlatform(const char *text, std::u16string &out);

// The text as shown: mnemonic markers taken out, "&&" shown as "&".
std::u16string shownText(const std::u16string &text);

// The toolkit's popup menu of a menu, submenus included; items without a
// command id get ids above SYSMENU_MAXID that popupResult maps back to 0.
juce::PopupMenu toolkitMenu(t_sysmenu *menu);
int32_t popupResult(int toolkitId);

// Tests replace the tracking of popups: (menu, x, y) -> command id.
using PopupTracker = int32_t (*)(t_sysmenu *menu, int x, int y);
void setPopupTracker(PopupTracker tracker);

// A window's own menu bar, a copy of the application's, filled again by
// sysmenu_updatewindowmenubars; the model is what the window shows. The
// handler receives the command id of a chosen item.
using MenuCommandHandler = void (*)(int32_t cmdid);
juce::MenuBarModel *attachWindowMenuBar(void *window, MenuCommandHandler handler);
// Told each window whose bar sysmenu_updatewindowmenubars has refilled, so
// that the window layer can fit the bar to its window again.
using MenuBarRefilledHook = void (*)(void *window);
void setMenuBarRefilledHook(MenuBarRefilledHook hook);
void detachWindowMenuBar(void *window);
t_sysmenu *windowMenuBar(void *window);

// Keeps a copy of the application menu bar for sysmenu_rebuildmenubar,
// while a patcher's own menus stand in for the application's.
void saveApplicationMenuBar();
t_sysmenu *applicationMenuBar();

} // namespace tessel::runtime

struct _sysmenu {
    std::vector<tessel::runtime::SysMenuItem> items;
    tessel::runtime::SysMenuOwner *owner = nullptr;
};
