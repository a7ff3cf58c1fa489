// Menus of the interface model: each owns a native menu whose command
// items carry their command's native id; items are appended, enumerated,
// removed and updated here. The one separator item is shared by all menus.
//
// Enumerating commands fill their menus on demand: their target answers with
// items (jmenu_addenum, jmenu_enumerate_data), a folder's files become items
// (app/menus_folder.cpp), and a command with the submenu flag fills a
// "<name>_submenu" hung on a holder item. Menus made by enumerations are
// freed and made anew at each rebuild (freeMenu); a list of names pops up
// through a proxy object (app/menus_proxy.cpp) that fills the menu and hears
// the choice. Hovered items show their command's clue (app/menus_clue.cpp,
// from "tesselclues.json"); typed command attributes
// (app/commands_attributes.cpp) move their items' check marks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/menu_registry.h"
#include "kernel/main_thread.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::app;

namespace {

bool isEmpty(t_symbol *s) { return !s || !*s->s_name; }
// Lets jmenu_new store name, label and enabler as symbols that are not null, so later code can
// read their s_name without a test.
t_symbol *orEmpty(t_symbol *s) { return s ? s : gensym(""); }

// The item comes back without a menu, position or id. A command item's id has to be set before
// jmenu_appenditem, which writes it to the native menu and enters it in the registries.
t_jmenuitem *newItem(int32_t kind, t_jcommand *command) {
    auto *item = static_cast<t_jmenuitem *>(object_alloc(menuModel().itemClass));
    if (!item) return nullptr;
    item->kind = kind;
    item->command = command;
    item->enabled = 1;
    if (command) item->shortcut = command->shortcut;
    return item;
}

t_jmenuitem *itemAt(t_jmenu *menu, long i) { return static_cast<t_jmenuitem *>(linklist_getindex(menu->items, i)); }

// Restores the rule that an item's native position is its list index plus one, after removals have
// left gaps. The shared separator is overwritten by each menu it stands in, so its position says
// nothing.
void renumber(t_jmenu *menu) {
    long n = linklist_getsize(menu->items);
    for (long i = 0; i < n; ++i)
        if (auto *item = itemAt(menu, i)) item->position = int16_t(i + 1);
}

// Must run while the item is still alive. An entry is erased only if it still points at this item,
// and the item's entry goes first because the command's entry may be dropped only when no other
// item holds the id.
void forgetId(t_jmenuitem *item) {
    auto &m = menuModel();
    auto it = m.itemsById.find(item->id);
    if (it != m.itemsById.end() && it->second == item) m.itemsById.erase(it);
    auto ct = m.commandsById.find(item->id);
    if (ct != m.commandsById.end() && ct->second == item->command && !m.itemsById.count(item->id))
        m.commandsById.erase(ct);
}

// The command item that carries a command's enumeration submenu.
t_jmenuitem *holderOf(t_jmenu *menu, t_jcommand *c) {
    long n = linklist_getsize(menu->items);
    for (long i = 0; i < n; ++i)
        if (t_jmenuitem *item = itemAt(menu, i);
            item && item->kind == JMENUITEM_COMMAND && item->command == c && (item->dynamic & JMENUITEM_DYNAMIC))
            return item;
    return nullptr;
}

// A command with the submenu flag enumerates into "<message>_submenu", made
// anew at each rebuild and hung on its holder item in the menu.
t_jmenu *enumerationSubmenu(t_jmenu *menu, t_jcommand *c) {
    t_symbol *name = gensym((std::string(c->message->s_name) + "_submenu").c_str());
    t_jmenuitem *holder = holderOf(menu, c);
    t_jmenu *old = jmenu_lookup(name);
    // A holder may still carry a submenu that is no longer the one registered under this name; it
    // is taken off here, since freeing `old` would not unhook it.
    if (holder && holder->submenu && holder->submenu != old) {
        sysmenu_assignsubmenu(menu->native, holder->position, nullptr);
        holder->submenu = nullptr;
    }
    if (old) freeMenu(old); // also unhooks it from the holder
    t_jmenu *sub = jmenu_new(name, c->label, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, c->navkey,
                             JMENU_ENUMERATED, 0, nullptr);
    if (!sub) return nullptr;
    if (holder) {
        holder->submenu = sub;
        sysmenu_assignsubmenu(menu->native, holder->position, sub->native);
    } else if ((holder = jmenu_addsubmenu(menu, sub, c))) {
        // The kind changes only after the append: as a JMENUITEM_SUBMENU the item got its native
        // submenu and no command id. As a dynamic JMENUITEM_COMMAND it can be found by holderOf,
        // and jmenu_removecommand leaves it in place, so the next rebuild keeps its position in
        // the menu.
        holder->kind = JMENUITEM_COMMAND;
        holder->dynamic = JMENUITEM_DYNAMIC;
    }
    return sub;
}

// Takes an item's submenu off it. A submenu an enumeration made is freed;
// another loses the command's items and leaves the registry.
void detachSubmenu(t_jmenu *menu, t_jmenuitem *item, t_jcommand *c) {
    t_jmenu *sub = item->submenu;
    // Both links, the item's and the native one, are cut before the submenu is touched, so nothing
    // in this menu points at it when it is freed. A submenu that is the menu itself is only
    // unhooked; going on would recurse into the menu being edited.
    item->submenu = nullptr;
    sysmenu_assignsubmenu(menu->native, item->position, nullptr);
    if (!sub || sub == menu) return;
    if (sub->flags & JMENU_ENUMERATED) {
        freeMenu(sub);
        return;
    }
    int32_t flags = c->flags;
    // With the flag set, jmenu_removecommand would spare the dynamic holders inside `sub`. It is
    // cleared for this one call and the saved flags are put back right after.
    c->flags &= ~JCOMMAND_ENUMSUBMENU; // its holder items go too
    jmenu_removecommand(sub, c);
    c->flags = flags;
    auto &byName = menuModel().menusByName;
    if (auto it = byName.find(sub->name); it != byName.end() && it->second == sub) byName.erase(it);
}

template <typename Fn> void forEachKept(t_class *c, Fn fn) {
    // The loop runs over a copy, so `fn` may change `kept` without upsetting the iteration. An
    // object taken out by `fn` is still visited, so `fn` must not free one that comes later in the
    // list.
    for (t_object *o : std::vector<t_object *>(menuModel().kept))
        if (object_class(o) == c) fn(o);
}

void *menuUpdateMethod(t_jmenu *menu, t_object *context) {
    jmenu_update(menu, context);
    return nullptr;
}
void *menuAddenumMethod(t_jmenu *menu, t_jcommand *c, const char *text) {
    return reinterpret_cast<void *>(intptr_t(jmenu_addenum(menu, c, text)));
}

} // namespace

