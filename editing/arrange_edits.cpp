// Arranging as undoable edits: box rectangles, fitting widths to text,
// aligning and distributing, the stacking order and the background, and
// the shape of cords. Rectangles, stacking order and cord bends are
// recorded so that undo and redo restore the geometry exactly; within one
// transaction a box keeps its first rectangle in the undo list and its last
// in the do list, so a drag of many steps is one step.
#include <algorithm>
#include <cstring>
#include <vector>

#include "editing/controller_edits.h"
#include "object/liveness.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/resolve.h"
#include "tessel/runtime/post.h"

using namespace tessel::editing;

namespace {

// "setboxrect" flags.
constexpr t_atom_long kRectRecord = 1; // open a step and record the old rectangle
constexpr t_atom_long kRectApply = 2;  // through the box, which scales a text box's font
// The atoms of a "setboxrect" message, in order: attribute, flags, box, x, y, width, height.
constexpr t_atom_long kRectAtoms = 7;

t_symbol *symbolOf(const t_atom *a) {
    if (a->a_type == ATOMTYPE_SYM && a->a_w.w_sym) return a->a_w.w_sym;
    return atom_getsym(a);
}

// Accepts null, so callers can test an object they have not checked.
bool isView(t_object *o) { return o && object_classname(o) == gensym("patcherview"); }

// The rectangle attribute a view shows.
t_symbol *rectAttrOfView(t_object *view) {
    return object_attr_getlong(view, gensym("presentation")) ? gensym("presentation_rect") : gensym("patching_rect");
}

// False when the box doesn't give the attribute as a rectangle; callers then leave that box out.
bool readRect(t_object *box, t_symbol *attr, t_rect &r) {
    return object_attr_get_rect(box, attr, &r) == KERNEL_ERR_NONE;
}

// Two "setboxrect" records are of one box's rectangle in one attribute.
t_atom_long matchRect(t_invocation *existing, t_invocation *incoming) {
    static t_symbol *const setboxrect = gensym("setboxrect");
    if (existing->selector != setboxrect || incoming->selector != setboxrect) return 0;
    if (existing->argc <= 2 || incoming->argc <= 2) return 0;
    if (symbolOf(existing->argv) != symbolOf(incoming->argv)) return 0;
    auto *c = jpatchercontroller_cast(existing->target);
    return c && c->patcher && jpatcher_ref_equal(c->patcher, existing->argv + 2, incoming->argv + 2) ? 1 : 0;
}

// Records that matchRect calls equal have to hash alike. The box atom is therefore resolved first,
// since the same box may be named by different atoms, and the atom's own bits would differ. The
// numbers of the rectangle stay out, as they change with each step of a drag.
uint64_t hashRect(t_invocation *x) {
    auto *c = jpatchercontroller_cast(x->target);
    if (!c || x->argc <= 2) return 0;
    return uint64_t(uintptr_t(symbolOf(x->argv))) + uint64_t(uintptr_t(resolveBoxAtom(c, x->argv[2])));
}

// Holds one transaction open for a scope. It ends only what it managed to begin, and the
// destructor closes it on early returns, so begins and ends stay paired. A Step that was never
// begun does nothing.
struct Step {
    t_object *controller = nullptr;
    bool begun = false;
    explicit Step(t_object *c) : controller(c) {}
    void tr(const char *key) { begun = jpatchercontroller_begintransaction_tr(controller, key) == KERNEL_ERR_NONE; }
    void command(t_symbol *name) {
        begun = jpatchercontroller_begintransaction_command(controller, name) == KERNEL_ERR_NONE;
    }
    void menucommand(t_symbol *menu, t_symbol *name) {
        begun = jpatchercontroller_begintransaction_menucommand(controller, menu, name) == KERNEL_ERR_NONE;
    }
    t_max_err end() {
        if (!begun) return KERNEL_ERR_NONE;
        // Cleared before the call, so that the destructor doesn't end the same transaction again
        // after an explicit end.
        begun = false;
        return jpatchercontroller_endtransaction(controller);
    }
    ~Step() { end(); }
};

// The boxes the atoms name that still stand, with their rectangles.
struct Placed {
    t_object *box;
    t_atom atom;
    t_rect r;
};
// The rectangle the boxes span: left, top, right and bottom edges.
struct Span {
    double left, top, right, bottom;
};
// The list must not be empty, since the first box seeds the edges. Boxes at x 10 with width 50 and
// at x 100 with width 20 span 10 to 120.
Span spanOf(const std::vector<Placed> &boxes) {
    Span s{boxes[0].r.x, boxes[0].r.y, boxes[0].r.x + boxes[0].r.width, boxes[0].r.y + boxes[0].r.height};
    for (const Placed &b : boxes) {
        s.left = std::min(s.left, b.r.x);
        s.top = std::min(s.top, b.r.y);
        s.right = std::max(s.right, b.r.x + b.r.width);
        s.bottom = std::max(s.bottom, b.r.y + b.r.height);
    }
    return s;
}

// Atoms that resolve to no box, or to one without a readable rectangle, are dropped, so the result
// may be shorter than argc or empty. The original atom is kept for passing on to setRect.
std::vector<Placed> placedBoxes(t_jpatchercontroller *c, t_symbol *attr, t_atom_long argc, t_atom *argv) {
    std::vector<Placed> out;
    for (t_atom_long i = 0; i < argc; ++i) {
        t_object *box = resolveBoxAtom(c, argv[i]);
        t_rect r{};
        if (box && readRect(box, attr, r)) out.push_back({box, argv[i], r});
    }
    return out;
}

// Moves a box through the same "setboxrect" path that undo and redo replay, so that the recording
// is done in one place.
t_max_err setRect(t_object *controller, t_symbol *attr, t_atom_long flags, const t_atom &box, const t_rect &r) {
    t_atom av[kRectAtoms];
    atom_setsym(av, attr);
    atom_setlong(av + 1, flags);
    av[2] = box;
    atom_setfloat(av + 3, r.x);
    atom_setfloat(av + 4, r.y);
    atom_setfloat(av + 5, r.width);
    atom_setfloat(av + 6, r.height);
    return jpatchercontroller_setboxrect(controller, gensym("setboxrect"), kRectAtoms, av);
}

// Sends a message to the patcher only while it is a live object; otherwise it posts a warning and
// fails.
t_max_err tellPatcher(t_jpatchercontroller *c, t_symbol *selector, t_atom_long argc, t_atom *argv) {
    if (!c->patcher || !tessel::object::isLiveObject(c->patcher)) {
        object_warn(nullptr, "method %s called on invalid object", selector->s_name);
        return KERNEL_ERR_GENERIC;
    }
    t_atom rv;
    atom_setlong(&rv, 0);
    return object_method_typed(c->patcher, selector, argc, argv, &rv);
}

// Makes fresh reference atoms for use in a record, skipping atoms that no longer resolve.
std::vector<t_atom> referencesOf(t_jpatchercontroller *c, t_atom_long argc, t_atom *argv) {
    std::vector<t_atom> refs;
    for (t_atom_long i = 0; i < argc; ++i)
        if (t_object *thing = resolveBoxAtom(c, argv[i])) refs.push_back(referenceAtom(c, thing));
    return refs;
}

} // namespace

