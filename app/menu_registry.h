// The registries of the command and menu model: commands by name and by
// native id, menu items by id, menus by name, command groups. Built once
// by jmenu_init and kept for the run; main thread only, so no locks.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "tessel/app/jmenu.h"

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
    std::unordered_map<t_symbol *, t_jcommand *> commandsByName;
    std::unordered_map<long, t_jcommand *> commandsById;
    std::unordered_map<long, t_jmenuitem *> itemsById;
    std::unordered_map<t_symbol *, t_jmenu *> menusByName;
    std::unordered_map<t_symbol *, t_jcommandgroup *> groups;
    t_jmenuitem *separator = nullptr;
    // Every command and menu made, also those a later one of the same name
    // replaced in the registries: they live for the run.
    std::vector<t_object *> kept;
    t_dictionary *interface = nullptr;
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
// The object bound to a symbol, or null.
t_object *boundObject(t_symbol *s);
// Adds to a list once.
void appendOnce(t_linklist *list, void *o);

// Each registered colour element and the list atoms of a key.
void colourFromDictionary(t_dictionary *d);

} // namespace tessel::app