namespace tessel::app {

t_symbol *itemKey(long id) { return gensym(std::to_string(id).c_str()); }

void enumerateCommand(t_jmenu *menu, t_jcommand *c) {
    // A menu made by an enumeration is never itself enumerated into from here; its filler adds
    // items directly through jmenu_addenum.
    if (!menu || !c || (menu->flags & JMENU_ENUMERATED)) return;
    t_jmenu *into = menu;
    if ((c->flags & JCOMMAND_ENUMSUBMENU) && !(into = enumerationSubmenu(menu, c))) return;
    t_object *target = boundObject(c->enumtarget);
    // An enumeration object may stand for its owner, which then fills the
    // menu when it has a method of the enumeration's name.
    if (target && object_attr_get(target, gensym("owner"))) {
        auto *owner = static_cast<t_object *>(object_attr_getobj(target, gensym("owner")));
        // The owner's method is called with the owner, the menu to fill and the command. If the
        // owner is null or lacks such a method, control falls through to the target, which gets
        // the same message.
        if (method fill = owner ? object_method_direct_getmethod(owner, c->enummsg) : nullptr) {
            reinterpret_cast<void *(*)(t_object *, t_jmenu *, t_jcommand *)>(fill)(owner, into, c);
            return;
        }
    }
    if (target) {
        object_method(target, c->enummsg, into, c);
        return;
    }
    t_jmenuitem *standin = newItem(JMENUITEM_COMMAND, c);
    if (!standin) return;
    standin->id = int32_t(jcommand_newid(c));
    standin->dynamic = JMENUITEM_DYNAMIC;
    // Entering the menu in the command's list lets jmenu_clearenums find this item again once a
    // target exists and the command is rebuilt.
    appendOnce(c->menus, into);
    jmenu_appenditem(into, standin, "standin");
}

void rebuildEnumerations(t_jcommand *c) {
    if (!c || isEmpty(c->enummsg)) return;
    jmenu_clearenums(nullptr, c);
    std::vector<t_jmenu *> into;
    long n = c->enummenus ? linklist_getsize(c->enummenus) : 0;
    for (long i = 0; i < n; ++i) into.push_back(static_cast<t_jmenu *>(linklist_getindex(c->enummenus, i)));
    // The list is copied first because enumerating can free menus, and freeMenu takes a freed menu
    // out of `enummenus`. The membership test then skips such a menu instead of using a dead
    // pointer.
    for (t_jmenu *menu : into)
        if (c->enummenus && linklist_objptr2index(c->enummenus, menu) >= 0) enumerateCommand(menu, c);
}

// Takes the menu out of everything that refers to it before releasing it: registry, kept list,
// command lists, holding items and menu bar. The native menu, the item list and the object itself
// go last, since the steps before still read them.
void freeMenu(t_jmenu *menu) {
    if (!menu) return;
    auto &m = menuModel();
    sysmenu_setreference(menu->native, nullptr, nullptr);
    // The name may by now belong to a newer menu, as jmenu_new overwrites the entry; only this
    // menu's own entry is erased.
    if (auto it = m.menusByName.find(menu->name); it != m.menusByName.end() && it->second == menu)
        m.menusByName.erase(it);
    auto &kept = m.kept;
    kept.erase(std::remove(kept.begin(), kept.end(), &menu->ob), kept.end());
    while (long n = linklist_getsize(menu->items)) {
        t_jmenuitem *item = itemAt(menu, n - 1);
        linklist_chuckindex(menu->items, n - 1);
        // The separator stands in many menus at once, so it only leaves the list and must not be
        // freed with it.
        if (!item || item == m.separator) continue;
        if (item->submenu && item->submenu != menu && (item->submenu->flags & JMENU_ENUMERATED)) {
            t_jmenu *sub = item->submenu;
            // The link is cleared before the recursion so that the item never points at a freed
            // submenu. Submenus without JMENU_ENUMERATED survive, as they may hang elsewhere too.
            item->submenu = nullptr;
            freeMenu(sub);
        }
        forgetId(item);
        object_free(item);
    }
    forEachKept(m.commandClass, [&](t_object *o) {
        auto *c = reinterpret_cast<t_jcommand *>(o);
        linklist_chuckobject(c->menus, menu);
        if (c->enummenus) linklist_chuckobject(c->enummenus, menu);
    });
    forEachKept(m.menuClass, [&](t_object *o) {
        auto *other = reinterpret_cast<t_jmenu *>(o);
        long n = linklist_getsize(other->items);
        for (long i = 0; i < n; ++i)
            if (t_jmenuitem *item = itemAt(other, i); item && item != m.separator && item->submenu == menu) {
                item->submenu = nullptr;
                sysmenu_assignsubmenu(other->native, item->position, nullptr);
            }
    });
    if (m.menubar) linklist_chuckobject(m.menubar->menus, menu);
    sysmenu_dispose(menu->native);
    menu->native = nullptr;
    object_free(menu->items);
    menu->items = nullptr;
    object_free(menu);
}

void menuClassAddMethods(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(menuUpdateMethod), "update", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(menuAddenumMethod), "addenum", ATOMTYPE_CANT, 0);
}

} // namespace tessel::app