// ---- rectangles ----

t_max_err jpatchercontroller_recordboxrects(t_object *controller, t_linklist *list, t_symbol *attr,
                                            t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    t_undoable_command *command = jpatchercontroller_opencommand(c);
    if (!command || !attr || !argv) return KERNEL_ERR_GENERIC;
    // A null list means the undo list, so the usual call just before a change stores the old
    // rectangle.
    if (!list) list = command->undolist;
    for (t_atom_long i = 0; i < argc; ++i) {
        t_object *box = resolveBoxAtom(c, argv[i]);
        t_rect r{};
        // Stores the rectangle as it stands at this moment. Called before a change with the undo
        // list it keeps the old geometry; called after it with the do list it keeps the new.
        if (!box || !readRect(box, attr, r)) continue;
        t_atom av[kRectAtoms];
        atom_setsym(av, attr);
        atom_setlong(av + 1, kRectRecord);
        av[2] = referenceAtom(c, box);
        atom_setfloat(av + 3, r.x);
        atom_setfloat(av + 4, r.y);
        atom_setfloat(av + 5, r.width);
        atom_setfloat(av + 6, r.height);
        // matchRect and hashRect let the command find an earlier record of the same box and
        // attribute, which is how a long drag avoids one record per step.
        if (t_invocation *x = invocation_cast(invocation_new(controller, gensym("setboxrect"), kRectAtoms, av)))
            undoable_command_add(command, list, UNDOABLE_REPLACE_IN_DO, x, matchRect, hashRect);
    }
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_recordrects(t_object *controller, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv) return KERNEL_ERR_GENERIC;
    // The first atom is either a view, whose presentation state picks the attribute, or the
    // attribute's name itself. The atoms after it are the boxes.
    t_symbol *attr = argv[0].a_type == ATOMTYPE_OBJ && isView(objectOf(argv)) ? rectAttrOfView(objectOf(argv))
                                                                                 : symbolOf(argv);
    return jpatchercontroller_recordboxrects(controller, nullptr, attr, argc - 1, argv + 1);
}

