// "menubar": a patcher's own menus in place of the application's while it
// is switched on. Menus 5 and up are the patcher's, the File and Edit
// menus take items of the script; choosing an item sends its number out
// of the outlet of its menu. The commands of the shown menus address the
// receiver bound to "menubar", which tells the shown menubar what was
// chosen. Showing and hiding run on the main thread.
#include <cstring>

#include "app/menu_registry.h"
#include "app/settings_messages.h"
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "builtins/objects/menubar_record.h"
#include "kernel/static_symbols.h"
#include "runtime/sysmenu_internal.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysmenu.h"

namespace tessel::builtins {

namespace {

// Both are filled in by menubar_initclass: menubarNew allocates from the first, and the second has
// the single instance below.
t_class *menubarClass = nullptr, *menubarReceiverClass = nullptr;
// One receiver serves all menubars: menubarShow attaches a menubar to it and menubarHide detaches
// it. It stays null if its allocation fails, which is why both test it first.
t_object *menubarReceiver = nullptr;

// --- the receiver: chosen commands become notifications ---

void menubarReceiverNotify(t_object *x, t_symbol *what, void *data) { object_notify(x, what, data); }

// Serves the commands made by menubarAddItemToMenu. Their names are unique symbols, so the
// selector says nothing and is ignored. The first argument travels inside the data pointer as a
// plain integer, not an address; menubarNotify casts it back and looks it up among the item ids.
void receiverAnything(t_object *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv) return;
    menubarReceiverNotify(x, gensym("itemchosen"), reinterpret_cast<void *>(intptr_t(atom_getlong(argv))));
}
// The selector itself becomes the notification, so the names compared in menubarNotify must match
// those declared in menubarReceiverInit. The arguments are not passed on, yet a message without
// one is dropped.
void receiverApplicationCommand(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv) return;
    menubarReceiverNotify(x, s, nullptr);
}
void receiverWindowMenuIndex(t_object *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv) return;
    menubarReceiverNotify(x, gensym("windowmenuindex"), reinterpret_cast<void *>(intptr_t(atom_getlong(argv))));
}

// An instance is a bare t_object followed by one pointer, which is why the obex offset is
// sizeof(t_object).
void menubarReceiverInit() {
    t_class *c = class_new("mbreceiver", nullptr, nullptr, int32_t(sizeof(t_object) + sizeof(void *)), nullptr, 0);
    useObexAt(c, sizeof(t_object));
    class_addmethod(c, M(receiverAnything), "anything", ATOMTYPE_GIMME, 0);
    // These selectors need methods of their own; otherwise they would fall into "anything" and be
    // reported as item choices.
    for (const char *s : {"customabout", "customnew", "customopen", "customclose", "customsaveas", "customsave",
                          "backtotessel"})
        class_addmethod(c, M(receiverApplicationCommand), s, ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(receiverWindowMenuIndex), "windowmenuindex", ATOMTYPE_GIMME, 0);
    menubarReceiverClass = registerNoboxClass(c);
    menubarReceiver = static_cast<t_object *>(object_alloc(c));
    if (!menubarReceiver) return;
    // Registration makes the receiver an object that menubars can attach to for its notifications.
    object_register(gensym("nobox"), symbol_unique(), menubarReceiver);
    // Commands name their target by symbol, so this binding is what leads a chosen item to the
    // receiver.
    gensym("menubar")->s_thing = menubarReceiver;
}

// --- building and showing the menus ---

void buildSlotMenu(Menubar *x, MenubarSlot &slot, t_jmenu *menu) {
    // Commands left from an earlier showing go first, or each new showing would add the same items
    // again.
    for (t_jcommand *c : slot.commands) jmenu_removecommand(menu, c);
    slot.commands.clear();
    for (MenubarItem *item : slot.items)
        if (!item->appended) menubarAddItemToMenu(x, item, menu);
}

// Enables or greys every item of the command "close" in every menu.
void enableCloseItems(bool enabled) {
    if (t_jcommand *close = jcommand_lookup(gensym("close"))) {
        if (!close->menus) return;
        // The command keeps a list of the menu items that show it, and each of those knows its
        // menu, so one pass reaches every menu that has a close item.
        for (t_atom_long i = 0, n = linklist_getsize(close->menus); i < n; ++i)
            if (auto *item = static_cast<t_jmenuitem *>(linklist_getindex(close->menus, i)))
                if (item->menu) jmenu_enableitem(item->menu, item->id, enabled ? 1 : 0);
    }
}

