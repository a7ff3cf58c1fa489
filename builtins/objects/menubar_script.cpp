// The menubar's script: the messages between "about" and "end" that fill
// its menus (the older text form, addressed to "#X"), "append" for items
// added while shown, and the script written back when the patcher is
// saved. Texts have no length limit of their own.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "builtins/objects/builtin_class.h"
#include "builtins/objects/menubar_record.h"
#include "builtins/objects/ui_services.h"
#include "files/file_dialogs_internal.h"
#include "kernel/static_symbols.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::builtins {

// Atoms other than numbers and symbols are left out. An empty list gives an empty string.
std::string menubarJoinWords(t_atom_long argc, const t_atom *argv) {
    std::string text;
    for (t_atom_long i = 0; i < argc && argv; ++i) {
        // Holds numbers only. The longest a double can print with "%f" is a little over 300
        // characters, so 512 is enough; symbols bypass the buffer and may be longer. A float comes
        // out with six decimals, 1.5 as "1.500000".
        char word[512];
        const t_atom &a = argv[i];
        if (a.a_type == ATOMTYPE_LONG) std::snprintf(word, sizeof word, "%ld ", long(a.a_w.w_long));
        else if (a.a_type == ATOMTYPE_FLOAT) std::snprintf(word, sizeof word, "%f ", a.a_w.w_float);
        else if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym) {
            text += a.a_w.w_sym->s_name;
            text += ' ';
            continue;
        } else continue;
        text += word;
    }
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Greying is read before the shortcut: "(Open/O" becomes a greyed "Open" with shortcut O. The
// caller owns the item and puts it in a slot's list, where menubarFreeSlots deletes it.
MenubarItem *menubarItemFromText(int32_t slot, int32_t number, const std::string &given) {
    std::string text = given;
    auto *item = new MenubarItem{slot, number, nullptr, 0, true, false};
    if (!text.empty() && text[0] == '(') {
        item->enabled = false;
        text.erase(0, 1);
    }
    size_t n = text.size();
    // At least one character must stand before the slash, so "/O" alone remains plain text. The
    // cast is needed because isprint is undefined for negative char values.
    if (n >= 3 && text[n - 2] == '/' && std::isprint(static_cast<unsigned char>(text[n - 1]))) {
        item->shortcut = text[n - 1];
        text.resize(n - 2);
    }
    item->text = gensym(text.c_str());
    return item;
}

// The reverse of menubarItemFromText: the mark for grey goes in front and the shortcut at the end,
// so reading the result again gives the same item.
std::string menubarItemScriptText(const MenubarItem &item) {
    std::string text = item.enabled ? "" : "(";
    text += item.text->s_name;
    if (item.shortcut) {
        text += '/';
        text += item.shortcut;
    }
    return text;
}

namespace {

bool isNumberAtom(const t_atom &a) { return a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT; }

// Gate for the messages that fill the menus: "about" opens it and "end" closes it. A message
// outside that span is reported and dropped.
bool menubarReading(Menubar *x, t_symbol *s) {
    if (x->state->reading) return true;
    object_error(&x->ob, "%s: not reading a script", s->s_name);
    return false;
}

void badArguments(Menubar *x, t_symbol *s) { object_error(&x->ob, "%s: bad or missing arguments", s->s_name); }

// Adds an item of (number, words) to one of the application's menus.
void addApplicationItem(Menubar *x, t_symbol *s, int32_t slot, t_atom_long argc, t_atom *argv) {
    if (!menubarReading(x, s)) return;
    if (argc < 2 || !argv || argv[0].a_type != ATOMTYPE_LONG) {
        badArguments(x, s);
        return;
    }
    // The item is only stored here; it enters the menu when menubarShow builds the slot.
    x->state->slots[slot].items.push_back(
        menubarItemFromText(slot, int32_t(argv[0].a_w.w_long), menubarJoinWords(argc - 1, argv + 1)));
}

// The checks "item" and "append" share; the slot, or -1 after the report.
int32_t ownMenuSlot(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv, const char *illegal) {
    if (argc < 3 || !argv || (argv[0].a_type != ATOMTYPE_LONG && argv[1].a_type != ATOMTYPE_LONG) ||
        !isNumberAtom(argv[0])) {
        badArguments(x, s);
        return -1;
    }
    t_atom_long n = atom_getlong(argv);
    if (n < kMenubarFirstOwnMenu || n > x->state->count) {
        object_error(&x->ob, illegal, long(n));
        return -1;
    }
    // Menu numbers count from 1, so menu 5 gives slot 4.
    return int32_t(n - 1);
}

// Writes one message as receiver, selector, numbers and then the words of the text. The text is
// parsed back into atoms, so a title of several words is saved as several atoms.
void appendScriptLine(t_binbuf *b, t_symbol *receiver, t_symbol *selector, std::initializer_list<t_atom_long> numbers,
                      const std::string &text) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (!text.empty()) atom_setparse(&argc, &argv, text.c_str());
    // Two places are for the receiver and the selector. For "item" with the numbers 5 and 3 and a
    // text of one word, that makes 2 + 2 + 1 = 5 atoms.
    std::vector<t_atom> line(2 + numbers.size() + size_t(argc));
    atom_setsym(&line[0], receiver);
    atom_setsym(&line[1], selector);
    size_t at = 2;
    for (t_atom_long n : numbers) atom_setlong(&line[at++], n);
    for (t_atom_long i = 0; i < argc; ++i) line[at++] = argv[i];
    // The parser allocated this array. Its atoms have been copied into the line by now.
    sysmem_freeptr(argv);
    binbuf_insert(b, nullptr, t_atom_long(line.size()), line.data());
}

} // namespace