// For edits that may touch both rectangles of a box. Each attribute gets its own record, as
// matchRect never merges different attributes. The result is that of the second.
t_max_err jpatchercontroller_recordbothrects(t_object *controller, t_linklist *list, t_atom *box) {
    if (!box) return KERNEL_ERR_GENERIC;
    jpatchercontroller_recordboxrects(controller, list, gensym("patching_rect"), 1, box);
    return jpatchercontroller_recordboxrects(controller, list, gensym("presentation_rect"), 1, box);
}

// Both the edit and the message that records replay. The order matters: the old rectangle is
// recorded first, then the new one goes into the do list, and only then does the box change. Atoms
// past the seventh are ignored.
t_max_err jpatchercontroller_setboxrect(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < kRectAtoms || !argv) return KERNEL_ERR_GENERIC;
    t_symbol *attr = symbolOf(argv);
    const t_atom_long flags = atom_getlong(argv + 1);
    t_object *box = resolveBoxAtom(c, argv[2]);
    const bool recording = jpatchercontroller_recording(c);
    Step step(controller);
    // Without the record flag no step is opened and no old rectangle is kept, so the caller has to
    // have recorded it. The new one is still added below if a command is open.
    if (recording && (flags & kRectRecord)) {
        step.tr("setboxrect");
        t_atom head[2];
        // recordrects expects the attribute followed by boxes, so the flags between them are left
        // out.
        atom_setsym(head, attr);
        head[1] = argv[2];
        jpatchercontroller_recordrects(controller, 2, head);
    }
    // Returning here still closes the transaction, through the destructor of step.
    if (!box) return KERNEL_ERR_NONE;
    object_deleteattr(box, gensym("boxtextinfo"));
    if (t_undoable_command *command = recording ? jpatchercontroller_opencommand(c) : nullptr) {
        t_atom av[kRectAtoms];
        // The flags are copied along with the numbers, so a redo takes the same branch below as
        // the first time. Only the box atom is replaced, by a reference made for the record.
        std::memcpy(av, argv, sizeof av);
        av[2] = referenceAtom(c, box);
        if (t_invocation *x = invocation_cast(invocation_new(controller, gensym("setboxrect"), kRectAtoms, av)))
            undoable_command_add(command, command->dolist, UNDOABLE_REPLACE_ANY, x, matchRect, hashRect);
    }
    t_rect r{atom_getfloat(argv + 3), atom_getfloat(argv + 4), atom_getfloat(argv + 5), atom_getfloat(argv + 6)};
    t_max_err result = KERNEL_ERR_NONE;
    // The two ways to set the rectangle: through the box, which can react to its new size, or
    // straight into the attribute. The second does nothing if the attribute's name is empty.
    if (flags & kRectApply) {
        jbox_applyrect(box, attr, &r);
    } else if (attr && *attr->s_name) {
        // Each value passes through single precision, as a message's would.
        result = object_attr_set_rect(box, attr, &r);
    }
    step.end();
    return result;
}