t_jmenu *jmenu_new(t_symbol *name, t_symbol *label, t_symbol *enabler, t_symbol *icon, t_symbol *downicon,
                   t_symbol *caption, t_symbol *downcaption, t_symbol *defaultcommand, long navkey, long flags,
                   long argc, t_atom *argv) {
    TESSEL_ASSERT_MAIN_THREAD();
    jmenu_init();
    auto &m = menuModel();
    auto *menu = static_cast<t_jmenu *>(object_alloc(m.menuClass));
    if (!menu) return nullptr;
    menu->name = orEmpty(name);
    menu->label = orEmpty(label);
    menu->enabler = orEmpty(enabler);
    menu->icon = icon;
    menu->downicon = downicon;
    menu->caption = caption;
    menu->downcaption = downcaption;
    menu->defaultcommand = defaultcommand;
    menu->navkey = int32_t(navkey);
    menu->flags = int32_t(flags);
    menu->items = linklist_new();
    // The list only refers to its items, which lets the one separator sit in many lists. Whoever
    // takes an item out must free it separately.
    linklist_flags(menu->items, COLLFLAG_REF);
    // A menu of the same name loses its registry entry here but stays in `kept`. Because the new
    // menu is registered before its contents are read, its own name in `argv` would find itself,
    // which is why the loop below tests `sub != menu`.
    m.menusByName[menu->name] = menu;
    m.kept.push_back(&menu->ob);
    std::string title = withNavigationMark(menu->label->s_name, menu->navkey);
    menu->native = sysmenu_new(m.nextMenuNumber++, title.c_str());
    sysmenu_setreference(menu->native, nullptr, &menu->ob);
    for (long i = 0; i < argc; ++i) {
        // Atoms that are not symbols are skipped. A symbol naming both a command and a menu is
        // taken as the command, and a submenu must already exist when its parent is made, or it is
        // reported and left out.
        if (argv[i].a_type != ATOMTYPE_SYM) continue;
        t_symbol *s = argv[i].a_w.w_sym;
        if (s == gensym("-"))
            jmenu_addseparator(menu);
        else if (t_jcommand *c = jcommand_lookup(s))
            jmenu_addcommand(menu, c);
        else if (t_jmenu *sub = jmenu_lookup(s); sub && sub != menu)
            jmenu_addsubmenu(menu, sub, isEmpty(sub->enabler) ? nullptr : jcommand_lookup(sub->enabler));
        else
            object_error(nullptr, "jmenu: %s: reference to undefined command or submenu", s->s_name);
    }
    return menu;
}