void menubarAbout(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // Set before the arguments are checked, so a faulty "about" loses only its own text and the
    // lines after it are still accepted.
    x->state->reading = true;
    if (argc < 1 || !argv) {
        badArguments(x, s);
        return;
    }
    x->state->about = gensym(menubarJoinWords(argc, argv).c_str());
}

void menubarMenutitle(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (!menubarReading(x, s)) return;
    if (argc < 2 || !argv || argv[0].a_type != ATOMTYPE_LONG) {
        badArguments(x, s);
        return;
    }
    MenubarState &st = *x->state;
    t_atom_long n = argv[0].a_w.w_long;
    if (n < kMenubarFirstOwnMenu) {
        object_error(&x->ob, "menutitle: index must be >= 5 (was %ld)", long(n));
        return;
    }
    if (n > st.count) {
        object_error(&x->ob, "menutitle: index must be <= %ld (was %ld)", long(st.count), long(n));
        return;
    }
    MenubarSlot &slot = st.slots[n - 1];
    // `title` is what menubarSave writes back, and `shownTitle` is what the outlet's assist text
    // uses.
    slot.title = slot.shownTitle = gensym(menubarJoinWords(argc - 1, argv + 1).c_str());
    slot.active = true;
    // The menu is made under the slot's unique name, by which menubarShow and menuOfNumber find it
    // later.
    if (!slot.menu)
        slot.menu = jmenu_new(slot.menuName, slot.title, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0,
                              nullptr);
}

void menubarItem(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (!menubarReading(x, s)) return;
    int32_t slot = ownMenuSlot(x, s, argc, argv, "item: %ld illegal as item number");
    if (slot < 0) return;
    MenubarSlot &menu = x->state->slots[slot];
    // An own menu must have had its "menutitle" first, so the order of lines in a script matters.
    if (!menu.active) {
        object_error(&x->ob, "item: menu %ld not initialized with menutitle message", long(slot + 1));
        return;
    }
    menu.items.push_back(menubarItemFromText(slot, int32_t(atom_getlong(argv + 1)), menubarJoinWords(argc - 2, argv + 2)));
}

void menubarFileItem(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    addApplicationItem(x, s, kMenubarFileSlot, argc, argv);
}

void menubarEditItem(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    addApplicationItem(x, s, kMenubarEditSlot, argc, argv);
}

// Unlike "item", this is accepted outside a script, but it needs the menu that "menutitle" made.
void menubarAppend(Menubar *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    int32_t slot = ownMenuSlot(x, s, argc, argv, "append: %d illegal as item number");
    if (slot < 0) return;
    MenubarSlot &menu = x->state->slots[slot];
    if (!menu.menu) {
        object_error(&x->ob, "append: menu %d not initialized", int(slot + 1));
        return;
    }
    MenubarItem *item =
        menubarItemFromText(slot, int32_t(atom_getlong(argv + 1)), menubarJoinWords(argc - 2, argv + 2));
    item->appended = true;
    menu.items.push_back(item);
    // The item goes straight into the menu instead of waiting for the next menubarShow.
    menubarAddItemToMenu(x, item, menu.menu);
}

void menubarEnd(Menubar *x) {
    x->state->reading = false;
    // The name is given up only if it still stands for this object; another one may have taken it
    // since.
    if (gensym("#X")->s_thing == x) gensym("#X")->s_thing = nullptr;
}