t_max_err jpatchercontroller_setboxrect(t_object *controller, t_atom_long argc, t_atom *argv) {
    return jpatchercontroller_setboxrect(controller, gensym("setboxrect"), argc, argv);
}

t_max_err jpatchercontroller_setboxrectfor(t_object *controller, t_atom_long flags, t_atom *box, t_symbol *attr,
                                           const t_rect *r) {
    if (!box || !r) return KERNEL_ERR_GENERIC;
    return setRect(controller, attr, flags, *box, *r);
}

// Expects a symbol, two numbers and at least one more atom, and passes them to the patcher
// unchanged. Integers are accepted as well as floats for the two numbers.
t_max_err jpatchercontroller_moveboxes(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 4 || !argv || argv[0].a_type != ATOMTYPE_SYM ||
        (argv[1].a_type != ATOMTYPE_FLOAT && argv[1].a_type != ATOMTYPE_LONG) ||
        (argv[2].a_type != ATOMTYPE_FLOAT && argv[2].a_type != ATOMTYPE_LONG))
        return KERNEL_ERR_GENERIC;
    // The callers record the rectangles themselves.
    tellPatcher(c, s ? s : gensym("moveboxes"), argc, argv);
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_sizeboxes(t_object *, t_symbol *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }

// Takes a view or an attribute name, then the boxes. The new width is worked out by each box in
// its "bfixwidth" method, so the new rectangles can only be recorded after those calls, while the
// old ones have to be recorded before them.
t_max_err jpatchercontroller_fixwidth(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 2 || !argv) return KERNEL_ERR_NONE;
    // Worked on as a copy: the view and the box atoms are replaced below, and argv is needed
    // unchanged to tell which atoms were replaced.
    std::vector<t_atom> atoms(argv, argv + argc);
    t_object *view = atoms[0].a_type == ATOMTYPE_OBJ && isView(objectOf(&atoms[0])) ? objectOf(&atoms[0]) : nullptr;
    if (view) atom_setsym(&atoms[0], rectAttrOfView(view));
    t_symbol *attr = symbolOf(&atoms[0]);
    const bool recording = jpatchercontroller_recording(c);
    Step step(controller);
    if (recording) {
        step.command(gensym("fixwidth"));
        jpatchercontroller_recordrects(controller, argc, atoms.data());
        for (size_t i = 1; i < atoms.size(); ++i)
            if (t_object *box = resolveBoxAtom(c, atoms[i])) atoms[i] = referenceAtom(c, box);
    }
    for (size_t i = 1; i < atoms.size(); ++i) {
        t_object *box = resolveBoxAtom(c, atoms[i]);
        if (!box) continue;
        // With a view the box is given the view. Without one the patching rectangle is fitted, and
        // the presentation rectangle too for a box that is in presentation.
        if (view) {
            object_method(box, gensym("bfixwidth"), view);
        } else {
            object_method(box, gensym("bfixwidth"), gensym("patching_rect"));
            if (jbox_get_presentation(box)) object_method(box, gensym("bfixwidth"), gensym("presentation_rect"));
        }
    }
    if (recording) {
        // Has to come before step.end(), while the command is still open to take the new
        // rectangles.
        if (t_undoable_command *command = jpatchercontroller_opencommand(c))
            jpatchercontroller_recordboxrects(controller, command->dolist, attr, argc - 1, atoms.data() + 1);
        // The references made above belong to no record.
        for (size_t i = 1; i < atoms.size(); ++i)
            if (atoms[i].a_type == ATOMTYPE_OBJ && atoms[i].a_w.w_obj != argv[i].a_w.w_obj) object_free(atoms[i].a_w.w_obj);
    }
    return step.end();
}