t_jmenu *jmenu_lookup(t_symbol *name) {
    auto &t = menuModel().menusByName;
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

// Appends to the item list and the native menu in step, so that both keep the same count.
// Separators return early, because the shared item can't carry a position or an id of its own.
void jmenu_appenditem(t_jmenu *menu, t_jmenuitem *item, const char *text) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!menu || !item) return;
    auto &m = menuModel();
    linklist_append(menu->items, item);
    item->menu = menu;
    if (item->kind == JMENUITEM_SEPARATOR) {
        sysmenu_appendseparator(menu->native);
        return;
    }
    int32_t navkey = item->submenu && item->kind == JMENUITEM_SUBMENU ? item->submenu->navkey
                     : item->command                                  ? item->command->navkey
                                                                      : 0;
    std::string s = withNavigationMark(text, navkey);
    if (item->command) {
        char tail[64];
        jcommand_shortcuttext(&item->shortcut, tail, sizeof tail);
        s += tail;
    }
    if (s == "-")
        sysmenu_appendseparator(menu->native);
    else
        sysmenu_appendrawitem(menu->native, s.c_str());
    // The native count after the append is the new item's position: with three entries before, it
    // is 4.
    item->position = sysmenu_itemcount(menu->native);
    if (item->kind == JMENUITEM_COMMAND && item->command) {
        sysmenu_cmdid_set(menu->native, item->position, item->id);
        if (item->command->state) sysmenu_checkitem(menu->native, item->position, 1);
        m.commandsById[item->id] = item->command;
        m.itemsById[item->id] = item;
        // A command shown in several menus has one item and one id in each; its own `id` is that
        // of the item appended last.
        item->command->id = item->id;
    }
    if (item->kind == JMENUITEM_SUBMENU && item->submenu)
        sysmenu_assignsubmenu(menu->native, item->position, item->submenu->native);
    if (!item->enabled) sysmenu_setitem(menu->native, item->position, 0);
}

void jmenu_addseparator(t_jmenu *menu) {
    if (menu) jmenu_appenditem(menu, menuModel().separator, "-");
}

t_jmenuitem *jmenu_addsubmenu(t_jmenu *menu, t_jmenu *submenu, t_jcommand *command) {
    if (!menu || !submenu) return nullptr;
    t_jmenuitem *item = newItem(JMENUITEM_SUBMENU, command);
    if (!item) return nullptr;
    item->submenu = submenu;
    // newItem copied the command's shortcut; it is reset so that the submenu's title doesn't show
    // it.
    item->shortcut = t_jshortcut{};
    jmenu_appenditem(menu, item, submenu->label->s_name);
    // A plain command lists the submenu at once. An enumerating command lists a menu only when an
    // item is added to it, so that clearing works through menus that hold its items.
    if (command && isEmpty(command->enummsg)) appendOnce(command->menus, submenu);
    return item;
}

