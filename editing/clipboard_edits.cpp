// Copying, cutting, pasting and duplicating through the system clipboard.
// A copy is a patcher dictionary of the boxes and the cords among them, put
// on the clipboard as JSON text; a paste reads it (or the older text form)
// back into the patcher as one transaction, so that one undo takes the
// whole paste away. Each paste since a copy lands 15 units further right
// and down; a cut pastes back where the boxes were; a duplicate stands 15
// units from what it copies and leaves the clipboard alone.
#include "tessel/editing/clipboard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editing/controller_edits.h"
#include "kernel/fourcc.h"
#include "object/liveness.h"
#include "patcher/patcher_record.h"
#include "patcher/style.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/preferences.h"
#include "tessel/box/jbox.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/graphics/desktop.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/queries.h"

namespace {

// How far each paste lands from the one before, and a duplicate from what
// it copies.
constexpr double kPasteStep = 15.0;

using tessel::editing::objectOf;
using tessel::editing::resolveBoxAtom;

// Setting or reading the paste point goes through the patcher, so c->patcher must not be null by
// then.
t_jpatcher *patcherRecord(t_jpatchercontroller *c) { return reinterpret_cast<t_jpatcher *>(c->patcher); }

// The point has two uses in offsetNewBoxes: a distance to move the new boxes by, or, with
// NEWOBJECTS_ATPASTEPOINT, the place for their top-left corner. (0, 0) means no move at all.
void setPastePoint(t_jpatchercontroller *c, double x, double y) {
    patcherRecord(c)->pastepoint[0] = x;
    patcherRecord(c)->pastepoint[1] = y;
}

// The boxes among the atoms (cords and stale names left out).
std::vector<t_atom> boxesAmong(t_jpatchercontroller *c, t_atom_long argc, t_atom *argv) {
    // Built anew as object atoms, so later steps need not resolve names again. The result is empty
    // when the atoms hold only cords or stale names, and callers treat that as nothing to copy.
    std::vector<t_atom> out;
    for (t_atom_long i = 0; i < argc; ++i) {
        t_object *o = resolveBoxAtom(c, argv[i]);
        if (!o || object_classname(o) == gensym("jpatchline")) continue;
        t_atom a;
        atom_setobj(&a, o);
        out.push_back(a);
    }
    return out;
}

// Adds a "styles" entry with the patcher's style entries. A patcher without styles gets no such
// entry, rather than an empty one.
void appendStyles(t_object *patcher, t_dictionary *d) {
    const std::vector<t_symbol *> styles = tessel::patcher::style_getstylenames(patcher);
    if (styles.empty()) return;
    t_atomarray *list = atomarray_new(0, nullptr);
    if (!list) return;
    atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
    for (t_symbol *name : styles) {
        t_atom a;
        // Preset to a number, so that a style for which no entry is given fails the object check
        // below and is left out.
        atom_setlong(&a, 0);
        jpatcher_styleentry(patcher, name, &a);
        if (a.a_type == ATOMTYPE_OBJ) atomarray_appendatom(list, &a);
    }
    // Once appended, the array belongs to the dictionary; only after a failure is it still ours to
    // free.
    if (dictionary_appendatomarray(d, gensym("styles"), reinterpret_cast<t_object *>(list)) != KERNEL_ERR_NONE)
        object_free(list);
}

// Sends "moveboxes" with the attribute name, the two distances and then the boxes: for two boxes
// that is five atoms, with the boxes at 3 and 4.
void moveBoxesBy(t_jpatchercontroller *c, const char *attr, double dx, double dy, t_atom_long n, t_atom *boxes) {
    std::vector<t_atom> move(size_t(n) + 3);
    atom_setsym(&move[0], gensym(attr));
    atom_setfloat(&move[1], dx);
    atom_setfloat(&move[2], dy);
    for (t_atom_long i = 0; i < n; ++i) move[size_t(i) + 3] = boxes[i];
    t_atom rv;
    object_method_typed(c->patcher, gensym("moveboxes"), t_atom_long(move.size()), move.data(), &rv);
}

// Moves the boxes the patcher has just made by the patcher's paste point,
// in both their rectangles; a paste at the point without a view to place
// them in puts their top-left corner there itself. The moves record
// nothing: the new-box finisher records the boxes where they end.
void offsetNewBoxes(t_jpatchercontroller *c, t_atom_long flags) {
    const double *point = patcherRecord(c)->pastepoint;
    // A paste after a cut arrives here with (0, 0) and leaves the boxes at the positions they were
    // read with.
    if (point[0] == 0 && point[1] == 0) return;
    t_atom_long n = 0;
    t_atom *boxes = nullptr;
    if (jpatcher_newboxes_get(c->patcher, &n, &boxes) == KERNEL_ERR_NONE && n > 0 && boxes) {
        for (const char *attr : {"patching_rect", "presentation_rect"}) moveBoxesBy(c, attr, point[0], point[1], n, boxes);
        // The view counts only if the object behind the pointer is still live; otherwise the
        // corner is placed here.
        const bool viewPlaces = c->view && tessel::object::isLiveObject(c->view);
        if ((flags & NEWOBJECTS_ATPASTEPOINT) && !viewPlaces) {
            // The rectangles are read after the move above, so the second move makes up for it.
            // With the point at (100, 50), a box read at (20, 30) now stands at (120, 80); moving
            // it by (-20, -30) brings it to (100, 50).
            double left = 0, top = 0;
            for (t_atom_long i = 0; i < n; ++i) {
                t_rect r{};
                jbox_get_patching_rect(objectOf(boxes + i), &r);
                // The first box sets the minimum. Starting from 0 would give a wrong corner
                // whenever all boxes lie at positive positions.
                left = i ? std::min(left, r.x) : r.x;
                top = i ? std::min(top, r.y) : r.y;
            }
            // Only the patching rectangle is put at the point; the presentation rectangle keeps
            // the plain move from above.
            moveBoxesBy(c, "patching_rect", point[0] - left, point[1] - top, n, boxes);
        }
    }
    sysmem_freeptr(boxes);
}

// The new-box list around the patcher's reading of the boxes, finished with
// the view and the flags.
template <typename Read>
t_max_err readNewBoxes(t_object *controller, t_jpatchercontroller *c, t_atom_long flags, Read read) {
    // The order matters: offsetNewBoxes asks the patcher for the boxes gathered since this call,
    // and the finisher has to see them at their final positions. The list is closed last.
    // Offsetting and finishing run even if the reading failed, while the answer is that of the
    // reading.
    jpatcher_newboxes_begin(c->patcher);
    const t_max_err result = read();
    offsetNewBoxes(c, flags);
    jpatchercontroller_finishnewboxes(controller, c->view, flags);
    jpatcher_newboxes_end(c->patcher);
    return result;
}

// A step named by its command's label, or by the command itself where no
// interface description gives one.
void beginCommandStep(t_object *controller, const char *command) {
    // Opens a transaction that the caller must end on every path, early returns included. A label
    // that is missing or empty counts as none.
    t_jcommand *found = jcommand_lookup(gensym(command));
    if (found && found->label && *found->label->s_name)
        jpatchercontroller_begintransaction_command(controller, gensym(command));
    else
        jpatchercontroller_begintransaction_tr(controller, command);
}

// Answers a new object that the caller frees, or null if none could be made.
t_object *newClipboard() { return static_cast<t_object *>(object_new(gensym("nobox"), gensym("clipboard"))); }

// For selectors whose answer is a number carried in the returned pointer.
t_atom_long sendLong(t_object *x, const char *selector) {
    return t_atom_long(reinterpret_cast<intptr_t>(object_method(x, gensym(selector))));
}

} // namespace