// Writes the script in the order it must be read: "about" first because it opens reading, each
// "menutitle" before its items, and "end" last.
void menubarSave(Menubar *x, t_binbuf *b) {
    if (!b) return;
    MenubarState &st = *x->state;
    t_symbol *sX = gensym("#X");
    // The line that creates the object, with its count and flags, belongs in a saved patcher but
    // not in the text being edited.
    if (!st.editing) binbuf_vinsert(b, "ssll", gensym("#N"), gensym("menubar"), t_atom_long(st.count), t_atom_long(st.flags));
    appendScriptLine(b, sX, gensym("about"), {}, st.about ? st.about->s_name : "");
    if (st.openItem) appendScriptLine(b, sX, gensym("open"), {st.openItem}, "");
    if (st.newItem) appendScriptLine(b, sX, gensym("newitem"), {st.newItem}, "");
    if (st.saveAsItem) appendScriptLine(b, sX, gensym("saveas"), {st.saveAsItem}, "");
    if (st.closeItem) appendScriptLine(b, sX, gensym("closeitem"), {}, "");
    for (MenubarItem *item : st.slots[kMenubarFileSlot].items)
        appendScriptLine(b, sX, gensym("file"), {item->number}, menubarItemScriptText(*item));
    for (MenubarItem *item : st.slots[kMenubarEditSlot].items)
        appendScriptLine(b, sX, gensym("edit"), {item->number}, menubarItemScriptText(*item));
    for (int32_t n = kMenubarFirstOwnMenu; n <= st.count; ++n) {
        const MenubarSlot &slot = st.slots[n - 1];
        // A slot without "menutitle" can hold no items, so nothing is lost by skipping it.
        if (!slot.active) continue;
        appendScriptLine(b, sX, gensym("menutitle"), {n}, slot.title ? slot.title->s_name : "");
        for (MenubarItem *item : slot.items)
            appendScriptLine(b, sX, gensym("item"), {n, item->number}, menubarItemScriptText(*item));
    }
    appendScriptLine(b, sX, gensym("end"), {}, "");
}

// The script is edited as text in a modal editor on the box; while dialogs
// are suppressed, nothing is opened. The edited script replaces every menu
// and item, and the menus are shown again when they were.
void menubarDblclick(Menubar *x) {
    MenubarState &st = *x->state;
    t_binbuf *script = binbuf_new();
    if (!script) return;
    // Set only around this call, so that a later saving of the patcher writes the creating line
    // again.
    st.editing = true;
    menubarSave(x, script);
    st.editing = false;
    t_handle h = sysmem_newhandle(0);
    t_atom_long length = 0;
    std::string text;
    // The text is copied out because the handle is freed on the next line.
    if (h && binbuf_totext(script, h, &length) == 0 && *h) text.assign(*h, size_t(length));
    sysmem_freehandle(h);
    freeobject(reinterpret_cast<t_object *>(script));
    std::string edited;
    auto edit = builtinUiServices().editMenubarScript;
    // An editor result other than 0 ends here, before any menu has been touched.
    if (tessel::files::dialogSuppression() || !edit || edit(obexBox(&x->ob), text, &edited) != 0) return;

    t_binbuf *parsed = binbuf_new();
    t_handle source = sysmem_newhandle(t_atom_long(edited.size()));
    if (!parsed || !source) {
        if (parsed) freeobject(reinterpret_cast<t_object *>(parsed));
        sysmem_freehandle(source);
        return;
    }
    if (!edited.empty()) std::memcpy(*source, edited.data(), edited.size());
    binbuf_text(parsed, source, t_atom_long(edited.size()));
    sysmem_freehandle(source);
    bool wasShown = st.on;
    // The menus are hidden while their items still exist, as the next steps delete them.
    if (wasShown) menubarHide(x);
    t_symbol *sX = gensym("#X");
    // The script's lines are addressed to "#X", so the name is lent to this object while they are
    // evaluated.
    void *previous = sX->s_thing;
    sX->s_thing = x;
    // Freeing comes before resetting, because the reset clears the flags by which the freeing
    // finds its commands. The outlets survive both, so patch cords stay connected.
    menubarFreeSlots(x);
    menubarResetSlots(x);
    binbuf_eval(parsed, 0, nullptr, nullptr);
    // The script's "end" may already have cleared the name, so the former holder is put back here.
    // If that was this object, the name is left empty instead.
    sX->s_thing = previous == x ? nullptr : previous;
    freeobject(reinterpret_cast<t_object *>(parsed));
    if (wasShown) menubarShow(x);
}

} // namespace tessel::builtins
