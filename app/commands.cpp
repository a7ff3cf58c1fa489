// Commands of the interface model: their registration by name and native
// id, shortcut parsing and shortcut texts, invocation of the receiver, the
// update question, and the state, enable and text operations over the items
// that show a command.
//
// The edit commands keep fixed native ids; every other item takes the next
// number from 4353. jmenu_process finds the command of a chosen id and sends
// its message to its receiver (the object bound to its target, the window, or
// the window's associated object) with the item's id, its inverse check mark
// (toggles, then "optionsdirty" to `tessel`) or its text (enumerated items).
// The registries live for the run, on the main thread, without locks.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/menu_registry.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysmenu.h"

using namespace tessel::app;

namespace tessel::app {

MenuModel &menuModel() {
    // Allocated on first use and never deleted, so references and pointers into the model stay
    // valid until the process ends.
    static auto *model = new MenuModel; // kept for the run
    return *model;
}

std::string withNavigationMark(const char *text, int32_t navkey) {
    std::string s = text ? text : "";
    if (navkey) {
        // Only the first match is marked, and case counts: "Save As" with 'A' gives "Save &As". A
        // key that does not occur leaves the text unmarked.
        auto at = s.find(char(navkey));
        if (at != std::string::npos) s.insert(at, 1, '&');
    }
    return s;
}

// Undoes what showItemText adds, so shown text can be compared with a label: "&Open\tCtrl+O"
// becomes "Open", and "&&" becomes a single "&".
std::string plainItemText(const char *text) {
    std::string out;
    for (const char *p = text ? text : ""; *p && *p != '\t'; ++p) {
        if (*p == '&') {
            // An '&' with nothing after it ends the text. Without this stop the loop's own step
            // would move past the terminating zero.
            if (!*++p || *p == '\t') break;
        }
        out += *p;
    }
    return out;
}

void setItemText(t_sysmenu *native, int16_t position, std::string text) {
    // The native text holds at most 511 bytes; a cut never splits a character.
    if (text.size() > 511) {
        // Steps back while the byte at the cut is a UTF-8 continuation byte. If a three-byte
        // character fills bytes 510 to 512, the cut moves from 511 to 510 and the whole character
        // goes.
        size_t at = 511;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        text.resize(at);
    }
    // The callee gets a writable pointer, which is why the text is taken by value: the caller's
    // string is not touched.
    sysmenu_processitemtext(native, position, text.data());
}

t_object *boundObject(t_symbol *s) { return s ? static_cast<t_object *>(s->s_thing) : nullptr; }

void appendOnce(t_linklist *list, void *o) {
    if (list && linklist_objptr2index(list, o) < 0) linklist_append(list, o);
}

} // namespace tessel::app

namespace {

// Fields filled through this are never null, so later code may read their s_name without a check.
t_symbol *orEmpty(t_symbol *s) { return s ? s : gensym(""); }
bool isEmpty(t_symbol *s) { return !s || !*s->s_name; }

// Whether the object has a method of its own for the selector (objects
// answer every other name with one that only says no).
bool understands(t_object *o, t_symbol *selector) {
    method m = o && selector ? object_getmethod(o, selector) : nullptr;
    return m && m != reinterpret_cast<method>(method_false);
}

// Whether a typed call reaches the object's method: one that takes its
// arguments only from code (a pointer call) does not.
bool takesTypedCall(t_object *o, t_symbol *selector) {
    if (!understands(o, selector)) return false;
    t_messlist *m = class_messlist_lookup(object_class(o), selector);
    // A method without a message-list entry counts as callable; only an entry whose first argument
    // type is ATOMTYPE_CANT rules it out.
    return !m || m->m_type[0] != ATOMTYPE_CANT;
}

// Calls fn on every registered item of the command.
template <typename Fn> void forEachItemOf(t_jcommand *c, Fn fn) {
    // Items of another kind or without a menu are passed over, so fn may use item->menu unchecked.
    // fn must not add or remove registered items, since the registry is being iterated.
    for (auto &[id, item] : menuModel().itemsById)
        if (item && item->command == c && item->kind == JMENUITEM_COMMAND && item->menu) fn(item);
}

void showItemText(t_jmenuitem *item, const char *text) {
    std::string s = withNavigationMark(text, item->command ? item->command->navkey : 0);
    char tail[64];
    // The tail comes from the item's own shortcut and is an empty string when there is none, so it
    // can be appended without a test.
    jcommand_shortcuttext(&item->shortcut, tail, sizeof tail);
    s += tail;
    setItemText(item->menu->native, item->position, s);
    item->relabelled = 1;
}

} // namespace