namespace {

// The patcher dictionary of the boxes ("boxes") and of the cords whose two
// ends are both among them ("lines"); null when it can't be built.
t_dictionary *copyDictionary(t_jpatchercontroller *c, std::vector<t_atom> &boxes) {
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    // A failure here drops the whole dictionary, so no caller sees one without its boxes.
    if (jpatcher_boxes_todictionary(c->patcher, d, t_atom_long(boxes.size()), boxes.data()) != KERNEL_ERR_NONE) {
        object_free(d);
        return nullptr;
    }
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    jpatcher_linesconnectedto(c->patcher, t_atom_long(boxes.size()), boxes.data(), &ac, &av);
    t_atom *lines = nullptr;
    // Makes one dictionary for each of the ac cords. With no cords, lines stays null and the loop
    // below is skipped.
    if (ac > 0) jpatcher_lines_todictionaries(c->patcher, ac, av, &lines);
    sysmem_freeptr(av);
    // The "lines" entry is added even when there are no cords; its array is then empty.
    if (t_atomarray *list = atomarray_new(0, nullptr)) {
        atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN); // the cords' dictionaries go with the array
        for (t_atom_long i = 0; lines && i < ac; ++i)
            if (objectOf(lines + i)) atomarray_appendatom(list, lines + i);
        if (dictionary_appendatomarray(d, gensym("lines"), reinterpret_cast<t_object *>(list)) != KERNEL_ERR_NONE)
            object_free(list);
    }
    // Frees only the block of atoms; the dictionaries appended from it now belong to the list.
    sysmem_freeptr(lines);
    return d;
}

} // namespace

