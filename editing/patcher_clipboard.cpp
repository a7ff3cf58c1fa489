/*
 * Copies boxes out of a patcher into dictionaries of its own and makes new boxes from them through
 * the editing controller. Taking a copy also notes the cords between the chosen boxes, by box id
 * and by outlet and inlet number, so that nothing held depends on the original boxes staying
 * alive. Pasting works on clones, so one copy can be pasted many times; the new boxes are matched
 * to the old ids by position and then joined by the noted cords. One copy and one paste count
 * serve the whole process.
 */
#include "editing/patcher_clipboard.h"

#include <algorithm>
#include <unordered_map>

#include "editing/controller_edits.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::editing {

BoxCopy::~BoxCopy() { clear(); }

// The dictionaries are owned here, so they are freed before the pointers are dropped. The cords
// hold only symbols and numbers and need no freeing.
void BoxCopy::clear() {
    for (t_dictionary *d : boxes_) object_free(d);
    boxes_.clear();
    cords_.clear();
}

void BoxCopy::take(t_object *patcher, t_atom_long argc, t_atom *argv) {
    // The old contents go first, whatever follows: a null patcher or a list with no live object
    // leaves the copy empty.
    clear();
    std::vector<t_object *> chosen;
    // Atoms that hold no object, a null one or one freed in the meantime are passed over; the
    // liveness test comes before the pointer is used as an object.
    for (t_atom_long i = 0; i < argc; ++i)
        if (argv[i].a_type == ATOMTYPE_OBJ && argv[i].a_w.w_obj && object::isLiveObject(argv[i].a_w.w_obj))
            chosen.push_back(static_cast<t_object *>(argv[i].a_w.w_obj));
    if (!patcher || chosen.empty()) return;
    t_dictionary *d = dictionary_new();
    std::vector<t_atom> atoms;
    for (t_object *b : chosen) {
        t_atom a;
        atom_setobj(&a, b);
        atoms.push_back(a);
    }
    jpatcher_boxes_todictionary(patcher, d, t_atom_long(atoms.size()), atoms.data());
    t_object *array = nullptr;
    if (dictionary_getatomarray(d, gensym("boxes"), &array) == KERNEL_ERR_NONE && array) {
        int32_t ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &ac, &av);
        // The entries belong to the array in the temporary dictionary, which is freed below, so
        // each is cloned to outlive it.
        for (int32_t i = 0; i < ac; ++i)
            if (atomisdictionary(av + i))
                if (t_object *copy = object_clone(static_cast<t_object *>(av[i].a_w.w_obj)))
                    boxes_.push_back(reinterpret_cast<t_dictionary *>(copy));
    }
    object_free(d);
    // The cords whose two ends were both copied.
    for (t_object *b : chosen) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // Only the cords leaving a box are asked for, so a cord between two chosen boxes is met at
        // its source and not again at its destination.
        if (jpatcher_linesfrom(patcher, b, &ac, &av) != KERNEL_ERR_NONE) continue;
        for (t_atom_long i = 0; i < ac; ++i) {
            auto *cord = static_cast<t_object *>(objectOf(av + i));
            t_object *to = cord ? jpatchline_get_box2(cord) : nullptr;
            // With A and B chosen and cords A to B and B to C, only the first is kept, as C is not
            // among the chosen.
            if (!to || std::find(chosen.begin(), chosen.end(), to) == chosen.end()) continue;
            cords_.push_back({jbox_get_id(b), jpatchline_get_outletnum(cord), jbox_get_id(to),
                              jpatchline_get_inletnum(cord)});
        }
        sysmem_freeptr(av);
    }
}

namespace {

// The box dictionary inside a {"box": {...}} wrapper, or the wrapper itself.
t_dictionary *innerBox(t_dictionary *wrapper) {
    // Stays null when there is no "box" entry, so both forms are accepted. The result still
    // belongs to the wrapper and must not be freed by itself.
    t_object *inner = nullptr;
    dictionary_getdictionary(wrapper, gensym("box"), &inner);
    return inner ? reinterpret_cast<t_dictionary *>(inner) : wrapper;
}

} // namespace

// The first rectangle sets both values and later ones lower each separately, so the corner may
// belong to no single box: rectangles at (10, 80) and (50, 20) give (10, 20). When the answer is
// false, x and y are left as they were.
bool BoxCopy::origin(double &x, double &y) const {
    bool any = false;
    for (t_dictionary *wrapper : boxes_) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(innerBox(wrapper), gensym("patching_rect"), &ac, &av) != KERNEL_ERR_NONE || ac < 2 ||
            !av)
            continue;
        const double bx = atom_getfloat(av), by = atom_getfloat(av + 1);
        x = any ? std::min(x, bx) : bx;
        y = any ? std::min(y, by) : by;
        any = true;
    }
    return any;
}

