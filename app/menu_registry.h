// The registries of the command and menu model: commands by name and by
// native id, menu items by id, menus by name, command groups. Built once
// by jmenu_init and kept for the run; main thread only, so no locks.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "tessel/app/jmenu.h"
#include "tessel/kernel/linklist.h"

namespace tessel::app {

// One entry of the accelerator table the window side translates key
// presses through: flag bits (1 virtual key, 4 Shift, 8 Ctrl, 16 Alt),
// the virtual key and the command id it sends.
struct Accelerator {
    uint8_t flags;
    uint16_t key;
    uint16_t command;
    bool operator==(const Accelerator &) const = default;
};
enum : uint8_t { kAccelVirtual = 1, kAccelShift = 4, kAccelCtrl = 8, kAccelAlt = 16 };

struct MenuModel {
    bool ready = false;
    t_class *commandClass = nullptr;
    t_class *itemClass = nullptr;
    t_class *menuClass = nullptr;
    t_class *menubarClass = nullptr;
    t_class *groupClass = nullptr;
    t_class *enumClass = nullptr;
    t_class *watcherClass = nullptr;
    std::unordered_map<t_symbol *, t_jcommand *> commandsByName;
    std::unordered_map<long, t_jcommand *> commandsById;
    std::unordered_map<long, t_jmenuitem *> itemsById;
    std::unordered_map<t_symbol *, t_jmenu *> menusByName;
    std::unordered_map<t_symbol *, t_jcommandgroup *> groups;
    t_jmenuitem *separator = nullptr;
    // Every command and menu made, also those a later one of the same name
    // replaced in the registries: they live for the run.
    std::vector<t_object *> kept;
    // Every "interface" dictionary read (the start-up file's, and any file
    // loaded later): what was built from one may refer into it, so none is
    // ever dropped.
    std::vector<t_dictionary *> interfaces;
    long nextId = 4352; // the first id given is 4353
    int nextMenuNumber = 256;
    t_object *menucontext = nullptr;
    t_object *popupassoc = nullptr;
    t_jmenubar *menubar = nullptr;
    std::vector<Accelerator> accelerators;
};

MenuModel &menuModel();

// "&" before the first character equal to the navigation key.
std::string withNavigationMark(const char *text, int32_t navkey);
// The shown label of an item, for invocation and matching: every "&"
// dropped (the next character kept) and everything from a tab on cut.
std::string plainItemText(const char *text);
// Replaces a native item's text as it stands: an "&" stays the navigation
// mark it is in a freshly appended item (never doubled into a shown "&").
void setItemText(t_sysmenu *native, int16_t position, std::string text);
// The object bound to a symbol, or null.
t_object *boundObject(t_symbol *s);
// Adds to a list once.
void appendOnce(t_linklist *list, void *o);

// Calls fn(menu, item, index in the menu) for each command item of the
// command in the menus of its `menus` list.
template <typename Fn> void forEachItemInMenusOf(t_jcommand *c, Fn fn) {
    long menus = c && c->menus ? linklist_getsize(c->menus) : 0;
    for (long i = 0; i < menus; ++i) {
        auto *menu = static_cast<t_jmenu *>(linklist_getindex(c->menus, i));
        long n = menu ? linklist_getsize(menu->items) : 0;
        for (long j = 0; j < n; ++j) {
            auto *item = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, j));
            if (item && item->command == c && item->kind == JMENUITEM_COMMAND) fn(menu, item, j);
        }
    }
}

// Each registered colour element and the list atoms of a key.
void colourFromDictionary(t_dictionary *d);

// The key under which an enumeration stores an item's value in its table.
t_symbol *itemKey(long id);
// Fills the menu with the items of an enumerating command: through the
// object bound to its enumeration target, into a "<message>_submenu" for
// commands with the submenu flag, or as one "standin" without a target.
void enumerateCommand(t_jmenu *menu, t_jcommand *c);
// Removes the command's items from every menu showing them and enumerates
// it again into every menu it enumerates into.
void rebuildEnumerations(t_jcommand *c);
// Frees a menu made at run time (an enumeration's submenu, a popup's): it
// leaves the registry, every command's lists and every item holding it.
void freeMenu(t_jmenu *menu);
// The messages "update" and "addenum" of the menu class.
void menuClassAddMethods(t_class *c);
// The class of path watchers, which answer "filechanged".
t_class *pathWatcherNewClass();
// Registers "menu_proxy", the class of proxy popups.
void menuProxyInitClass();
// Registers the classes of folder enumerations and their path watchers.
void folderEnumerationInitClasses();

} // namespace tessel::app