// Shared by the copy command and the box drag. The caller owns the dictionary; null means that no
// box was among the atoms or that the copy could not be built.
t_dictionary *tessel::editing::copyOfBoxes(t_object *controller, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher) return nullptr;
    std::vector<t_atom> boxes = boxesAmong(c, argc, argv);
    t_dictionary *d = boxes.empty() ? nullptr : copyDictionary(c, boxes);
    if (!d) return nullptr;
    jpatcher_appendappversion(d);
    appendStyles(c->patcher, d);
    return d;
}

t_max_err jpatchercontroller_copy(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c) return KERNEL_ERR_GENERIC;
    // Starts the row of pastes anew: the first paste after a copy lands at 15, and each paste then
    // adds 15 for the next one.
    c->pasteoffset[0] = c->pasteoffset[1] = kPasteStep;
    t_dictionary *d = tessel::editing::copyOfBoxes(controller, argc, argv);
    if (!d) return KERNEL_ERR_GENERIC;
    if (t_object *clipboard = newClipboard()) {
        // The selector alone decides on compression; any symbol other than "copycompressed" gives
        // plain JSON.
        const bool compress = s == gensym("copycompressed");
        object_method(clipboard, gensym(compress ? "fromdictionary_compress" : "fromdictionary"), d,
                      t_atom_long(compress ? 1 : 0));
        object_free(clipboard);
    }
    // The clipboard holds text made from the dictionary, not the dictionary itself, so it can go
    // at once.
    object_free(d);
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_copyselection(t_object *controller, t_atom_long argc, t_atom *argv,
                                           t_atom_long compressed) {
    return jpatchercontroller_copy(controller, gensym(compressed ? "copycompressed" : "copy"), argc, argv);
}

t_max_err jpatchercontroller_cut(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c) return KERNEL_ERR_GENERIC;
    beginCommandStep(controller, "cut");
    // Taken before anything is removed, while the names among the atoms still resolve.
    std::vector<t_atom> boxes = boxesAmong(c, argc, argv);
    // Comes before the offset is cleared, since the copy itself sets it to 15. After a cut the
    // first paste thus lands at 0 and the second at 15.
    jpatchercontroller_copy(controller, gensym("copy"), argc, argv);
    // The next paste puts the boxes back where they were.
    c->pasteoffset[0] = c->pasteoffset[1] = 0;
    // Only the boxes are handed over for removal; with cords alone selected nothing is removed
    // here.
    if (!boxes.empty()) jpatchercontroller_removeobjects(controller, t_atom_long(boxes.size()), boxes.data());
    return jpatchercontroller_endtransaction(controller);
}