t_jmenuitem *jmenu_addcommand(t_jmenu *menu, t_jcommand *c) {
    if (!menu || !c) return nullptr;
    if (!isEmpty(c->enummsg)) {
        appendOnce(c->enummenus, menu);
        enumerateCommand(menu, c);
        // Null is the normal result for an enumerating command, whose items come from its target,
        // so a caller can't take null as a failure.
        return nullptr;
    }
    appendOnce(c->menus, menu);
    t_jmenuitem *item = newItem(JMENUITEM_COMMAND, c);
    if (!item) return nullptr;
    item->id = int32_t(jcommand_newid(c));
    // The first plain command becomes the default if none was given. The test is for null, so an
    // empty symbol passed to jmenu_new counts as given.
    if (!menu->defaultcommand) menu->defaultcommand = c->message;
    jmenu_appenditem(menu, item, c->label->s_name);
    return item;
}

long jmenu_addenum(t_jmenu *menu, t_jcommand *c, const char *text) {
    if (!menu || !c) return 0;
    t_jmenuitem *item = newItem(JMENUITEM_COMMAND, c);
    if (!item) return 0;
    item->id = int32_t(jcommand_newid(c));
    appendOnce(c->menus, menu);
    jmenu_appenditem(menu, item, text);
    return item->id;
}

void jmenu_removecommand(t_jmenu *menu, t_jcommand *c) {
    if (!menu || !c) return;
    // Going backwards keeps the stored positions valid until the final renumber. When items 2 and
    // 4 are removed, deleting 4 first leaves 2 where it was; deleting 2 first would move the other
    // to 3 while it still says 4.
    for (long i = linklist_getsize(menu->items) - 1; i >= 0; --i) {
        t_jmenuitem *item = itemAt(menu, i);
        if (!item || item->command != c || item->kind == JMENUITEM_SEPARATOR) continue;
        if (item->kind == JMENUITEM_COMMAND && item->submenu) {
            detachSubmenu(menu, item, c); // the holder stays
            continue;
        }
        // A holder whose submenu is already gone is spared as well, so the next enumeration hangs
        // a new submenu in the same place.
        if (item->kind == JMENUITEM_COMMAND && (item->dynamic & JMENUITEM_DYNAMIC) && (c->flags & JCOMMAND_ENUMSUBMENU))
            continue;
        if (item->kind == JMENUITEM_SUBMENU && item->submenu) detachSubmenu(menu, item, c);
        forgetId(item);
        sysmenu_deleteitem(menu->native, item->position);
        linklist_chuckindex(menu->items, i);
        object_free(item);
    }
    renumber(menu);
    // jmenu_clearenums takes the first menu of this list until the list is empty, so its loop ends
    // only because the menu is removed here.
    linklist_chuckobject(c->menus, menu);
}

void jmenu_clearenums(t_jmenu *menu, t_jcommand *c) {
    if (!c) return;
    if (menu) {
        jmenu_removecommand(menu, c);
        return;
    }
    while (linklist_getsize(c->menus) > 0) jmenu_removecommand(static_cast<t_jmenu *>(linklist_getindex(c->menus, 0)), c);
}

void jmenu_enumerate_data(t_jmenu *menu, t_jcommand *c, void *, t_jmenu_enumfn fn, void *user, t_hashtab *table) {
    if (!c || !fn) return;
    jmenu_clearenums(menu, c);
    if (!menu) return;
    for (long i = 0;; ++i) {
        char text[512] = "";
        void *value = nullptr;
        // The filler is asked for index 0, 1, 2 and so on until it answers false. It has 512 bytes
        // for the text, the last of which is forced to zero, so at most 511 are shown.
        if (!fn(i, user, text, &value)) break;
        text[sizeof text - 1] = 0;
        long id = jmenu_addenum(menu, c, text);
        // The value stays the filler's: freeing the table must not free it.
        if (table && value && id) hashtab_storeflags(table, itemKey(id), static_cast<t_object *>(value), COLLFLAG_DATA);
    }
}