// ---- aligning and distributing ----

t_max_err jpatchercontroller_alignboxes(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 3 || !argv) return KERNEL_ERR_NONE;
    Step step(controller);
    // setRect opens a step of its own for each box while recording; this outer one puts them
    // together under one name.
    step.command(gensym("lineup"));
    t_symbol *attr = symbolOf(argv);
    std::vector<Placed> boxes = placedBoxes(c, attr, argc - 1, argv + 1);
    if (boxes.empty()) return KERNEL_ERR_NONE;
    double minX = boxes[0].r.x, maxX = minX, minY = boxes[0].r.y, maxY = minY;
    for (const Placed &b : boxes) {
        minX = std::min(minX, b.r.x);
        maxX = std::max(maxX, b.r.x);
        minY = std::min(minY, b.r.y);
        maxY = std::max(maxY, b.r.y);
    }
    // A row lines up on the left-most box's y, a column on the top-most
    // box's x.
    const bool row = maxX - minX > maxY - minY;
    double reference = 0;
    // The exact comparison is sound because the minimum was copied from one of these very values.
    // If several boxes share it, the first in the order given sets the line.
    for (const Placed &b : boxes)
        if (row ? b.r.x == minX : b.r.y == minY) {
            reference = row ? b.r.y : b.r.x;
            break;
        }
    for (const Placed &b : boxes) {
        t_rect r = b.r;
        (row ? r.y : r.x) = reference;
        setRect(controller, attr, kRectRecord, b.atom, r);
    }
    return KERNEL_ERR_NONE;
}

// Takes the attribute, the mode and at least two boxes. The mode is compared by pointer, which
// works because gensym gives one symbol for each name.
t_max_err jpatchercontroller_alignboxes_specific(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 4 || !argv) return KERNEL_ERR_NONE;
    t_symbol *attr = symbolOf(argv), *mode = symbolOf(argv + 1);
    Step step(controller);
    step.menucommand(gensym("alignmenu"), mode);
    std::vector<Placed> boxes = placedBoxes(c, attr, argc - 2, argv + 2);
    if (boxes.empty()) return KERNEL_ERR_NONE;
    // Measured once, before a box moves, so the result doesn't depend on the order of the boxes.
    const Span span = spanOf(boxes);
    const double left = span.left, right = span.right, top = span.top, bottom = span.bottom;
    // Only one coordinate changes and the size stays. With edges at 10 and 210, a box 40 wide is
    // centred at x = 110 - 20 = 90 and right-aligned at x = 210 - 40 = 170.
    for (const Placed &b : boxes) {
        t_rect r = b.r;
        if (mode == gensym("align_left")) r.x = left;
        else if (mode == gensym("align_center")) r.x = (left + right) / 2 - r.width / 2;
        else if (mode == gensym("align_right")) r.x = right - r.width;
        else if (mode == gensym("align_top")) r.y = top;
        else if (mode == gensym("align_middle")) r.y = (top + bottom) / 2 - r.height / 2;
        else if (mode == gensym("align_bottom")) r.y = bottom - r.height;
        else continue; // the menus send no other mode
        setRect(controller, attr, kRectRecord, b.atom, r);
    }
    return KERNEL_ERR_NONE;
}