t_max_err jpatchercontroller_cutselection(t_object *controller, t_atom_long argc, t_atom *argv) {
    return jpatchercontroller_cut(controller, gensym("cut"), argc, argv);
}

// The core shared by the dictionary pastes: paste, paste at a point, duplicate and JSON files. It
// may run inside a caller's transaction and opens one of its own. The dictionary stays the
// caller's to free.
t_max_err jpatchercontroller_pastefromdictionary(t_object *controller, t_dictionary *d, t_atom_long flags) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher || !d) return KERNEL_ERR_GENERIC;
    jpatchercontroller_begintransaction(controller, "pastefromdictionary");
    // A nonzero disableoffset means that the caller has set the paste point itself, so it must not
    // be overwritten with the running offset.
    if (!c->disableoffset) setPastePoint(c, c->pasteoffset[0], c->pasteoffset[1]);
    // Has to happen before the new boxes are read, as the finisher may change the selection.
    if (flags & NEWOBJECTS_AUTOCONNECT) jpatchercontroller_saveselection(controller);
    t_object *group = nullptr;
    // Boxes wrapped in a "group" entry are read from that inner dictionary. It still belongs to
    // the outer one, so d is only pointed at it.
    if (dictionary_getdictionary(d, gensym("group"), &group) == KERNEL_ERR_NONE && group)
        d = reinterpret_cast<t_dictionary *>(group);
    const t_max_err result =
        readNewBoxes(controller, c, flags, [&] { return jpatcher_fromdictionary(c->patcher, d); });
    jpatchercontroller_endtransaction(controller);
    jpatchercontroller_forgetselection(controller);
    // Back to (0, 0), so that the next boxes made are not moved by this paste. With disableoffset
    // set, clearing is left to the caller who set the point.
    if (!c->disableoffset) setPastePoint(c, 0, 0);
    return result;
}

// The counterpart of pastefromdictionary for the older text form, with the same handling of the
// paste point. header is passed on to the patcher's reader and is nonzero when the text brings its
// own patcher header.
t_max_err jpatchercontroller_pastefrombinbuf(t_object *controller, t_binbuf *b, t_atom_long header,
                                             t_atom_long flags) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher || !b) return KERNEL_ERR_GENERIC;
    jpatchercontroller_begintransaction(controller, "pastefrombinbuf");
    if (!c->disableoffset) setPastePoint(c, c->pasteoffset[0], c->pasteoffset[1]);
    readNewBoxes(controller, c, flags, [&] { return jpatcher_frombinbuf(c->patcher, b, header); });
    jpatchercontroller_endtransaction(controller);
    if (!c->disableoffset) setPastePoint(c, 0, 0);
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_paste(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c) return KERNEL_ERR_GENERIC;
    // The flags are the optional first argument; without it the paste runs with none.
    const t_atom_long flags = argc > 0 && argv ? atom_getlong(argv) : 0;
    beginCommandStep(controller, "paste");
    t_object *clipboard = newClipboard();
    if (!clipboard) {
        jpatchercontroller_endtransaction(controller);
        return KERNEL_ERR_GENERIC;
    }
    // Stays an error if the clipboard holds neither form.
    t_max_err result = KERNEL_ERR_GENERIC;
    const t_atom_long types = sendLong(clipboard, "datatypes");
    // The dictionary form is tried first, so the older form is read only when the patcher bit is
    // clear.
    if (types & CLIPBOARD_DATATYPE_PATCHER) {
        t_dictionary *d = nullptr;
        result = t_max_err(reinterpret_cast<intptr_t>(object_method(clipboard, gensym("todictionary"), &d)));
        if (result == KERNEL_ERR_NONE && d) result = jpatchercontroller_pastefromdictionary(controller, d, flags);
        // The clipboard object handed the dictionary over and the paste only read it, so it is
        // freed here.
        if (d) object_free(d);
    } else if (types & CLIPBOARD_DATATYPE_OLDPATCHER) {
        if (t_binbuf *b = binbuf_new()) {
            // Going in as 0 it asks tobinbuf not to wrap the text; it comes back as 1 if the text
            // has a header, and the paste is told so.
            int16_t header = 0;
            result = t_max_err(reinterpret_cast<intptr_t>(object_method(clipboard, gensym("tobinbuf"), b, &header)));
            if (result == KERNEL_ERR_NONE) result = jpatchercontroller_pastefrombinbuf(controller, b, header, flags);
            object_free(b);
        }
    }
    // Prepares the next paste: after a copy the first one uses 15 and leaves 30, the second uses
    // 30 and leaves 45.
    c->pasteoffset[0] += kPasteStep;
    c->pasteoffset[1] += kPasteStep;
    object_free(clipboard);
    jpatchercontroller_endtransaction(controller);
    return result;
}