void jmenu_command_invalidate(t_symbol *name, t_jmenu *menu, t_object *context) {
    t_jcommand *c = jcommand_lookup(name);
    if (!c || isEmpty(c->enummsg)) return;
    t_symbol *owner = gensym("owner");
    void *saved = owner->s_thing;
    // The context is bound to the symbol "owner" for the length of the rebuild, so that
    // boundObject finds it as the command's target. The earlier binding is put back at the end,
    // which also keeps nested calls correct.
    if (context && c->enumtarget == owner) owner->s_thing = context;
    if (menu) {
        jmenu_removecommand(menu, c);
        enumerateCommand(menu, c);
    } else {
        rebuildEnumerations(c);
    }
    owner->s_thing = saved;
}

void jmenu_refreshenums(t_jmenu *menu, t_object *context) {
    if (!menu) return;
    std::vector<t_jcommand *> enumerating;
    long n = linklist_getsize(menu->items);
    for (long i = 0; i < n; ++i)
        if (t_jmenuitem *item = itemAt(menu, i); item && item->command && !isEmpty(item->command->enummsg) &&
                                                   std::find(enumerating.begin(), enumerating.end(), item->command) ==
                                                       enumerating.end())
            enumerating.push_back(item->command);
    // Rebuilding waits until the walk is over, since it changes the item list. The commands stay
    // valid meanwhile, even when their items are freed.
    for (t_jcommand *c : enumerating) jmenu_command_invalidate(c->message, menu, context);
}

void jmenu_update(t_jmenu *menu, t_object *context) {
    if (!menu) return;
    auto &m = menuModel();
    // During a popup the associated object stands before whatever context the caller passed.
    if (m.popupassoc) context = m.popupassoc;
    long n = linklist_getsize(menu->items);
    for (long i = 0; i < n; ++i) {
        t_jmenuitem *item = itemAt(menu, i);
        if (!item) continue;
        // -1 means nobody answered, and the item then keeps its state; 0 disables it and any other
        // answer enables it.
        long answer = -1;
        if (item->kind == JMENUITEM_COMMAND && item->command && !(menu->flags & JMENU_ENUMERATED)) {
            if (item->relabelled) {
                std::string s = withNavigationMark(item->command->label->s_name, item->command->navkey);
                char tail[64];
                jcommand_shortcuttext(&item->shortcut, tail, sizeof tail);
                setItemText(menu->native, item->position, s + tail);
                item->relabelled = 0;
            }
            answer = jcommand_callupdate(item->command, context);
        } else if (item->kind == JMENUITEM_SUBMENU && item->command && item->command->target == gensym("owner") &&
                   context) {
            // The context must answer for its own submenus: a missing
            // method is reported.
            using UpdateFn = long (*)(t_object *, t_symbol *, int32_t *);
            int32_t scratch = 0;
            answer = reinterpret_cast<UpdateFn>(getfn(context, gensym("updatecommand")))(context, item->command->message,
                                                                                        &scratch);
        } else if (item->kind == JMENUITEM_SUBMENU && item->submenu) {
            t_jmenu *sub = item->submenu;
            // A submenu without an enabler is updated item by item, and its own entry stays as it
            // is. With an enabler only the entry is updated, and the items inside are not visited.
            if (isEmpty(sub->enabler))
                jmenu_update(sub, context);
            else if (t_jcommand *en = jcommand_lookup(sub->enabler); en && en->target == gensym("owner") && context)
                answer = jcommand_callupdate(en, context);
        }
        if (answer != -1) {
            item->enabled = answer ? 1 : 0;
            sysmenu_setitem(menu->native, item->position, int16_t(item->enabled));
        }
    }
}

t_jmenuitem *jmenuitem_lookup_byid(long id) {
    auto &t = menuModel().itemsById;
    auto it = t.find(id);
    return it == t.end() ? nullptr : it->second;
}

// Searches this menu only, not its submenus. The separator is passed over, since one object serves
// all menus.
t_jmenuitem *jmenu_finditem(t_jmenu *menu, long id) {
    if (!menu) return nullptr;
    long n = linklist_getsize(menu->items);
    for (long i = 0; i < n; ++i)
        if (t_jmenuitem *item = itemAt(menu, i); item && item->kind != JMENUITEM_SEPARATOR && item->id == id) return item;
    return nullptr;
}