std::vector<t_object *> BoxCopy::paste(t_object *controller, double dx, double dy) const {
    std::vector<t_object *> made;
    auto *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher || boxes_.empty()) return made;
    // One "newobjects" makes every copy, so that undo takes them away at
    // once and redo makes them again with their new ids.
    std::vector<t_atom> atoms;
    // Runs in step with the atoms, one place behind because the flags come first: oldIds[0]
    // belongs to atoms[1].
    std::vector<t_symbol *> oldIds;
    t_atom flags;
    atom_setlong(&flags, NEWOBJECTS_SELECT);
    atoms.push_back(flags);
    for (t_dictionary *wrapper : boxes_) {
        // The order and the rectangle are changed below, so a clone is used and the stored
        // dictionary keeps its first position for the next paste.
        auto *copy = reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(wrapper)));
        if (!copy) continue;
        t_dictionary *box = innerBox(copy);
        t_symbol *id = nullptr;
        dictionary_getsym(box, gensym("id"), &id);
        // A new box goes behind every other one; a copy lies over what it copies.
        dictionary_appendlong(box, gensym("orderfront"), 1);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // Only the position moves: 10 20 100 22 pasted with (15, 15) becomes 25 35 100 22.
        if (dictionary_getatoms(box, gensym("patching_rect"), &ac, &av) == KERNEL_ERR_NONE && ac >= 4 && av) {
            t_atom moved[4];
            atom_setfloat(moved, atom_getfloat(av) + dx);
            atom_setfloat(moved + 1, atom_getfloat(av + 1) + dy);
            atom_setfloat(moved + 2, atom_getfloat(av + 2));
            atom_setfloat(moved + 3, atom_getfloat(av + 3));
            dictionary_appendatoms(box, gensym("patching_rect"), 4, moved);
        }
        t_atom a;
        atom_setobj(&a, copy);
        atoms.push_back(a);
        // Added even when the box has no id, since a skipped entry would shift the match between
        // ids and new boxes.
        oldIds.push_back(id);
    }
    // The earlier setting is put back below, and the list of new boxes is ended only if the caller
    // had not asked to keep it.
    const int32_t keeping = c->keepnewboxes;
    c->keepnewboxes = 1;
    jpatchercontroller_newobjects(controller, gensym("newobjects"), t_atom_long(atoms.size()), atoms.data());
    // The clones are still this method's to free after the call; the count starts at 1 to pass
    // over the flags.
    for (size_t i = 1; i < atoms.size(); ++i) object_free(objectOf(&atoms[i]));
    t_atom_long n = 0;
    t_atom *boxes = nullptr;
    if (jpatcher_newboxes_get(c->patcher, &n, &boxes) == KERNEL_ERR_NONE && boxes)
        for (t_atom_long i = 0; i < n; ++i) made.push_back(objectOf(boxes + i));
    sysmem_freeptr(boxes);
    c->keepnewboxes = keeping;
    if (!keeping) jpatcher_newboxes_end(c->patcher);
    // A copy the patcher could not make leaves the new boxes out of step
    // with the copied ones: the cords are then left out rather than joined
    // to the wrong boxes.
    if (made.size() != oldIds.size()) return made;
    std::unordered_map<t_symbol *, t_object *> byOldId;
    for (size_t i = 0; i < made.size(); ++i)
        if (oldIds[i]) byOldId[oldIds[i]] = made[i];
    std::vector<t_atom> lines;
    for (const Cord &cord : cords_) {
        auto from = byOldId.find(cord.source), to = byOldId.find(cord.destination);
        // An end without a matching new box leaves out this cord alone; the others are still
        // joined.
        if (from == byOldId.end() || to == byOldId.end()) continue;
        t_dictionary *line = dictionary_new();
        t_dictionary *wrapper = dictionary_new();
        if (!line || !wrapper) {
            if (line) object_free(line);
            if (wrapper) object_free(wrapper);
            continue;
        }
        t_atom end[2];
        // The new box is asked for its id, because it may differ from the copied one.
        atom_setsym(end, jbox_get_id(from->second));
        atom_setlong(end + 1, cord.outlet);
        dictionary_appendatoms(line, gensym("source"), 2, end);
        atom_setsym(end, jbox_get_id(to->second));
        atom_setlong(end + 1, cord.inlet);
        dictionary_appendatoms(line, gensym("destination"), 2, end);
        dictionary_appenddictionary(wrapper, gensym("patchline"), reinterpret_cast<t_object *>(line));
        t_atom a;
        atom_setobj(&a, wrapper);
        lines.push_back(a);
    }
    if (!lines.empty()) jpatchercontroller_newlines(controller, gensym("newlines"), t_atom_long(lines.size()), lines.data());
    // Only the wrappers are freed: each line went into its wrapper and goes with it.
    for (t_atom &a : lines) object_free(objectOf(&a));
    return made;
}

BoxCopy &clipboard() {
    // Never destroyed: its dictionaries must not be freed after the kernel
    // has stopped.
    static BoxCopy *shared = new BoxCopy;
    return *shared;
}

// Handed out by reference; taking and pasting leave it alone, so counting and resetting are up to
// the callers.
int &clipboardPasteCount() {
    static int count = 0;
    return count;
}

} // namespace tessel::editing