namespace {

// A paste with its boxes' top-left corner at the canvas point. The paste
// offset is left as it was: the next plain paste steps on from the last.
template <typename Paste>
t_max_err pasteAtPoint(t_jpatchercontroller *c, double x, double y, Paste paste) {
    const int32_t disabled = c->disableoffset;
    // Kept because the paste may step the offset: from 15 a jpatchercontroller_paste leaves 30,
    // and the lines after it put 15 back.
    const double offset[2] = {c->pasteoffset[0], c->pasteoffset[1]};
    // Without this, pastefromdictionary and pastefrombinbuf would replace the point set on the
    // next line with the running offset.
    c->disableoffset = 1;
    setPastePoint(c, x, y);
    const t_max_err result = paste();
    // The earlier value is restored rather than 0, so a caller that had already disabled the
    // offset keeps its setting.
    c->disableoffset = disabled;
    setPastePoint(c, 0, 0);
    c->pasteoffset[0] = offset[0];
    c->pasteoffset[1] = offset[1];
    return result;
}

// NEWOBJECTS_ATPASTEPOINT makes the point a target for the corner instead of a distance.
// Autoconnect is not among the flags, so the selection is not saved for it.
constexpr t_atom_long kPasteAtFlags =
    NEWOBJECTS_BRINGTOFRONT | NEWOBJECTS_SCROLL | NEWOBJECTS_ATPASTEPOINT | NEWOBJECTS_SELECT;

} // namespace

t_max_err jpatchercontroller_pasteat(t_object *controller, double x, double y) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher) return KERNEL_ERR_GENERIC;
    return pasteAtPoint(c, x, y, [&] {
        t_atom flags;
        atom_setlong(&flags, kPasteAtFlags);
        return jpatchercontroller_paste(controller, gensym("paste"), 1, &flags);
    });
}

// The dictionary is only read and remains the caller's.
t_max_err jpatchercontroller_pastedictionaryat(t_object *controller, t_dictionary *d, double x, double y) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher || !d) return KERNEL_ERR_GENERIC;
    return pasteAtPoint(c, x, y, [&] { return jpatchercontroller_pastefromdictionary(controller, d, kPasteAtFlags); });
}

t_max_err jpatchercontroller_pastereplace(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c) return KERNEL_ERR_GENERIC;
    beginCommandStep(controller, "pastereplace");
    t_object *clipboard = newClipboard();
    if (!clipboard) {
        jpatchercontroller_endtransaction(controller);
        return KERNEL_ERR_GENERIC;
    }
    t_dictionary *d = nullptr;
    t_max_err result = t_max_err(reinterpret_cast<intptr_t>(object_method(clipboard, gensym("todictionary"), &d)));
    if (result == KERNEL_ERR_NONE && d) {
        // Builds the arguments of "replace": the flags, the dictionary, then the boxes to be
        // replaced. Three boxes give five atoms; a null argv or a count of zero adds none.
        std::vector<t_atom> args(2);
        atom_setlong(&args[0], NEWOBJECTS_SCROLL | NEWOBJECTS_SELECT);
        atom_setobj(&args[1], d);
        args.insert(args.end(), argv, argv + (argv && argc > 0 ? argc : 0));
        result = jpatchercontroller_replace(controller, gensym("replace"), t_atom_long(args.size()), args.data());
    }
    // Freed only after the replacement, whose arguments point at it.
    if (d) object_free(d);
    object_free(clipboard);
    jpatchercontroller_endtransaction(controller);
    return result;
}