// The mark is set in the native menu alone, whereas jmenu_enableitem also stores the state in the
// item.
void jmenu_checkitem(t_jmenu *menu, long id, long state) {
    if (t_jmenuitem *item = jmenu_finditem(menu, id)) sysmenu_checkitem(menu->native, item->position, state ? 1 : 0);
}

void jmenu_enableitem(t_jmenu *menu, long id, long enabled) {
    if (t_jmenuitem *item = jmenu_finditem(menu, id)) {
        item->enabled = enabled ? 1 : 0;
        sysmenu_setitem(menu->native, item->position, int16_t(item->enabled));
    }
}

t_jmenu *jmenu_fromdictionary(t_dictionary *d) {
    if (!d) return nullptr;
    auto sym = [&](const char *key, t_symbol *def) {
        t_symbol *s = nullptr;
        return dictionary_getsym(d, gensym(key), &s) == 0 && s ? s : def;
    };
    t_symbol *empty = gensym("");
    // The presence of "label" decides, not its value: an empty "label" stays empty and does not
    // fall back to "label_windows".
    t_symbol *label = dictionary_hasentry(d, gensym("label")) ? sym("label", empty) : sym("label_windows", empty);
    t_symbol *navkey = sym("navkey", nullptr);
    t_atom_long flags = 0;
    dictionary_getlong(d, gensym("flags"), &flags);
    long argc = 0;
    t_atom *argv = nullptr;
    jmenu_getlist(d, "commands", &argc, &argv);
    auto tr = [](t_symbol *s) { return s ? symbol_tr(s) : s; };
    // The cast keeps a navigation key above 127 positive: byte 0xE9 is passed as 233, not as -23.
    // The atoms can be freed afterwards because jmenu_new takes only the symbols from them.
    t_jmenu *menu = jmenu_new(sym("id", empty), tr(label), sym("enabler", empty), sym("icon", nullptr),
                              sym("downicon", nullptr), tr(sym("caption", nullptr)), tr(sym("downcaption", nullptr)),
                              sym("defaultcommand", nullptr), navkey ? (unsigned char)navkey->s_name[0] : 0,
                              long(flags), argc, argv);
    sysmem_freeptr(argv);
    return menu;
}

t_jmenubar *jmenubar_fromdictionary(t_dictionary *d) {
    if (!d) return nullptr;
    jmenu_init();
    auto &m = menuModel();
    auto *bar = static_cast<t_jmenubar *>(object_alloc(m.menubarClass));
    if (!bar) return nullptr;
    t_symbol *id = nullptr;
    bar->name = dictionary_getsym(d, gensym("id"), &id) == 0 && id ? id : gensym("");
    bar->menus = linklist_new();
    linklist_flags(bar->menus, COLLFLAG_REF);
    long argc = 0;
    t_atom *argv = nullptr;
    jmenu_getlist(d, "menus_runtime", &argc, &argv);
    for (long i = 0; i < argc; ++i) {
        if (argv[i].a_type != ATOMTYPE_SYM) continue;
        t_jmenu *menu = jmenu_lookup(argv[i].a_w.w_sym);
        // The menus must have been made before the bar; a name not found is skipped without a
        // message. The bar only refers to its menus, and freeMenu takes a freed one out of the
        // current bar.
        if (!menu) continue;
        linklist_append(bar->menus, menu);
        sysmenu_insert(menu->native, 0);
    }
    sysmem_freeptr(argv);
    m.menubar = bar;
    return bar;
}

// Popups: the menu is shown at (x, y) and the chosen id runs as a command
// of the context, with the context's associated object as popupassoc.
void jmenu_popup(t_jmenu *menu, t_object *context, long x, long y, t_symbol *) {
    if (!menu) return;
    auto &m = menuModel();
    // The old values are saved so that a popup opened from within another one gives its
    // surroundings back. With a null context both stay in force.
    t_object *previousContext = m.menucontext, *previousAssoc = m.popupassoc;
    if (context) {
        m.menucontext = context;
        m.popupassoc = static_cast<t_object *>(object_method(context, gensym("getassoc")));
    }
    jmenu_update(menu, context);
    long id = sysmenu_cmdid_popup(menu->native, int16_t(y), int16_t(x), 0);
    // An id of 0 means nothing was chosen. The command runs before the old context is restored, so
    // it still sees the popup's context and associated object.
    if (id) jmenu_process(id, context);
    m.menucontext = previousContext;
    m.popupassoc = previousAssoc;
}
