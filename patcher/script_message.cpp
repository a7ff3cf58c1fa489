// The patcher's "script" message: boxes addressed by varname are made,
// named, connected, moved, hidden, replaced and deleted by a running patch.
// Every command checks the exact types of its first arguments and does
// nothing when they differ; only the refusals users must see are posted.
//
// It ends in the operations the patcher's own messages use: "connect" by box
// index or object (arrangement_messages.cpp), the z-order, move, size and
// scale messages, and the box layer's single-box questions
// (box/box_queries.cpp). Resolvers (resolve.cpp) walk colon-separated paths
// through subpatchers, "parent", global names and name.N instances; a name or
// component longer than the format's buffers finds nothing.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "box/box_internal.h"
#include "object/liveness.h"
#include "patcher/arrangement.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "patcher/script_message.h"
#include "patcher/ui_symbols.h"
#include "tessel/app/trace.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcher/resolve.h"
#include "tessel/runtime/post.h"

using tessel::box::asBox;

namespace tessel::patcher {

namespace {

// A command's argument check: at least as many atoms as types, each of
// exactly that type (a float is no long).
bool typed(t_atom_long argc, const t_atom *argv, std::string_view types) {
    // The count is tested before any atom is read, so the index loop stays inside the array. A
    // null argv passes only when no types are asked for. Extra atoms are allowed: "ss" accepts
    // three symbols, and the caller deals with the rest.
    if (argc < t_atom_long(types.size()) || (!argv && !types.empty())) return false;
    for (size_t i = 0; i < types.size(); ++i) {
        // Any letter other than 's' and 'l' stands for float, so a mistyped letter in a type
        // string would be taken as a float and not reported.
        short want = types[i] == 's' ? ATOMTYPE_SYM : types[i] == 'l' ? ATOMTYPE_LONG : ATOMTYPE_FLOAT;
        if (argv[i].a_type != want) return false;
    }
    return true;
}

// Reads the union member without looking at the atom's type, as longAt does. Call either one only
// for positions that typed() has already matched.
t_symbol *symAt(const t_atom *argv, int i) { return argv[i].a_w.w_sym; }
t_atom_long longAt(const t_atom *argv, int i) { return argv[i].a_w.w_long; }

t_object *named(t_jpatcher *p, t_symbol *name) { return jpatcher_getnamedbox(&p->ob, name); }

void giveName(t_jpatcher *p, t_object *box, t_symbol *name) { jpatcher_movevarname(&p->ob, box, name); }

// The box that holds an object made by a message: the object itself when
// it is a box of this patcher, else the box of this patcher holding it.
t_object *boxOfMade(t_jpatcher *p, t_object *made) {
    // A box is accepted only when it belongs to this patcher. A box made in another patcher gives
    // null, and commandNew then leaves it without a name.
    if (t_jbox *b = asBox(made)) return b->b_patcher == &p->ob ? made : nullptr;
    // The message may return the inner object instead of its box, so the boxes are searched for
    // the one whose held object is that very pointer.
    for (t_object *box : boxesOf(p))
        if (t_jbox *b = asBox(box); b && b->b_object == made) return box;
    return nullptr;
}

t_rect rectOf(t_object *box) {
    // Zeroed first, so the fields hold defined numbers whatever the call below writes.
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return r;
}

void setRect(t_object *box, t_rect r) {
    // Each number passes through float before it is stored, so a scripted position has single
    // precision: 0.1 is stored as about 0.100000001490116. Whole numbers up to 16,777,216 pass
    // unchanged.
    r = t_rect{double(float(r.x)), double(float(r.y)), double(float(r.width)), double(float(r.height))};
    jbox_set_patching_rect(box, &r);
}

void commandNew(t_jpatcher *p, bool hidden, t_atom_long argc, t_atom *argv) {
    if (!typed(argc, argv, "ss")) return;
    t_symbol *name = symAt(argv, 0), *selector = symAt(argv, 1);
    // The creation message knows nothing of "script hidden", so the wish travels in the patcher's
    // createhidden field. The old value is kept here and put back after the call, or boxes made
    // later would take the setting too.
    int32_t savedHidden = p->createhidden;
    if (hidden) p->createhidden = 1;
    t_symbol *sP = gensym("#P");
    // "#P" points at this patcher while the message runs. The previous binding is saved because
    // scripts can run while another patcher holds it, and it must return before any of the early
    // exits below.
    void *savedP = sP->s_thing;
    sP->s_thing = &p->ob;
    t_symbol *sNewest = gensym("g_tessel_newest");
    // Cleared before the call, so that what is found there afterwards was put there during this
    // message and is not left over from an earlier one.
    sNewest->s_thing = nullptr;
    // The argument count is passed as a 16-bit number, so it is capped at 32,767; a plain cast of
    // a larger count would wrap. The first two atoms, name and selector, are not passed on.
    auto *made = static_cast<t_object *>(typedmess(&p->ob, selector, int16_t(argc - 2 > INT16_MAX ? INT16_MAX : argc - 2), argv + 2));
    sP->s_thing = static_cast<t_object *>(savedP);
    p->createhidden = savedHidden;
    // The method's own return value comes first; the symbol's binding is used only when it
    // returned nothing. If both are empty the command ends without a post.
    if (!made) made = static_cast<t_object *>(sNewest->s_thing);
    if (!made) return;
    // The result came from an arbitrary message, so it is checked to be a live object before
    // boxOfMade looks into it.
    if (!object::isLiveObject(made)) {
        error("instantiating object via scripting: name=%s", name->s_name);
        return;
    }
    if (t_object *box = boxOfMade(p, made)) giveName(p, box, name);
}

void commandNewobject(t_jpatcher *p, t_atom_long argc, t_atom *argv) {
    if (!typed(argc, argv, "s")) return;
    char *text = nullptr;
    t_atom_long size = 0;
    // atom_gettext allocates the text, since it is handed a null pointer and a zero size. It is
    // this function's to release once the box has been made.
    if (atom_gettext(argc, argv, &size, &text, 0) != KERNEL_ERR_NONE || !text) return;
    newobject_fromboxtext(&p->ob, text);
    sysmem_freeptr(text);
}

// The object-box text is built in a 4,096-byte buffer; the name part is
// cut to 255 bytes and the text part stops where the buffer would overflow.
void commandNewdefault(t_jpatcher *p, bool hidden, t_atom_long argc, t_atom *argv) {
    // Index of the first atom that belongs to the box text. It depends on how many numbers follow
    // the name: 1 for none, 2 for x alone, 3 for x and y.
    int restAt;
    bool position = false;
    double x = 0, y = 0;
    // The numbers must match in kind. "a 20 30 button" gives x 20, y 30 and text from index 3, and
    // two floats work alike; one long with one float matches no form, and the command does
    // nothing.
    if (typed(argc, argv, "slls")) {
        position = true;
        x = double(longAt(argv, 1));
        y = double(longAt(argv, 2));
        restAt = 3;
    } else if (typed(argc, argv, "sffs")) {
        position = true;
        x = argv[1].a_w.w_float;
        y = argv[2].a_w.w_float;
        restAt = 3;
    } else if (typed(argc, argv, "ss")) {
        restAt = 1;
    } else if (typed(argc, argv, "sls") || typed(argc, argv, "sfs")) {
        position = true;
        // Either a long or a float may stand here, so the converting getter is used in place of a
        // direct union read. y stays 0: "a 20 button" places the box at 20, 0.
        x = atom_getfloat(argv + 1);
        restAt = 2;
    } else {
        return;
    }
    constexpr size_t kBuffer = 4096, kNamePart = 255;
    std::string text = "@tesselclass newobj";
    // The name part has room for 255 bytes: a longer name is refused, since
    // cutting it would name the box something else.
    std::string namePart = std::string(" @varname ") + symAt(argv, 0)->s_name;
    // The prefix " @varname " counts towards the limit and takes 10 bytes, so a name of 245 bytes
    // is accepted and one of 246 makes no box at all.
    if (namePart.size() > kNamePart) return;
    text += namePart;
    char part[300];
    std::snprintf(part, sizeof part, " @hidden %d", hidden ? 1 : 0);
    text += part;
    if (position) {
        std::snprintf(part, sizeof part, " @patching_position %f %f", x, y);
        text += part;
    }
    if (argc > restAt) {
        char *rest = nullptr;
        t_atom_long size = 0;
        if (atom_gettext(argc - restAt, argv + restAt, &size, &rest, 0) == KERNEL_ERR_NONE && rest) {
            text += " @text \"";
            // A double quote in the text gets a backslash before it, since the whole text stands
            // between quotes: say "hi" becomes say \"hi\". The loop stops short of the limit to
            // leave room for that extra byte.
            for (const char *c = rest; *c && text.size() < kBuffer - 2; ++c) {
                if (*c == '"') text += '\\';
                text += *c;
            }
            if (text.size() < kBuffer - 1) text += '"';
            sysmem_freeptr(rest);
        }
    }
    if (text.size() > kBuffer - 1) text.resize(kBuffer - 1);
    // The built string goes in as an argument to "%s" and not as the format itself, so a percent
    // sign in the user's text is not read as a conversion.
    newobject_sprintf(&p->ob, "%s", text.c_str());
}

void commandClassOrNth(t_jpatcher *p, bool nth, t_atom_long argc, t_atom *argv) {
    if (!typed(argc, argv, nth ? "ssl" : "ss")) return;
    // Both forms search from the second atom on. "nth" passes exactly two atoms, a symbol and a
    // number, while "class" passes everything after the name, so further arguments narrow the
    // search.
    t_object *box = nth ? jpatcher_findnthbox(&p->ob, 2, argv + 1) : jpatcher_findboxbyargs(&p->ob, argc - 1, argv + 1);
    if (box) giveName(p, box, symAt(argv, 0));
}

void commandConnect(t_jpatcher *p, bool hidden, bool withColor, t_atom_long argc, t_atom *argv) {
    if (!typed(argc, argv, withColor ? "slsll" : "slsl")) return;
    t_symbol *n1 = symAt(argv, 0), *n2 = symAt(argv, 2);
    t_atom_long outlet = longAt(argv, 1), inlet = longAt(argv, 3);
    t_object *from = named(p, n1), *to = named(p, n2);
    // jbox_canconnect takes the receiving box first, the reverse of jpatcher_findline below.
    // Negative indices are turned away before it is asked.
    if (!(outlet >= 0 && inlet >= 0 && jbox_canconnect(to, from, outlet, inlet))) {
        // A cord that already exists is one reason for refusal, and it is no error: repeating the
        // same connect message stays silent. Other refusals are posted with both names and
        // indices.
        if (jpatcher_findline(&p->ob, from, outlet, to, inlet)) return;
        error("script connect: can't make connection (%s %lld -> %s %lld)", n1->s_name, static_cast<long long>(outlet),
              n2->s_name, static_cast<long long>(inlet));
        return;
    }
    t_atom link[5];
    atom_setobj(link, from);
    atom_setlong(link + 1, outlet);
    atom_setobj(link + 2, to);
    atom_setlong(link + 3, inlet);
    // The fifth atom is optional. It holds the colour number for "connectcolor" or -1 for a hidden
    // cord; for a plain connect it is absent and n stays 4.
    int n = 4;
    if (withColor) atom_setlong(link + n++, longAt(argv, 4));
    else if (hidden) atom_setlong(link + n++, -1);
    if (connectMethod(p, gensym("connect"), n, link) != KERNEL_ERR_NONE) return;
    t_outlet *o = jbox_getoutlet(from, outlet);
    if (!o) {
        if (!withColor) error("script connect: NULL outlet returned");
        return;
    }
    // Reached only after the cord was made; commandDisconnect does the same after removing one, so
    // the outlet hears of both changes.
    outlet_notify(o);
}

void commandDisconnect(t_jpatcher *p, t_atom_long argc, t_atom *argv) {
    if (!typed(argc, argv, "slsl")) return;
    t_object *from = named(p, symAt(argv, 0)), *to = named(p, symAt(argv, 2));
    t_atom link[4];
    atom_setobj(link, from);
    atom_setlong(link + 1, longAt(argv, 1));
    atom_setobj(link + 2, to);
    atom_setlong(link + 3, longAt(argv, 3));
    // While the debugger holds execution no cord may go away under the
    // stopped message.
    if (trace_isheld() || !from || !to || disconnectMethod(p, gensym("disconnect"), 4, link) != KERNEL_ERR_NONE) {
        error("script disconnect: connection not found");
        return;
    }
    outlet_notify(jbox_getoutlet(from, longAt(argv, 1)));
}

void commandSendpatchline(t_jpatcher *p, t_atom_long argc, t_atom *argv) {
    if (!typed(argc, argv, "slsl") || trace_isheld()) return;
    t_object *from = named(p, symAt(argv, 0)), *to = named(p, symAt(argv, 2));
    if (!from || !to) return;
    // Works on a copy, because the names at 0 and 2 are overwritten with box objects and the
    // caller's atoms must stay as they were. typed() has assured at least four atoms; those beyond
    // 256 are dropped.
    std::vector<t_atom> atoms(argv, argv + std::min<t_atom_long>(argc, 256));
    atom_setobj(&atoms[0], from);
    atom_setobj(&atoms[2], to);
    sendpatchlineMethod(p, gensym("sendpatchline"), t_atom_long(atoms.size()), atoms.data());
}

void commandReplace(t_jpatcher *p, t_atom_long argc, t_atom *argv) {
    if (!typed(argc, argv, "ss")) return;
    t_symbol *name = symAt(argv, 0);
    t_object *old = named(p, name);
    if (!old) return;
    // From here on the patcher records new boxes, which is how the box made by the message is
    // found. Every path below must reach jpatcher_newboxes_end to close the recording.
    beginNewBoxes(p);
    t_atom rv{};
    object_method_typed(&p->ob, symAt(argv, 1), argc - 2, argv + 2, &rv);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (jpatcher_newboxes_get(&p->ob, &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av) {
        auto *made = static_cast<t_object *>(atom_getobj(av));
        // The old box gives up the name before the new one takes it, so the two do not carry it at
        // the same time.
        jbox_set_varname(old, gensym(""));
        jbox_set_varname(made, name);
        t_dictionary *d = dictionary_new();
        // The new box serves only as a pattern. Its description, name included, is written to a
        // dictionary, the box itself is freed, and "replace" then applies the description to the
        // old box.
        jpatcher_boxes_todictionary(&p->ob, d, ac, av);
        object_free(made);
        t_atom with[2];
        atom_setobj(with, d);
        atom_setobj(with + 1, old);
        jpatcher_replace(&p->ob, gensym("replace"), 2, with);
        object_free(d);
    }
    sysmem_freeptr(av);
    jpatcher_newboxes_end(&p->ob);
}

// The commands that act on one named box.
bool boxCommand(t_jpatcher *p, std::string_view cmd, t_atom_long argc, t_atom *argv) {
    struct Simple {
        const char *name;
        const char *types;
    };
    static const Simple kSimple[] = {
        {"delete", "s"},         {"send", "s"},         {"sendbox", "s"},      {"move", "sll"},
        {"offset", "sll"},       {"hide", "s"},         {"show", "s"},         {"ignoreclick", "s"},
        {"respondtoclick", "s"}, {"bringtofront", "s"}, {"sendtoback", "s"},   {"background", "sl"},
        {"size", "sll"},         {"offsetfrom", "ssll"},
    };
    const Simple *found = nullptr;
    for (const Simple &s : kSimple)
        if (cmd == s.name) found = &s;
    // False means that the command is not in the table. A known command with wrong arguments or an
    // unknown box name returns true, having done nothing.
    if (!found) return false;
    // "offsetfrom" reads an atom at index 4, so it is checked for five atoms here and not by its
    // table entry.
    if (cmd == "offsetfrom" ? !typed(argc, argv, "sslll") : !typed(argc, argv, found->types)) return true;
    t_object *box = named(p, symAt(argv, 0));
    if (!box) return true;
    if (cmd == "delete") {
        // The name is cleared first, then the patcher is told, and the box is freed last, so the
        // notification still gets a box that exists.
        jbox_set_varname(box, gensym(""));
        jpatcher_boxnotify(&p->ob, box, ui.free ? ui.free : gensym("free"));
        freeDeletedBox(box);
    } else if (cmd == "send") {
        // "send" reaches the object inside the box, whereas "sendbox" below addresses the box
        // itself, for instance to set one of its own attributes.
        object_sendatoms(jbox_get_object(box), argc - 1, argv + 1);
    } else if (cmd == "sendbox") {
        object_sendatoms(box, argc - 1, argv + 1);
    } else if (cmd == "move" || cmd == "offset") {
        // Starts from the present rectangle, so width and height survive. From 10, 10, "move" with
        // 5 7 gives 5, 7 and "offset" with 5 7 gives 15, 17.
        t_rect r = rectOf(box);
        double a = double(longAt(argv, 1)), b = double(longAt(argv, 2));
        if (cmd == "move") r.x = a, r.y = b;
        else r.x += a, r.y += b;
        setRect(box, r);
    } else if (cmd == "hide" || cmd == "show") {
        jbox_set_hidden(box, cmd == "hide" ? 1 : 0);
    } else if (cmd == "ignoreclick" || cmd == "respondtoclick") {
        jbox_set_ignoreclick(box, cmd == "ignoreclick" ? 1 : 0);
    } else if (cmd == "bringtofront") {
        jbox_movetofront(box);
    } else if (cmd == "sendtoback") {
        jbox_movetoback(box);
    } else if (cmd == "background") {
        // As the patcher's own "includebg" and "excludebg": the flag set, and
        // the box moved to the border, since background boxes stay behind.
        t_atom a;
        atom_setobj(&a, box);
        zorderMethod(p, gensym(longAt(argv, 1) ? "includebg" : "excludebg"), 1, &a);
    } else if (cmd == "size") {
        t_atom s[2];
        atom_setfloat(s, double(longAt(argv, 1)));
        atom_setfloat(s + 1, double(longAt(argv, 2)));
        object_attr_setvalueof(box, gensym("patching_size"), 2, s);
    } else if (cmd == "offsetfrom") {
        t_object *other = named(p, symAt(argv, 1));
        if (!other) return true;
        t_rect o = rectOf(other), r = rectOf(box);
        double ax = o.x, ay = o.y;
        // A nonzero flag measures from the other box's bottom right corner, zero from its top
        // left. With the other box at 100, 50 and 80 by 20 in size, offsets 10 and 5 give 190, 75
        // or 110, 55.
        if (longAt(argv, 2)) ax += o.width, ay += o.height;
        r.x = ax + double(longAt(argv, 3));
        r.y = ay + double(longAt(argv, 4));
        setRect(box, r);
    }
    return true;
}

} // namespace

} // namespace tessel::patcher

using namespace tessel::patcher;

void jpatcher_script(t_object *po, t_atom_long argc, t_atom *argv) {
    t_jpatcher *p = asPatcher(po);
    if (!p || argc < 1 || !argv || argv[0].a_type != ATOMTYPE_SYM) return;
    bool hidden = false;
    // "hidden" is a prefix and not a command: it is stripped and the next symbol becomes the
    // command. It affects new, newdefault and connect; the other commands are not passed it.
    if (argv[0].a_w.w_sym == gensym("hidden")) {
        if (argc < 2 || argv[1].a_type != ATOMTYPE_SYM) return;
        hidden = true;
        ++argv;
        --argc;
    }
    // After this step argv points past the command name and argc may be 0. The command functions
    // therefore check the count with typed() before they read an atom.
    const std::string_view cmd = argv[0].a_w.w_sym->s_name;
    ++argv;
    --argc;
    if (cmd == "new") commandNew(p, hidden, argc, argv);
    else if (cmd == "newobject") commandNewobject(p, argc, argv);
    else if (cmd == "newdefault") commandNewdefault(p, hidden, argc, argv);
    else if (cmd == "class") commandClassOrNth(p, false, argc, argv);
    else if (cmd == "nth") commandClassOrNth(p, true, argc, argv);
    else if (cmd == "connect") commandConnect(p, hidden, false, argc, argv);
    else if (cmd == "connectcolor") commandConnect(p, false, true, argc, argv);
    else if (cmd == "disconnect") commandDisconnect(p, argc, argv);
    else if (cmd == "sendpatchline") commandSendpatchline(p, argc, argv);
    else if (cmd == "replace") commandReplace(p, argc, argv);
    else boxCommand(p, cmd, argc, argv);
}

namespace tessel::patcher {

void *scriptMethod(t_jpatcher *p, t_symbol *, t_atom_long argc, t_atom *argv) {
    jpatcher_script(&p->ob, argc, argv);
    return nullptr;
}

// Compares objects, not boxes: a box's held object stands for it, and the
// inlet is not compared.
void *linefromobjectsMethod(t_jpatcher *p, t_object *from, t_object *to, t_atom_long outlet) {
    for (t_object *o : linesOf(p)) {
        t_cord *c = asCord(o);
        // Cords lacking a box at either end are passed over. Where several cords join the same
        // outlet to different inlets of one object, the first in the list is returned.
        if (c && c->box1 && c->box2 && jbox_get_object(c->box1) == from && jbox_get_object(c->box2) == to &&
            c->outletnum == outlet)
            return o;
    }
    return nullptr;
}

} // namespace tessel::patcher
