// Inside view of the menubar object: its record, its menu slots and items,
// and what its script messages (menubar_script.cpp) and its showing and
// notifications (menubar.cpp) share. Texts are symbols of any length.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "tessel/app/jmenu.h"
#include "tessel/kernel/types.h"

namespace tessel::builtins {

// Menus 1 to 4 are the application's Help, File, Edit and Windows menus;
// 5 and up are the patcher's own, up to the slot count.
constexpr int kMenubarSlots = 64;
constexpr int kMenubarFirstOwnMenu = 5;
enum : int { kMenubarHelpSlot = 0, kMenubarFileSlot = 1, kMenubarEditSlot = 2, kMenubarWindowsSlot = 3 };

struct MenubarItem {
    int32_t slot;   // 0-based
    int32_t number; // sent out when chosen
    t_symbol *text;
    char shortcut; // 0: none
    bool enabled;
    bool appended; // made by "append" while shown
};

struct MenubarSlot {
    bool hasItems = false;
    std::vector<MenubarItem *> items; // owned
    t_symbol *title = nullptr;
    bool active = false;
    t_outlet *outlet = nullptr;
    std::vector<t_jcommand *> commands; // of the shown menu
    t_symbol *menuName = nullptr;
    t_symbol *shownTitle = nullptr;
    t_jmenu *menu = nullptr; // made by "menutitle" for slots 4 and up
};

struct MenubarState {
    t_symbol *about = nullptr;
    int32_t openItem = 0, newItem = 0, saveAsItem = 0;
    char closeItem = 1;
    MenubarSlot slots[kMenubarSlots];
    int32_t count = 4;
    std::unordered_map<long, MenubarItem *> itemTable; // shown menu item id -> item
    int32_t flags = 0;
    bool on = false;
    bool editing = false;
    bool reading = false;
    bool replacedAppBar = false;
    t_qelem *switchLater = nullptr; // "int" from another thread
    bool switchTo = false;
};

struct Menubar {
    t_object ob;
    void *obex;
    MenubarState *state;
};

// The words joined as the script reads them: numbers and symbols each
// followed by a blank, the final blank removed.
std::string menubarJoinWords(t_atom_long argc, const t_atom *argv);
// An item made from its text: "(" in front greys it, "/x" at the end is
// its shortcut.
MenubarItem *menubarItemFromText(int32_t slot, int32_t number, const std::string &text);
// The item's text as the script writes it back.
std::string menubarItemScriptText(const MenubarItem &item);

void menubarResetSlots(Menubar *x);
void menubarFreeSlots(Menubar *x);
void menubarShow(Menubar *x);
void menubarHide(Menubar *x);
// Builds the shown menu of one slot into the menu, items appended later
// included when `includeAppended`.
void menubarAddItemToMenu(Menubar *x, MenubarItem *item, t_jmenu *menu);

// The script messages and saving, declared on the class by menubar.cpp.
void menubarAbout(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void menubarMenutitle(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void menubarItem(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void menubarFileItem(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void menubarEditItem(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void menubarAppend(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void menubarEnd(Menubar *x);
void menubarSave(Menubar *x, t_binbuf *b);
void menubarDblclick(Menubar *x);

} // namespace tessel::builtins