t_max_err jpatchercontroller_duplicate(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher) return KERNEL_ERR_GENERIC;
    beginCommandStep(controller, "dup");
    std::vector<t_atom> boxes = boxesAmong(c, argc, argv);
    // Uses copyDictionary directly, so no "styles" entry is added as copyOfBoxes would do; the
    // copies go back into the same patcher.
    t_dictionary *d = boxes.empty() ? nullptr : copyDictionary(c, boxes);
    if (!d) {
        jpatchercontroller_endtransaction(controller);
        return KERNEL_ERR_GENERIC;
    }
    // A caller that placed the paste point itself (a duplicate in place)
    // has set the flag already.
    const int32_t disabled = c->disableoffset;
    // Keeps pastefromdictionary from using the running offset, which belongs to copy and paste and
    // is not changed by a duplicate.
    c->disableoffset = 1;
    // By default the copies move by (15, 15). If the flag was already set, the point placed by the
    // caller stands.
    if (!disabled) setPastePoint(c, kPasteStep, kPasteStep);
    t_atom_long flags = NEWOBJECTS_BRINGTOFRONT | NEWOBJECTS_SELECT;
    // Autoconnect needs all three: the preference switched on, exactly one box to copy, and Shift
    // held down at this moment.
    if (preferences_getlong("patchingmechanics") && boxes.size() == 1 &&
        (jkeyboard_getcurrentmodifiers() & eShiftKey))
        flags |= NEWOBJECTS_AUTOCONNECT;
    jpatcher_appendappversion(d);
    const t_max_err result = jpatchercontroller_pastefromdictionary(controller, d, flags);
    // pastefromdictionary does not clear the point while disableoffset is set, so it is cleared
    // here.
    setPastePoint(c, 0, 0);
    c->disableoffset = disabled;
    object_free(d);
    jpatchercontroller_endtransaction(controller);
    return result;
}

t_max_err jpatchercontroller_duplicateselection(t_object *controller, t_atom_long argc, t_atom *argv) {
    return jpatchercontroller_duplicate(controller, gensym("duplicate"), argc, argv);
}

namespace {

// The kinds of file a paste reads, in the order they are looked for.
constexpr t_fourcc kPastedFileTypes[] = {
    tessel::kernel::fourcc("JSON"), tessel::kernel::fourcc("tsxb"), tessel::kernel::fourcc("TEXT"),
    tessel::kernel::fourcc("KytX"), tessel::kernel::fourcc("tPrj"), tessel::kernel::fourcc("tZip"),
    tessel::kernel::fourcc("tLsn"), tessel::kernel::fourcc("tPak"), tessel::kernel::fourcc("tSnp"),
};

// Reads the file and pastes what it holds with its boxes' top-left corner
// at the paste point.
void pasteFoundFile(t_object *controller, const char *name, t_pathid folder, t_fourcc type) {
    // These two types are read as dictionaries; the rest go through a binbuf below.
    if (type == tessel::kernel::fourcc("JSON") || type == tessel::kernel::fourcc("tSnp")) {
        t_dictionary *file = nullptr;
        if (dictionary_read(name, folder, &file) != KERNEL_ERR_NONE || !file) return;
        t_object *patcher = nullptr;
        // The boxes lie under the "patcher" key. A file without that entry pastes nothing.
        if (dictionary_getdictionary(file, gensym("patcher"), &patcher) == KERNEL_ERR_NONE && patcher)
            jpatchercontroller_pastefromdictionary(controller, reinterpret_cast<t_dictionary *>(patcher),
                                                   kPasteAtFlags);
        // The inner patcher dictionary is part of the file's, so the file may be freed only after
        // the paste.
        object_free(file);
        return;
    }
    t_binbuf *b = binbuf_new();
    if (!b) return;
    // The last argument is 1 only for "tsxb" files. An answer of 0 means the file was read; it is
    // then pasted as text with a header of its own.
    if (binbuf_read(b, name, folder, type == tessel::kernel::fourcc("tsxb") ? 1 : 0) == 0)
        jpatchercontroller_pastefrombinbuf(controller, b, 1, kPasteAtFlags);
    object_free(b);
}

} // namespace