// Queue callback for a switch asked for on another thread. It calls the same function again, this
// time on the main thread, so the thread test there passes and the work is done.
void menubarSwitchLater(Menubar *x) {
    if (x->state->switchTo) menubarShow(x);
    else menubarHide(x);
}

t_jmenu *menuOfNumber(Menubar *x, t_atom_long n) {
    MenubarState &st = *x->state;
    if (n == 1) return jmenu_lookup(gensym("customfile"));
    if (n == 2) return jmenu_lookup(gensym("customedit"));
    // Menu numbers count from 1 and slots from 0, so menu 5 is slots[4]. Numbers 3 and 4, and
    // those above the count, end in null.
    if (n >= kMenubarFirstOwnMenu && n <= st.count) return jmenu_lookup(st.slots[n - 1].menuName);
    return nullptr;
}

// The item at a position counted from 1, or null.
t_jmenuitem *menuItemAt(t_jmenu *menu, t_atom_long position) {
    if (!menu || !menu->items || position < 1) return nullptr;
    return static_cast<t_jmenuitem *>(linklist_getindex(menu->items, position - 1));
}

} // namespace

// Makes one command for the item, adds it to the menu and records both. Without a menu or a
// command nothing is recorded, and the item stays in its slot's list only.
void menubarAddItemToMenu(Menubar *x, MenubarItem *item, t_jmenu *menu) {
    if (!menu) return;
    MenubarSlot &slot = x->state->slots[item->slot];
    t_symbol *target = gensym("menubar");
    // The unique name keeps two items with the same text apart, and the target symbol sends the
    // choice to the receiver.
    t_jcommand *command = jcommand_new(symbol_unique(), item->text, target, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    if (!command) return;
    if (item->shortcut) {
        // The parser takes a symbol, so the single character is first made into a terminated
        // string.
        char key[2] = {item->shortcut, 0};
        jcommand_parseshortcut(gensym(key), &command->shortcut);
    }
    t_jmenuitem *made = jmenu_addcommand(menu, command);
    // Greying needs the id, which exists only once the command is in the menu.
    if (made && !item->enabled) jmenu_enableitem(menu, made->id, 0);
    // The command is recorded even when no menu item came back, so that buildSlotMenu and
    // menubarFreeSlots still remove it.
    slot.commands.push_back(command);
    // This entry is the way back from a choice: menubarNotify finds the item, and through it the
    // outlet and the number, by this id.
    if (made) x->state->itemTable[made->id] = item;
}

// Does nothing when already on. Off the main thread it only notes the wish and sets the queue
// element; `on` stays false until the real work has run.
void menubarShow(Menubar *x) {
    MenubarState &st = *x->state;
    if (st.on) return;
    if (!systhread_ismainthread()) {
        st.switchTo = true;
        qelem_set(st.switchLater);
        return;
    }
    // The application's bar has to be saved before its items are deleted just below. The flag set
    // next tells menubarHide that there is a bar to bring back.
    tessel::runtime::saveApplicationMenuBar();
    st.replacedAppBar = true;
    if (t_sysmenu *bar = tessel::runtime::applicationMenuBar()) sysmenu_deleteallitems(bar);
    sysmenu_updatewindowmenubars();
    if (jcommand_lookup(gensym("customabout"))) {
        // The script's text wins; without one, the label of the application's own "about" command
        // is used, or an empty text if that has no label.
        if (st.about) jmenu_command_settext(gensym("customabout"), st.about->s_name);
        else if (t_jcommand *about = jcommand_lookup(gensym("about")))
            jmenu_command_settext(gensym("customabout"), about->label ? about->label->s_name : "");
    }
    // The menus are about to be filled with new items, so ids from the last showing must no longer
    // lead to anything.
    st.itemTable.clear();
    if (t_jmenu *file = jmenu_lookup(gensym("customfilemenu"))) {
        enableCloseItems(st.closeItem != 0);
        buildSlotMenu(x, st.slots[kMenubarFileSlot], file);
    }
    if (t_jmenu *edit = jmenu_lookup(gensym("customeditmenu"))) buildSlotMenu(x, st.slots[kMenubarEditSlot], edit);
    // The patcher's menus follow in slot order. Slots that no "menutitle" has activated are passed
    // over, so gaps in the numbering are allowed: with menus 5 and 7 titled, slots 4 and 6 are
    // shown.
    for (int i = kMenubarFirstOwnMenu - 1; i < kMenubarSlots; ++i) {
        MenubarSlot &slot = st.slots[i];
        if (!slot.active) continue;
        t_jmenu *menu = jmenu_lookup(slot.menuName);
        if (!menu) continue;
        buildSlotMenu(x, slot, menu);
        if (menu->native) sysmenu_insert(menu->native, 0);
    }
    // Windows and Help are inserted after the patcher's own menus, whatever their number.
    if (t_jmenu *windows = jmenu_lookup(gensym("windowmenu"))) {
        if (tessel::app::interfaceSettings().consoleLeftOutOfWindowMenu)
            if (t_jcommand *console = jcommand_lookup(gensym("tesselwindow"))) jmenu_removecommand(windows, console);
        if (windows->native) sysmenu_insert(windows->native, 0);
    }
    if (t_jmenu *help = jmenu_lookup(gensym("customhelpmenu")); help && help->native) sysmenu_insert(help->native, 0);
    // Runs after the menus are filled, so that the shortcuts of the new items are taken in.
    jmenu_buildaccelerators();
    st.on = true;
    // From here on the receiver's notifications arrive in menubarNotify; a menubar that is not
    // shown hears nothing.
    if (menubarReceiver) object_attach_byptr(x, menubarReceiver);
}

// The reverse of menubarShow, with the same early return and the same detour through the queue
// element when called off the main thread.
void menubarHide(Menubar *x) {
    MenubarState &st = *x->state;
    if (!st.on) return;
    if (!systhread_ismainthread()) {
        st.switchTo = false;
        qelem_set(st.switchLater);
        return;
    }
    // Detaching comes first, so no choice is reported while the bar is being taken down.
    if (menubarReceiver) object_detach_byptr(x, menubarReceiver);
    st.on = false;
    if (!st.replacedAppBar) return;
    if (t_sysmenu *bar = tessel::runtime::applicationMenuBar()) sysmenu_deleteallitems(bar);
    sysmenu_updatewindowmenubars();
    // The bar is empty at this point, and the rebuild puts the application's menus back. The
    // accelerators are built again afterwards because the set of menus has changed.
    sysmenu_rebuildmenubar();
    st.replacedAppBar = false;
    jmenu_buildaccelerators();
}

// Sets the defaults a script starts from. Outlets, menu names and the count are left alone, so
// connections outlive a new script. Items and menus are not freed here: menubarFreeSlots has to
// run first when there are any, because it relies on the `active` flags this function overwrites.
void menubarResetSlots(Menubar *x) {
    MenubarState &st = *x->state;
    st.about = gensym("About Tessel");
    st.openItem = st.newItem = st.saveAsItem = 0;
    st.closeItem = 1;
    const char *shown[] = {"Help", "File", "Edit", "Windows"};
    for (int i = 0; i < kMenubarSlots; ++i) {
        MenubarSlot &slot = st.slots[i];
        slot.title = nullptr;
        slot.shownTitle = i < 4 ? gensym(shown[i]) : nullptr;
        // The application's four menus are active from the start, while the patcher's own wait for
        // "menutitle".
        slot.active = i < 4;
        slot.hasItems = i == kMenubarFileSlot || i == kMenubarEditSlot || (i >= 4 && i < st.count);
    }
    st.itemTable.clear();
}

// Frees what the script made, leaving the slots ready for menubarResetSlots. Commands are removed
// while their menu can still be looked up by name, before the menu itself is freed.
void menubarFreeSlots(Menubar *x) {
    MenubarState &st = *x->state;
    for (int i = 0; i < kMenubarSlots; ++i) {
        MenubarSlot &slot = st.slots[i];
        if (slot.active) {
            if (t_jmenu *menu = jmenu_lookup(slot.menuName))
                for (t_jcommand *c : slot.commands) jmenu_removecommand(menu, c);
        }
        slot.commands.clear();
        // The menu model frees a menu with its items and native menu, and
        // forgets its name.
        if (slot.menu && i >= 4) tessel::app::freeMenu(slot.menu);
        slot.menu = nullptr;
        for (MenubarItem *item : slot.items) delete item;
        slot.items.clear();
    }
    // The table holds bare pointers to the items just deleted, so it must be emptied with them.
    st.itemTable.clear();
}

namespace {

void *menubarNew(t_atom_long count, t_atom_long flags) {
    auto *x = static_cast<Menubar *>(object_alloc(menubarClass));
    if (!x) return nullptr;
    x->state = new MenubarState;
    MenubarState &st = *x->state;
    // The count is held between 4 and 64: 0 gives 4, 10 stays 10 and 100 gives 64. It must be set
    // before the outlets are made and before menubarResetSlots, which reads it.
    st.count = int32_t(count <= 3 ? 4 : count > kMenubarSlots ? kMenubarSlots : count);
    st.flags = int32_t(flags);
    // Outlets are made from the last to the first so that outlet i belongs to slot i. Slots past
    // the count keep a null outlet.
    for (int i = st.count - 1; i >= 0; --i) st.slots[i].outlet = outlet_new_sym(x, gensym("int"));
    // File and Edit use the fixed names of existing menus; the others get unique names, so that
    // two menubars never share a menu.
    for (int i = 0; i < kMenubarSlots; ++i)
        st.slots[i].menuName = i == kMenubarFileSlot   ? gensym("customfilemenu")
                               : i == kMenubarEditSlot ? gensym("customeditmenu")
                                                       : symbol_unique();
    st.switchLater = qelem_new(x, M(menubarSwitchLater));
    menubarResetSlots(x);
    // The script lines that follow in a patcher are addressed to "#X", so the new object takes
    // that name until "end" gives it up.
    gensym("#X")->s_thing = x;
    return x;
}

// The order matters: menubarHide may use the queue element, the queue element must be gone before
// the record its callback reads, and the slots live inside that record.
void menubarFree(Menubar *x) {
    menubarHide(x);
    if (x->state->switchLater) qelem_free(x->state->switchLater);
    menubarFreeSlots(x);
    if (gensym("#X")->s_thing == x) gensym("#X")->s_thing = nullptr;
    delete x->state;
    x->state = nullptr;
}

void menubarInt(Menubar *x, t_atom_long on) {
    if (on) menubarShow(x);
    else menubarHide(x);
}
void menubarStop(Menubar *x) { menubarHide(x); }

// This number and the two below replace an application command. Zero means none is set, and
// menubarNotify then lets the application act.
void menubarOpen(Menubar *x, t_atom_long n) { x->state->openItem = int32_t(n); }
void menubarNewitem(Menubar *x, t_atom_long n) { x->state->newItem = int32_t(n); }
void menubarSaveas(Menubar *x, t_atom_long n) { x->state->saveAsItem = int32_t(n); }
void menubarCloseitem(Menubar *x) { x->state->closeItem = 1; }

void menubarCheckitem(Menubar *x, t_atom_long menu, t_atom_long position, t_atom_long state) {
    t_jmenu *m = menuOfNumber(x, menu);
    if (t_jmenuitem *item = menuItemAt(m, position)) jmenu_checkitem(m, item->id, state != 0);
}
void menubarEnableitem(Menubar *x, t_atom_long menu, t_atom_long position, t_atom_long state) {
    t_jmenu *m = menuOfNumber(x, menu);
    if (t_jmenuitem *item = menuItemAt(m, position)) jmenu_enableitem(m, item->id, state != 0);
}
void menubarMarkitem(Menubar *x, t_atom_long menu, t_atom_long position, t_atom_long) {
    if (menuItemAt(menuOfNumber(x, menu), position)) error("sysmenu_setmark: not implemented on windows yet");
}

void menubarBackLater(Menubar *x, t_symbol *, t_atom_long, t_atom *) { menubarHide(x); }

// The patcher the command system serves, asked of the object it works for.
t_object *servedPatcher() {
    t_object *context = jmenu_menucontext();
    return context ? static_cast<t_object *>(object_method(context, gensym("getassoc"))) : nullptr;
}

void menubarNotify(Menubar *x, t_symbol *, t_symbol *msg, void *, void *data) {
    MenubarState &st = *x->state;
    auto value = long(intptr_t(data));
    // Passes a command on to the object bound to "tessel", or does nothing while none is bound.
    auto application = [](const char *selector) {
        if (auto *app = static_cast<t_object *>(gensym("tessel")->s_thing)) object_method(app, gensym(selector));
    };
    if (msg == gensym("itemchosen")) {
        // The number is a menu item id, not the script's number. For an item written as "5 3
        // Open", the table gives slot 4 and number 3, so 3 goes out of the fifth outlet. Ids not
        // in the table are ignored.
        auto found = st.itemTable.find(value);
        if (found == st.itemTable.end()) return;
        MenubarSlot &slot = st.slots[found->second->slot];
        if (slot.active && slot.outlet) outlet_int(slot.outlet, found->second->number);
    } else if (msg == gensym("customabout")) {
        outlet_int(st.slots[0].outlet, 1);
    } else if (msg == gensym("customnew")) {
        if (st.newItem) outlet_int(st.slots[1].outlet, st.newItem);
        else application("newjpatcher");
    } else if (msg == gensym("customopen")) {
        if (st.openItem) outlet_int(st.slots[1].outlet, st.openItem);
        else application("jopen");
    } else if (msg == gensym("customsaveas")) {
        if (st.saveAsItem) outlet_int(st.slots[1].outlet, st.saveAsItem);
        else if (t_object *p = servedPatcher()) object_method(p, gensym("windsaveas"));
    } else if (msg == gensym("customsave")) {
        // Save has no number of its own and uses the one before Save As: after "saveas 5", Save
        // sends 4 and Save As sends 5.
        if (st.saveAsItem) outlet_int(st.slots[1].outlet, st.saveAsItem - 1);
        else if (t_object *p = servedPatcher()) object_method(p, gensym("windsave"));
    } else if (msg == gensym("backtotessel")) {
        // Hiding detaches x from the receiver, which is in the middle of notifying it, so the
        // hiding is put off until this call has returned.
        defer_low(x, M(menubarBackLater), nullptr, 0, nullptr);
    } else if (msg == gensym("windowmenuindex")) {
        if (st.count > 3) outlet_int(st.slots[3].outlet, value);
    }
}

void menubarAssist(Menubar *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistInlet) {
        assistf(s, "1 Enables Menus, 0 Disables Menus");
        return;
    }
    // The limit is the size of the slot array. A slot without a title is described by its number,
    // so index 4 reads "Menu 5".
    if (index < 0 || index >= kMenubarSlots) return;
    if (t_symbol *title = x->state->slots[index].shownTitle) assistf(s, "%s Menu Item Index Chosen", title->s_name);
    else assistf(s, "Menu %ld Item Index Chosen", long(index + 1));
}

} // namespace