// Builds a command and enters it by its message; null only when allocation fails. Text fields that
// pass through orEmpty are never null, while enumtarget, the icons and the captions keep a null as
// given. No native id is assigned here.
t_jcommand *jcommand_new(t_symbol *message, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                         t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut, long flags,
                         long navkey, t_symbol *icon, t_symbol *downicon, t_symbol *caption, t_symbol *downcaption,
                         t_symbol *cluename, t_symbol *color, long attrcount, t_atom *attrs) {
    jmenu_init();
    auto &m = menuModel();
    auto *c = static_cast<t_jcommand *>(object_alloc(m.commandClass));
    if (!c) return nullptr;
    c->message = orEmpty(message);
    c->label = orEmpty(label);
    c->target = isEmpty(target) ? gensym("tessel") : target;
    c->enumtarget = enumtarget;
    c->enummsg = orEmpty(enummsg);
    c->invmsg = orEmpty(invmsg);
    c->invlabel = orEmpty(invlabel);
    c->icon = icon;
    c->downicon = downicon;
    c->caption = caption;
    c->downcaption = downcaption;
    c->extraarg = nullptr;
    c->cluename = orEmpty(cluename);
    c->color = orEmpty(color);
    c->flags = int32_t(flags);
    c->navkey = int32_t(navkey);
    c->shortcut = t_jshortcut{};
    if (!isEmpty(shortcut)) jcommand_parseshortcut(shortcut, &c->shortcut);
    c->state = (flags & JCOMMAND_CHECKED) ? 1 : 0;
    // Atoms that do not hold a dictionary object are skipped, so a mixed list does no harm to the
    // rest.
    for (long i = 0; i < attrcount && attrs; ++i)
        if (attrs[i].a_type == ATOMTYPE_OBJ && attrs[i].a_w.w_obj &&
            object_classname(attrs[i].a_w.w_obj) == gensym("dictionary"))
            jcommand_addattribute(c, reinterpret_cast<t_dictionary *>(attrs[i].a_w.w_obj));
    c->menus = linklist_new();
    // The list only refers to the menus and does not own them: freeing or clearing it leaves them
    // alive.
    linklist_flags(c->menus, COLLFLAG_REF);
    // A non-empty enummsg is what makes this a command of enumerated items; jcommand_invoke tests
    // the same field to choose its arguments.
    if (!isEmpty(c->enummsg)) {
        c->enummenus = linklist_new();
        linklist_flags(c->enummenus, COLLFLAG_REF);
    }
    c->pathwatchers = nullptr;
    // A duplicate is reported and then takes over the name. The earlier command stays in the kept
    // list, so id entries that point to it remain valid.
    if (m.commandsByName.count(c->message)) cpost("jcommand_new: duplicate command for %s\n", c->message->s_name);
    m.commandsByName[c->message] = c;
    m.kept.push_back(&c->ob);
    return c;
}