// Answers null in every case, so the caller can't tell from it whether a file was found.
void *jpatchercontroller_pastefileat(t_object *controller, const char *filename, double x, double y) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher || !filename) return nullptr;
    char name[MAX_PATH_CHARS];
    // The name has to leave room for its terminator: one exactly as long as the buffer is refused
    // before the copy.
    if (std::strlen(filename) >= sizeof name) return nullptr;
    std::strcpy(name, filename);
    // Normalizes in place, which is why the name is first copied out of the caller's constant
    // string.
    path_nfcnormalize(name);
    // The same save and restore as in pasteAtPoint. The paste offset needs no saving, because the
    // pastes used here never step it.
    const int32_t disabled = c->disableoffset;
    c->disableoffset = 1;
    setPastePoint(c, x, y);
    t_pathid folder = 0;
    t_fourcc type = 0;
    const auto count = int16_t(sizeof kPastedFileTypes / sizeof kPastedFileTypes[0]);
    // The open containers first, then the project's files or the search path.
    if (xpcoll_locatefile(name, &folder, &type, kPastedFileTypes, count) == 0 ||
        locatefile_extended(name, &folder, &type, kPastedFileTypes, count) == 0)
        pasteFoundFile(controller, name, folder, type);
    c->disableoffset = disabled;
    setPastePoint(c, 0, 0);
    return nullptr;
}

// Pastes the file into each patcher that the box, or the object it holds, gives as a subpatcher.
void *jpatchercontroller_pastefileintoobject(void *, t_object *box, const char *filename) {
    if (!box || !filename) return nullptr;
    t_object *inside = jbox_get_object(box);
    // Handed in again on every turn, so the search goes on from where it stood until no further
    // patcher is found.
    t_atom_long index = 0;
    while (t_object *patcher = object_subpatcher(inside ? inside : box, &index, nullptr)) {
        auto *controller = static_cast<t_object *>(object_attr_getobj(patcher, gensym("controller")));
        // With the point at (0, 0) offsetNewBoxes moves nothing, so it leaves the boxes where the
        // file has them.
        if (controller) jpatchercontroller_pastefileat(controller, filename, 0, 0);
    }
    return nullptr;
}

// Takes a file name and an optional x and y; what is missing counts as 0. A name with 30 alone
// pastes at (30, 0). The first atom must be a symbol.
t_max_err jpatchercontroller_pastefile(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_SYM) return KERNEL_ERR_GENERIC;
    jpatchercontroller_pastefileat(controller, atom_getsym(argv)->s_name, argc > 1 ? atom_getfloat(argv + 1) : 0,
                                   argc > 2 ? atom_getfloat(argv + 2) : 0);
    return KERNEL_ERR_NONE;
}

// Takes a dictionary with an optional x and y, with the same defaults as pastefile. The first atom
// must hold a dictionary object, not the name of one.
t_max_err jpatchercontroller_pastedictionary(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv || !atomisdictionary(argv)) return KERNEL_ERR_GENERIC;
    return jpatchercontroller_pastedictionaryat(controller, reinterpret_cast<t_dictionary *>(objectOf(argv)),
                                                argc > 1 ? atom_getfloat(argv + 1) : 0,
                                                argc > 2 ? atom_getfloat(argv + 2) : 0);
}