// Spaces boxes so that the gaps between them are equal, keeping their sizes and the place of the
// first. Takes the attribute, the mode and at least three boxes; with two there would be no gap to
// even out.
t_max_err jpatchercontroller_distribute(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 5 || !argv) return KERNEL_ERR_NONE;
    t_symbol *attr = symbolOf(argv), *mode = symbolOf(argv + 1);
    Step step(controller);
    step.menucommand(gensym("distributemenu"), mode);
    std::vector<Placed> boxes;
    for (t_atom_long i = 2; i < argc; ++i) {
        // Only box objects take part in the sort, as the menu sends them.
        if (argv[i].a_type != ATOMTYPE_OBJ) continue;
        t_object *box = resolveBoxAtom(c, argv[i]);
        t_rect r{};
        if (box && readRect(box, attr, r)) boxes.push_back({box, argv[i], r});
    }
    // Counted again after the filtering, since atoms may have been dropped. This also keeps n - 1
    // below from being zero.
    if (boxes.size() < 3) return KERNEL_ERR_NONE;
    const double n = double(boxes.size());
    const Span span = spanOf(boxes);
    double widths = 0, heights = 0;
    for (const Placed &b : boxes) {
        widths += b.r.width;
        heights += b.r.height;
    }
    const bool horizontal = mode == gensym("distribute_horizontally");
    double gap = 0;
    // The free space is shared among the n - 1 gaps. Widths of 20, 30 and 50 over a span from 0 to
    // 200 leave 100, so each gap is 50.
    if (horizontal) gap = (span.right - span.left - widths) / (n - 1);
    else if (mode == gensym("distribute_vertically")) gap = (span.bottom - span.top - heights) / (n - 1);
    if (horizontal || mode == gensym("distribute_vertically"))
        std::stable_sort(boxes.begin(), boxes.end(), [horizontal](const Placed &a, const Placed &b) {
            return horizontal ? a.r.x < b.r.x : a.r.y < b.r.y;
        });
    if (gap < 0) gap = 0; // boxes that do not fit stand edge to edge
    // p is where the next box goes. In the example above the first box stays at 0, the second goes
    // to 0 + 20 + 50 = 70 and the third to 70 + 30 + 50 = 150, which ends at 200 as before.
    double p = horizontal ? boxes[0].r.x + boxes[0].r.width + gap : boxes[0].r.y + boxes[0].r.height + gap;
    for (size_t i = 1; i < boxes.size(); ++i) {
        t_rect r = boxes[i].r;
        (horizontal ? r.x : r.y) = p;
        setRect(controller, attr, kRectRecord, boxes[i].atom, r);
        p += (horizontal ? r.width : r.height) + gap;
    }
    return KERNEL_ERR_NONE;
}

// For exactly three boxes: the array must hold three atoms, and with the attribute and the mode
// they make the five that distribute requires.
t_max_err jpatchercontroller_distributeboxes(t_object *controller, t_symbol *attr, t_symbol *mode, t_atom *boxes) {
    if (!boxes || !attr || !mode) return KERNEL_ERR_GENERIC;
    t_atom av[5];
    atom_setsym(av, attr);
    atom_setsym(av + 1, mode);
    for (int i = 0; i < 3; ++i) av[2 + i] = boxes[i];
    return jpatchercontroller_distribute(controller, gensym("distribute"), 5, av);
}

// ---- stacking order ----

t_max_err jpatchercontroller_recordzorder(t_object *controller, t_linklist *list, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    t_undoable_command *command = jpatchercontroller_opencommand(c);
    if (!command || !list || !argv) return KERNEL_ERR_GENERIC;
    std::vector<t_atom> pairs;
    for (t_atom_long i = 0; i < argc; ++i) {
        t_object *box = resolveBoxAtom(c, argv[i]);
        if (!box) continue;
        t_object *front = jbox_get_nextobject(box);
        t_atom a[2];
        atom_setsym(a, jbox_get_id(box));
        atom_setsym(a + 1, front ? jbox_get_id(front) : gensym(""));
        pairs.insert(pairs.end(), a, a + 2);
    }
    if (!pairs.empty())
        addRecord(command, list,
                  invocation_cast(invocation_new(controller, gensym("setzorder"), t_atom_long(pairs.size()), pairs.data())));
    return KERNEL_ERR_NONE;
}