void menubar_initclass() {
    // The two optional numbers are the menu count and the flags. Left out, they arrive as 0, and
    // menubarNew turns a count of 0 into 4.
    t_class *c = class_new("menubar", M(menubarNew), M(menubarFree), int32_t(sizeof(Menubar)), nullptr,
                           ATOMTYPE_DEFLONG, ATOMTYPE_DEFLONG, 0);
    useObexAt(c, offsetof(Menubar, obex));
    class_addmethod(c, M(menubarInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(menubarStop), "stop", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(menubarAbout), "about", ATOMTYPE_GIMME, 0);
    // "apple" is a second name for "about", and menubarSave writes only "about".
    class_addmethod(c, M(menubarAbout), "apple", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(menubarMenutitle), "menutitle", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(menubarItem), "item", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(menubarFileItem), "file", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(menubarEditItem), "edit", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(menubarAppend), "append", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(menubarOpen), "open", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(menubarNewitem), "newitem", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(menubarSaveas), "saveas", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(menubarCloseitem), "closeitem", 0);
    class_addmethod(c, M(menubarEnd), "end", 0);
    class_addmethod(c, M(menubarCheckitem), "checkitem", ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, M(menubarEnableitem), "enableitem", ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, M(menubarMarkitem), "markitem", ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, M(menubarSave), "save", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(menubarDblclick), "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(menubarNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(menubarAssist), "assist", ATOMTYPE_CANT, 0);
    menubarClass = registerBoxClass(c);
    menubarReceiverInit();
}

} // namespace tessel::builtins