t_jcommand *jcommand_lookup(t_symbol *name) {
    auto &t = menuModel().commandsByName;
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

t_jcommand *jcommand_lookup_byid(long id) {
    auto &t = menuModel().commandsById;
    auto it = t.find(id);
    return it == t.end() ? nullptr : it->second;
}

// Only picks a number; entering it in commandsById is left to the caller. A standard edit message
// gets the same id on each call, while other calls use up the next number.
long jcommand_newid(t_jcommand *c) {
    static const struct {
        const char *name;
        long id;
    } standard[] = {{"cut", 4099}, {"copy", 4100}, {"paste", 4101}, {"selectall", 4102}, {"undo", 4104}, {"redo", 4105}};
    if (c && c->message)
        for (const auto &s : standard)
            if (!std::strcmp(c->message->s_name, s.name)) return s.id;
    return ++menuModel().nextId;
}

// Modifier names are lower case and found anywhere in the text. "shift-F5" gives function key 5
// with shift; "cmd-shift-S" gives the character 'S' with shift. Empty or null text leaves the
// cleared shortcut.
void jcommand_parseshortcut(t_symbol *text, t_jshortcut *out) {
    if (!out) return;
    *out = t_jshortcut{};
    if (!text || !*text->s_name) return;
    const char *s = text->s_name;
    int16_t mods = 0;
    if (std::strstr(s, "shift")) mods |= JSHORTCUT_SHIFT;
    if (std::strstr(s, "alt") || std::strstr(s, "opt")) mods |= JSHORTCUT_ALT;
    const char *f = std::strchr(s, 'F');
    // An 'F' that ends the text is the letter key, as in "cmd-F", so it falls through to the
    // character case below.
    if (f && f[1]) {
        long n = std::strtol(f + 1, nullptr, 10);
        // Numbers from 1 to 99 are accepted; "F0" or "F100" leaves the shortcut empty.
        if (n > 0 && n < 100) {
            *out = t_jshortcut{JSHORTCUT_FUNCTION, JSHORTCUT_FKEY, int16_t(n), mods, 0};
        }
        return; // F with no number is no shortcut
    }
    // Apart from "del", the key is the last byte of the text in the case it was written. The
    // unsigned cast keeps bytes above 127 from turning negative.
    int32_t key = std::strstr(s, "del") ? int32_t(JSHORTCUT_DELETE) : int32_t((unsigned char)s[std::strlen(s) - 1]);
    *out = t_jshortcut{key, JSHORTCUT_CHAR, 0, mods, 0};
}

// Writes the tab and the shortcut as a menu shows them: 'S' with shift gives "\tCtrl+Shift+S",
// function key 5 with shift gives "\tShift+F5". The leading tab is where plainItemText later cuts.
void jcommand_shortcuttext(const t_jshortcut *sc, char *text, long size) {
    if (!text || size <= 0) return;
    *text = 0;
    if (!sc || !sc->key || !sc->kind) return;
    std::string s = "\t";
    if (sc->key == JSHORTCUT_DELETE && sc->kind == JSHORTCUT_CHAR) {
        s += "Del";
    } else {
        // Character shortcuts imply Ctrl, which the parser does not record as a modifier; function
        // keys show it only when the flag is set.
        if ((sc->modifiers & JSHORTCUT_CTRL) || sc->kind == JSHORTCUT_CHAR) s += "Ctrl+";
        if (sc->modifiers & JSHORTCUT_SHIFT) s += "Shift+";
        if (sc->modifiers & JSHORTCUT_ALT) s += "Alt+";
        if (sc->kind == JSHORTCUT_FKEY)
            s += "F" + std::to_string(sc->fkey);
        else
            s += char(sc->key);
    }
    // A text too long for the buffer is cut, but it still ends with a zero.
    std::snprintf(text, size_t(size), "%s", s.c_str());
}

t_object *jmenu_menucontext(void) { return menuModel().menucontext; }

// Returns -1 without a command or a receiver, otherwise 0: what the receiver's method answers is
// not passed on.
long jcommand_invoke(t_jcommand *c, t_jmenuitem *item, long id, t_object *context) {
    if (!c) return -1;
    std::string itemText;
    int16_t checked = 0;
    // Without a native position the item's text stays empty and it counts as unchecked, so a
    // toggle then sends 1.
    bool native = item && item->menu && item->menu->native && item->position > 0;
    if (native) {
        char raw[1536] = "";
        sysmenu_gettext(item->menu->native, item->position, raw);
        itemText = plainItemText(raw);
        sysmenu_getcheck(item->menu->native, item->position, &checked);
    }
    t_object *receiver = nullptr;
    // "window" means the context itself, "owner" the object the context names through getassoc,
    // and another target the object bound to that symbol. The first two find no receiver when the
    // context is null.
    if (c->target == gensym("window"))
        receiver = context;
    else if (c->target == gensym("owner")) {
        if (context) receiver = static_cast<t_object *>(object_method(context, gensym("getassoc")));
    } else
        receiver = boundObject(c->target);
    if (!receiver) return -1;

    auto &m = menuModel();
    // The old context is put back on both ways out below, so a handler that invokes another
    // command still finds its own context through jmenu_menucontext afterwards.
    t_object *previous = m.menucontext;
    m.menucontext = context;
    t_symbol *selector = c->message;
    t_atom argv[4];
    long argc = 0;
    if (c->flags & JCOMMAND_TOGGLE) {
        // Without an item there is no mark to invert, so nothing is sent, yet the result is still
        // 0. The mark itself is not changed here; jmenu_command_setstate does that.
        if (item) {
            if (isEmpty(selector)) selector = gensym("list");
            atom_setlong(argv, checked ? 0 : 1);
            object_method_typed(receiver, selector, 1, argv, nullptr);
            if (!(c->flags & JCOMMAND_NOOPTIONSDIRTY))
                if (t_object *app = boundObject(gensym("tessel")))
                    object_method_typed(app, gensym("optionsdirty"), 0, nullptr, nullptr);
        }
        m.menucontext = previous;
        return 0;
    }
    if (isEmpty(c->enummsg)) {
        // The text shown decides between message and inverse message: once jmenu_command_invert
        // has put the inverse label on the item, choosing it sends invmsg. Both sides are reduced
        // to plain text, so marks and shortcut tails do not matter.
        if (!isEmpty(c->invmsg) && native && itemText == plainItemText(c->invlabel->s_name)) selector = c->invmsg;
        atom_setlong(argv + argc++, id);
    } else {
        // Enumerated items send text, id, the extra argument if set, and the item's data, at most
        // four atoms, which is the size of argv.
        atom_setsym(argv + argc++, gensym(itemText.c_str()));
        atom_setlong(argv + argc++, id);
        if (c->extraarg) atom_setsym(argv + argc++, c->extraarg);
        atom_setlong(argv + argc++, item ? t_atom_long(int32_t(item->data)) : 0);
        // With no message, the item's text becomes the selector and the arguments move down one:
        // "Small", 4360, 2 is sent as message "Small" with 4360 and 2.
        if (isEmpty(selector)) {
            selector = atom_getsym(argv);
            for (long i = 1; i < argc; ++i) argv[i - 1] = argv[i];
            --argc;
        }
    }
    // Handlers that answer (the window list's, the examples') are called
    // only with somewhere to put the answer, which the menu then drops.
    t_atom answer;
    // All three conditions must hold; a view that takes the message as a typed call receives it
    // directly in the other branch.
    if (c->target == gensym("owner") && !takesTypedCall(receiver, selector) && understands(receiver, gensym("command"))) {
        // A command the view has no function of its own for is meant for
        // the view's owner: it goes through the view's dispatch.
        t_atom routed[5];
        atom_setsym(routed, selector);
        // Index 0 holds the selector, so the arguments shift up by one; five atoms hold the
        // selector and the four possible arguments.
        for (long i = 0; i < argc; ++i) routed[i + 1] = argv[i];
        object_method_typed(receiver, gensym("command"), argc + 1, routed, &answer);
    } else {
        object_method_typed(receiver, selector, argc, argv, &answer);
    }
    m.menucontext = previous;
    return 0;
}

// Returns -1 for an id with no command, before an event context is made. If none can be made, the
// command still runs.
long jmenu_process(long id, t_object *context) {
    t_jcommand *c = jcommand_lookup_byid(id);
    if (!c) return -1;
    // What the command does happens as a user's menu command for the context.
    t_eventcontext *ec = eventcontext_new(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_COMMAND, 0, context);
    t_eventcontext *previous = ec ? eventcontext_set(ec) : nullptr;
    long result = jcommand_invoke(c, jmenuitem_lookup_byid(id), id, context);
    if (ec) {
        // The previous context is set again before this one is freed, so the current context never
        // points to freed memory.
        eventcontext_set(previous);
        eventcontext_free(ec);
    }
    return result;
}

// Returns the receiver's own answer, or -1 when there is no command, receiver or method. For
// "owner" the context itself is asked.
long jcommand_callupdate(t_jcommand *c, t_object *context) {
    if (!c) return -1;
    t_object *receiver = c->target == gensym("owner") ? context : boundObject(c->target);
    if (!receiver) return -1;
    // Looked up without a stand-in: a receiver that has no opinion leaves
    // the command enabled (-1), where the do-nothing method would grey it.
    method m = zgetfn(receiver, gensym("updatecommand"));
    if (!m) return -1;
    int32_t scratch = 0;
    using UpdateFn = long (*)(t_object *, t_symbol *, int32_t *);
    // An untyped call: the receiver's method must have exactly this signature. What it writes to
    // scratch is dropped, and only the return value counts.
    return reinterpret_cast<UpdateFn>(m)(receiver, c->message, &scratch);
}

// Reports the state stored in the command, not the native check mark; state may be null to test
// only whether the command exists.
long jmenu_command_getstate(t_symbol *name, long *state) {
    t_jcommand *c = jcommand_lookup(name);
    if (!c) return -1;
    if (state) *state = c->state;
    return 0;
}

long jmenu_command_setstate(t_symbol *name, long state) {
    t_jcommand *c = jcommand_lookup(name);
    if (!c) return -1;
    // The value is stored as given, while the items only show zero or non-zero: a state of 2 is
    // kept as 2 and checks them.
    c->state = int32_t(state);
    forEachItemOf(c, [&](t_jmenuitem *item) { sysmenu_checkitem(item->menu->native, item->position, state ? 1 : 0); });
    return 0;
}

long jmenu_command_enable(t_symbol *name, long enabled) {
    t_jcommand *c = jcommand_lookup(name);
    if (!c) return -1;
    // Goes through the command's menus, as jcommand_checkitems does, instead of the id registry.
    // The setting is kept on each item and not on the command.
    forEachItemInMenusOf(c, [&](t_jmenu *menu, t_jmenuitem *item, long) {
        item->enabled = enabled ? 1 : 0;
        sysmenu_setitem(menu->native, item->position, int16_t(item->enabled));
    });
    return 0;
}

void jmenu_command_enableall_fortarget(t_symbol *target, long enabled) {
    int16_t on = enabled ? 1 : 0;
    for (auto &[id, item] : menuModel().itemsById) {
        // Symbols are compared as pointers, so the target must come from gensym. Commands created
        // without a target match "tessel", and a null target matches none of them.
        if (!item || !item->command || item->command->target != target || !item->menu) continue;
        item->enabled = on;
        sysmenu_setitem(item->menu->native, item->position, on);
    }
}

long jmenu_command_settext(t_symbol *name, const char *text) {
    t_jcommand *c = jcommand_lookup(name);
    if (!c) return -1;
    // Only the items' text changes. The command keeps its label, so a later jmenu_command_invert
    // with 0 shows that label again.
    forEachItemOf(c, [&](t_jmenuitem *item) { showItemText(item, text); });
    return 0;
}

long jmenu_command_invert(t_symbol *name, long inverted) {
    t_jcommand *c = jcommand_lookup(name);
    if (!c) return -1;
    const char *text = (inverted ? c->invlabel : c->label)->s_name;
    forEachItemOf(c, [&](t_jmenuitem *item) { showItemText(item, text); });
    return 0;
}

void jmenu_command_setid(t_symbol *name, long id) {
    t_jcommand *c = jcommand_lookup(name);
    auto &byId = menuModel().commandsById;
    // The first command to hold an id keeps it; a request for a taken id is ignored without a
    // report.
    if (!c || byId.count(id)) return;
    c->id = int32_t(id);
    byId[id] = c;
}

// Reads a command's description and passes it to jcommand_new, which enters it by name; null when
// the dictionary is null.
t_jcommand *jcommand_fromdictionary(t_dictionary *d) {
    if (!d) return nullptr;
    auto sym = [&](const char *key, t_symbol *def) {
        t_symbol *s = nullptr;
        return dictionary_getsym(d, gensym(key), &s) == 0 && s ? s : def;
    };
    auto withWindows = [&](const char *key, t_symbol *def) {
        // The plain key wins whenever it is present, even if it holds no symbol; only when it is
        // absent is, say, "label_windows" read.
        if (dictionary_hasentry(d, gensym(key))) return sym(key, def);
        return sym((std::string(key) + "_windows").c_str(), def);
    };
    t_atom_long flags = 0;
    if (dictionary_hasentry(d, gensym("flags")))
        dictionary_getlong(d, gensym("flags"), &flags);
    else
        dictionary_getlong(d, gensym("flags_windows"), &flags);
    t_symbol *empty = gensym("");
    t_symbol *navkey = sym("navkey", nullptr);
    t_atom_long attrc = 0;
    t_atom *attrv = nullptr;
    // Another kind of entry leaves the count at 0, so the command gets no attributes.
    if (dictionary_entryisatomarray(d, gensym("attributes"))) dictionary_getatoms(d, gensym("attributes"), &attrc, &attrv);
    // Null passes through, so an absent caption stays null. Only shown texts are translated;
    // messages and targets must keep their names to be found.
    auto tr = [](t_symbol *s) { return s ? symbol_tr(s) : s; };
    return jcommand_new(sym("message", nullptr), tr(withWindows("label", empty)), sym("target", nullptr),
                        sym("enumtarget", nullptr), sym("enummsg", empty), sym("invmsg", empty),
                        tr(withWindows("invlabel", empty)), withWindows("shortcut", nullptr), long(flags),
                        navkey ? (unsigned char)navkey->s_name[0] : 0, sym("icon", nullptr), sym("downicon", nullptr),
                        tr(sym("caption", nullptr)), tr(sym("downcaption", nullptr)), sym("cluename", empty),
                        sym("color", empty), long(attrc), attrv);
}