// Undo and redo work differently here: undo puts back the recorded neighbours through "setzorder",
// while redo sends the same message again to the same boxes.
t_max_err jpatchercontroller_zorder(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv) {
    struct Row {
        const char *message, *command;
        bool background;
    };
    static const Row rows[] = {{"bringtofront", "bfront", false}, {"sendtoback", "back", false},
                               {"bringforward", "forward", false}, {"sendbackward", "backward", false},
                               {"includebg", "includebg", true},   {"excludebg", "excludebg", true}};
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    const Row *row = nullptr;
    for (const Row &r : rows)
        if (s == gensym(r.message)) row = &r;
    if (!c || !row) return KERNEL_ERR_GENERIC;
    const bool recording = jpatchercontroller_recording(c);
    Step step(controller);
    std::vector<t_atom> atoms(argv, argv + std::max<t_atom_long>(argc, 0));
    if (recording) {
        step.command(gensym(row->command));
        if (t_undoable_command *command = jpatchercontroller_opencommand(c)) {
            // Has to run before the patcher gets the message, as it reads the neighbours from the
            // present order.
            jpatchercontroller_recordzorder(controller, command->undolist, argc, argv);
            std::vector<t_atom> refs = referencesOf(c, argc, argv);
            if (!refs.empty())
                addRecord(command, command->dolist,
                          invocation_cast(invocation_new(controller, s, t_atom_long(refs.size()), refs.data())));
            // The two background messages also change an attribute, so its old value goes to the
            // undo list. The do list needs no such record, because replaying the message sets it
            // again.
            if (row->background) jpatchercontroller_recordattrs(controller, 0, argc, argv, gensym("background"));
        }
    }
    tellPatcher(c, s, t_atom_long(atoms.size()), atoms.data());
    return recording ? step.end() : t_max_err(KERNEL_ERR_NONE);
}

// Puts each box next to its recorded neighbour. Moving one box can part a pair that was already
// right, so the list is walked again until a pass changes nothing.
t_max_err jpatchercontroller_setzorder(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc % 2 != 0 || (argc > 0 && !argv)) return KERNEL_ERR_GENERIC;
    // Pairs that cannot all hold at once have no stable order: the passes
    // stop after as many as there are pairs.
    for (t_atom_long pass = 0; pass <= argc / 2; ++pass) {
        bool changed = false;
        for (t_atom_long i = 0; i + 1 < argc; i += 2) {
            t_object *box = resolveBoxAtom(c, argv[i]);
            if (!box) continue;
            t_symbol *frontId = symbolOf(argv + i + 1);
            // An empty id gives null, the same answer that jbox_get_nextobject gives for a box
            // with nothing after it, so the two can be compared directly.
            t_object *front = frontId && *frontId->s_name ? jpatcher_getboxbyid(c->patcher, frontId) : nullptr;
            // A pair already in place is left alone, which is what lets a pass end without a
            // change. A box can't be put before itself, so such a pair is skipped too.
            if (jbox_get_nextobject(box) == front || front == box) continue;
            object_method(box, gensym("orderbefore"), front);
            changed = true;
        }
        if (!changed) break;
    }
    return KERNEL_ERR_NONE;
}

// ---- cords ----

t_max_err jpatchercontroller_shapelines(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !argv) return KERNEL_ERR_NONE;
    const bool lineup = s == gensym("alignlines");
    const bool recording = jpatchercontroller_recording(c);
    Step step(controller);
    t_symbol *midpoints = gensym("midpoints");
    if (recording) {
        step.command(gensym(lineup ? "lineup" : "route"));
        jpatchercontroller_recordattrs(controller, 0, argc, argv, midpoints);
    }
    for (t_atom_long i = 0; i < argc; ++i)
        if (t_object *cord = resolveBoxAtom(c, argv[i])) object_method(cord, gensym(lineup ? "lineup" : "route"));
    // Still inside the step, so the new bends join the old ones in the same command.
    if (recording) jpatchercontroller_recordattrs(controller, 1, argc, argv, midpoints);
    return step.end();
}

// intoDo picks the list: 0 stores the bends for undo, 1 for redo. It opens its own step, so it can
// be called with no transaction open.
t_max_err jpatchercontroller_recordmidpoints(t_object *controller, t_atom_long intoDo, t_atom *cord) {
    if (!cord) return KERNEL_ERR_GENERIC;
    Step step(controller);
    step.tr("movelines");
    jpatchercontroller_recordattrs(controller, intoDo, 1, cord, gensym("midpoints"));
    return step.end();
}

namespace {

// Common path of the three segment edits: record the old bends if asked, send the cord the
// message, record the new bends. A caller in the middle of a drag passes 0 for recordBefore when
// the old bends are already kept.
t_max_err cordEdit(t_object *controller, t_object *cord, t_atom_long recordBefore, t_symbol *selector,
                   t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !cord || !tessel::object::isLiveObject(cord) || object_classname(cord) != gensym("jpatchline"))
        return KERNEL_ERR_GENERIC;
    const bool recording = jpatchercontroller_recording(c);
    t_atom target;
    atom_setobj(&target, cord);
    if (recording && recordBefore) jpatchercontroller_recordmidpoints(controller, 0, &target);
    t_atom rv;
    atom_setlong(&rv, 0);
    const t_max_err answer = object_method_typed(cord, selector, argc, argv, &rv);
    // The message may have removed the cord, so it is checked again before its bends are read.
    if (recording && tessel::object::isLiveObject(cord)) jpatchercontroller_recordmidpoints(controller, 1, &target);
    return answer;
}

} // namespace

t_max_err jpatchercontroller_removesegment(t_object *controller, t_object *cord, t_atom_long index) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    // The same test as in cordEdit, made earlier so that no transaction is opened for a cord that
    // would be refused.
    if (!c || !cord || !tessel::object::isLiveObject(cord) || object_classname(cord) != gensym("jpatchline"))
        return KERNEL_ERR_GENERIC;
    Step step(controller);
    // recordmidpoints opens a step for each of its two calls; this outer one holds both, so that
    // removing the segment is undone at once.
    if (jpatchercontroller_recording(c)) step.tr("removesegment");
    t_atom a;
    atom_setlong(&a, index);
    cordEdit(controller, cord, 1, gensym("removesegment"), 1, &a);
    step.end();
    return KERNEL_ERR_NONE;
}

// Opens no transaction around the two records. The cord receives the index of the segment, then x
// and y.
t_max_err jpatchercontroller_movesegment(t_object *controller, t_object *cord, t_atom_long recordBefore,
                                         t_atom_long index, double x, double y) {
    t_atom av[3];
    atom_setlong(av, index);
    atom_setfloat(av + 1, x);
    atom_setfloat(av + 2, y);
    return cordEdit(controller, cord, recordBefore, gensym("movesegment"), 3, av);
}

t_max_err jpatchercontroller_offsetmidpoints(t_object *controller, t_atom_long recordBefore, t_object *cord,
                                             double dx, double dy) {
    // A move by nothing returns before the cord is even checked, so it leaves no record behind.
    if (dx == 0 && dy == 0) return KERNEL_ERR_NONE;
    t_atom av[2];
    atom_setfloat(av, dx);
    atom_setfloat(av + 1, dy);
    return cordEdit(controller, cord, recordBefore, gensym("offsetmidpoints"), 2, av);
}
