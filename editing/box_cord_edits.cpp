// Making and removing boxes and cords as undoable edits, and the recorders
// that capture boxes (with the cords touching them) in a form that makes
// them again with their ids, attributes and stacking order. The re-created
// boxes carry their old ids, so the references recorded anywhere else find
// them again after any number of deletions and re-creations.
#include <cstring>
#include <vector>

#include "editing/controller_edits.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "patcher/patcher_record.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/post.h"

using namespace tessel::editing;

namespace {

// Flags of the re-creation the removal records: select the boxes again.
constexpr t_atom_long kRecreateFlags = NEWOBJECTS_SELECT;

// The views are above this layer: their state is read as attributes.
bool viewFlag(t_object *view, const char *attr) { return object_attr_getlong(view, gensym(attr)) != 0; }

// Class names are symbols, and symbols are interned, so comparing the two pointers is enough to
// tell a cord from a box. Null counts as not a cord.
bool isCord(t_object *o) { return o && object_classname(o) == gensym("jpatchline"); }

// Tells a cord's source object that its connections changed.
void notifySourceOutlet(t_object *box, t_atom_long outletnum) {
    // The box may have gone together with the cord, so a dead or null one is passed over quietly.
    // Callers that free a cord must read its source box and outlet number beforehand, since both
    // come from the cord.
    if (!box || !tessel::object::isLiveObject(box)) return;
    t_object *inner = jbox_get_object(box);
    // Outlets are looked up on the object inside the box when there is one, otherwise on the box
    // itself. An outlet number that finds no outlet notifies nobody.
    if (t_outlet *o = outlet_nth(inner ? inner : box, outletnum)) outlet_notify(o);
}

// The live boxes among the atoms, as object atoms.
std::vector<t_atom> liveBoxes(t_jpatchercontroller *c, t_atom_long argc, t_atom *argv, bool cords = false) {
    // With cords false this keeps boxes and drops cords; with true it does the reverse. Atoms that
    // no longer resolve are left out, so the result can be shorter than argc, or empty, and
    // callers must test for that. Order and duplicates are kept as given.
    std::vector<t_atom> out;
    for (t_atom_long i = 0; argv && i < argc; ++i) {
        t_object *o = resolveBoxAtom(c, argv[i]);
        if (!o || isCord(o) != cords) continue;
        t_atom a;
        atom_setobj(&a, o);
        out.push_back(a);
    }
    return out;
}

// An invocation of the selector to the controller holding one reference
// per live box or cord of the atoms; null when none is live.
t_invocation *referencing(t_jpatchercontroller *c, const char *selector, t_atom_long argc, t_atom *argv,
                          bool cords) {
    // The record stores references, not object pointers, because it may be replayed after the
    // boxes were deleted and made again at other addresses. The array is local, so it only has to
    // last through the call that builds the invocation.
    std::vector<t_atom> refs;
    for (const t_atom &a : liveBoxes(c, argc, argv, cords)) refs.push_back(referenceAtom(c, objectOf(&a)));
    if (refs.empty()) return nullptr;
    return invocation_cast(invocation_new(&c->ob, gensym(selector), t_atom_long(refs.size()), refs.data()));
}

// "newlines" with the current dictionary of each cord; null for none.
t_invocation *newlinesOf(t_jpatchercontroller *c, const std::vector<t_atom> &cords) {
    // The cords must still exist when this runs, because their dictionaries are taken from the
    // patcher now. A removal therefore has to call it before freeing them, and a creation only
    // after the cords are made.
    if (cords.empty() || !c->patcher) return nullptr;
    t_atom *dicts = nullptr;
    if (jpatcher_lines_todictionaries(c->patcher, t_atom_long(cords.size()), const_cast<t_atom *>(cords.data()),
                                      &dicts) != KERNEL_ERR_NONE ||
        !dicts)
        return nullptr;
    t_invocation *x =
        invocation_cast(invocation_new(&c->ob, gensym("newlines"), t_atom_long(cords.size()), dicts));
    // Only the atom array is freed here. The dictionaries the atoms point to now serve the
    // invocation and must not be freed with it.
    sysmem_freeptr(dicts);
    return x;
}

// Box records are wrapped one level deep, as {"box": {"id": ...}}. This returns the inner
// dictionary, which still belongs to the wrapper, or null when the atom or the key is something
// else.
t_dictionary *innerBox(const t_atom &a) {
    if (!atomisdictionary(&a)) return nullptr;
    t_object *inner = nullptr;
    auto *d = reinterpret_cast<t_dictionary *>(objectOf(&a));
    if (dictionary_getdictionary(d, gensym("box"), &inner) != KERNEL_ERR_NONE || !inner) return nullptr;
    return reinterpret_cast<t_dictionary *>(inner);
}

// Two "newobjects" records make the same boxes: at every place where both
// hold dictionaries their boxes' ids agree.
bool sameBoxes(t_invocation *a, t_invocation *b) {
    // Comparing selectors first rejects the other records that share a list, such as
    // "removeobjects" or "newlines", before their atoms are looked into.
    if (a->selector != b->selector || a->argc != b->argc) return false;
    for (int32_t i = 0; i < a->argc; ++i) {
        // The leading flags atom is a number, so it is skipped here and differing flags do not
        // make two records differ. For example, (flags 0, box "obj-1") matches (kRecreateFlags,
        // box "obj-1"), while a second atom with id "obj-2" does not.
        if (!atomisdictionary(a->argv + i) || !atomisdictionary(b->argv + i)) continue;
        t_dictionary *da = innerBox(a->argv[i]), *db = innerBox(b->argv[i]);
        t_symbol *ia = nullptr, *ib = nullptr;
        // A missing inner box or id counts as a mismatch, so a record is not treated as equal
        // unless each compared pair could be identified. Ids are symbols and are compared by
        // pointer.
        if (!da || !db || dictionary_getsym(da, gensym("id"), &ia) != KERNEL_ERR_NONE ||
            dictionary_getsym(db, gensym("id"), &ib) != KERNEL_ERR_NONE || ia != ib)
            return false;
    }
    return true;
}

// Whether the transaction was begun by this operation, to be ended by it.
struct Step {
    t_object *controller = nullptr;
    // True only between a successful begin and the matching end. If the transaction could not be
    // begun, end() does nothing, so a transaction belonging to somebody else is not closed by
    // mistake.
    bool begun = false;
    // Takes a key for the transaction's name, whereas beginNamed takes text that is ready to use,
    // as removeobjects has already made it for its in-use check.
    void begin(t_jpatchercontroller *c, const char *key) {
        controller = &c->ob;
        begun = jpatchercontroller_begintransaction_tr(controller, key) == KERNEL_ERR_NONE;
    }
    void beginNamed(t_jpatchercontroller *c, const char *name) {
        controller = &c->ob;
        begun = jpatchercontroller_begintransaction(controller, name) == KERNEL_ERR_NONE;
    }
    t_max_err end() {
        if (!begun) return KERNEL_ERR_NONE;
        // Cleared before the call, so that an explicit end() followed by the destructor ends the
        // transaction once.
        begun = false;
        return jpatchercontroller_endtransaction(controller);
    }
    // Covers the early returns: a function that leaves between begin and end still closes its
    // transaction. Call end() explicitly where its result matters or where the transaction must
    // close before later work.
    ~Step() { end(); }
};

// Sends the selector with the box atoms to the patcher (a typed message);
// an invalid patcher is said so.
t_max_err tellPatcher(t_jpatchercontroller *c, const char *selector, t_atom_long argc, t_atom *argv, t_atom *rv) {
    if (!c->patcher || !tessel::object::isLiveObject(c->patcher)) {
        object_warn(nullptr, "method %s called on invalid object", selector);
        return KERNEL_ERR_GENERIC;
    }
    t_atom scratch;
    atom_setlong(&scratch, 0);
    // Callers that do not need the answer pass null for rv, and the reply then goes to the scratch
    // atom.
    return object_method_typed(c->patcher, gensym(selector), argc, argv, rv ? rv : &scratch);
}

} // namespace

namespace tessel::editing {

// Accepts an id symbol, or an object atom holding either a reference made by referenceAtom or the
// box or cord itself, as callers here pass both. Numbers, null pointers, and things that no longer
// exist give null, so callers need no liveness check of their own.
t_object *resolveBoxAtom(t_jpatchercontroller *c, const t_atom &a) {
    if (!c || !c->patcher) return nullptr;
    t_object *found = nullptr;
    if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym) found = jpatcher_getboxbyid(c->patcher, a.a_w.w_sym);
    else if (a.a_type == ATOMTYPE_OBJ && a.a_w.w_obj)
        found = static_cast<t_object *>(jpatcher_resolveref(c->patcher, a.a_w.w_obj));
    return found && tessel::object::isLiveObject(found) ? found : nullptr;
}

// When no reference can be made the result is an object atom holding null, which resolveBoxAtom
// later turns into null instead of following it.
t_atom referenceAtom(t_jpatchercontroller *c, t_object *thing) {
    t_atom a;
    t_dictionary *ref = c && c->patcher && thing ? jpatcher_makeref(c->patcher, thing) : nullptr;
    atom_setobj(&a, ref);
    return a;
}

// Takes over the invocation in every case: it is handed to the command, or freed when there is
// nowhere to put it. A null invocation is ignored, so the result of a recorder that found nothing
// live can be passed straight in.
void addRecord(t_undoable_command *command, t_linklist *list, t_invocation *x) {
    if (!x) return;
    if (!command || !list) {
        object_free(x);
        return;
    }
    undoable_command_add(command, list, 0, x, nullptr, nullptr);
}

} // namespace tessel::editing

// ---- the recorders ----

t_invocation *jpatchercontroller_makerecreate(t_object *controller, t_atom_long flags, t_atom_long argc,
                                              t_atom *argv, t_invocation **lines) {
    // Set before any check, so that the caller can rely on *lines being null whenever no cords
    // were recorded, including after a failure.
    if (lines) *lines = nullptr;
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher || argc <= 0) return nullptr;
    std::vector<t_atom> boxes = liveBoxes(c, argc, argv);
    if (boxes.empty()) return nullptr;
    if (lines) {
        t_atom_long n = 0;
        t_atom *touching = nullptr;
        // The cords touching the boxes are recorded as well, because they go away with the boxes
        // and would otherwise not return with them. Passing null for lines skips this.
        if (jpatcher_linestouching(c->patcher, t_atom_long(boxes.size()), boxes.data(), &n, &touching) ==
                KERNEL_ERR_NONE &&
            n > 0 && touching)
            *lines = newlinesOf(c, std::vector<t_atom>(touching, touching + n));
        sysmem_freeptr(touching);
    }
    // The marks are shared state of the patcher. Pushing saves whatever an outer operation has
    // marked, and the pop after the loop restores it, so no return may be added between the two.
    jpatcher_box_pushtemp(c->patcher);
    jpatcher_box_cleartemp(c->patcher);
    jpatcher_box_marktemp(c->patcher, t_atom_long(boxes.size()), boxes.data());
    std::vector<t_atom> atoms;
    atoms.reserve(boxes.size() + 1);
    t_atom a;
    // The flags go first, where jpatchercontroller_newobjects expects them when the record is
    // replayed; the box dictionaries follow from atom 1 on.
    atom_setlong(&a, flags);
    atoms.push_back(a);
    // Front-most first: each box's "orderbefore" names a box that is back
    // already when the record is replayed.
    for (t_object *box = jpatcher_get_lastobject(c->patcher); box; box = jbox_get_prevobject(box)) {
        // Walking the patcher's whole list and testing marks, instead of walking argv, yields the
        // boxes in stacking order whatever order the caller gave, and yields a box named twice
        // only once.
        if (!jpatcher_box_testtemp(c->patcher, box)) continue;
        t_dictionary *d = dictionary_new();
        if (!d) continue;
        object_method(box, gensym("appendtodictionary"), d);
        // With A, B, C stacked from back to front and A and B recorded, the record holds B before
        // C, then A before B. On replay C is still there, B goes behind it, and A then finds B.
        // Had C been recorded too, it would come first, marked "orderfront" because nothing is in
        // front of it.
        if (t_object *front = jbox_get_nextobject(box)) dictionary_appendsym(d, gensym("orderbefore"), jbox_get_id(front));
        else dictionary_appendlong(d, gensym("orderfront"), 1);
        t_dictionary *wrapper = dictionary_new();
        if (!wrapper) {
            // Until it is appended to the wrapper the box dictionary belongs to this loop and has
            // to be freed here. Afterwards the wrapper owns it.
            object_free(d);
            continue;
        }
        dictionary_appenddictionary(wrapper, gensym("box"), reinterpret_cast<t_object *>(d));
        atom_setobj(&a, wrapper);
        atoms.push_back(a);
    }
    jpatcher_box_poptemp(c->patcher);
    return invocation_cast(invocation_new(&c->ob, gensym("newobjects"), t_atom_long(atoms.size()), atoms.data()));
}

// Adds the re-creation of the boxes and their touching cords to one of the command's two lists. It
// fails, adding nothing, when none of the atoms is a live box, and it must run while the boxes
// still exist.
t_max_err jpatchercontroller_recordrecreate(t_object *controller, t_undoable_command *command, t_linklist *list,
                                            t_atom_long flags, t_atom_long argc, t_atom *argv) {
    if (!command || !list) return KERNEL_ERR_GENERIC;
    t_invocation *lines = nullptr;
    t_invocation *boxes = jpatchercontroller_makerecreate(controller, flags, argc, argv, &lines);
    if (!boxes) return KERNEL_ERR_GENERIC;
    // Replayed, the boxes come back before the cords that touch them.
    if (list == command->dolist) {
        addRecord(command, list, boxes);
        addRecord(command, list, lines);
    } else {
        // Records of an undo list are replayed in the reverse of the order they were added, so the
        // cords are added first here to come back last.
        addRecord(command, list, lines);
        addRecord(command, list, boxes);
    }
    return KERNEL_ERR_NONE;
}

// Used during a replay, just before the boxes are removed again, to bring the record that
// re-creates them up to date. Cords are not gathered here, hence the null passed for them.
void jpatchercontroller_refreshrecreate(t_object *controller, t_undoable_command *command, t_linklist *list,
                                        t_atom_long argc, t_atom *argv) {
    if (!command || !list) return;
    t_invocation *fresh = jpatchercontroller_makerecreate(controller, kRecreateFlags, argc, argv, nullptr);
    if (!fresh) return;
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i) {
        t_invocation *old = invocation_cast(linklist_getindex(list, i));
        if (!old || !sameBoxes(old, fresh)) continue;
        // The do list keeps the boxes as they were last seen, in the old
        // record's place.
        if (list == command->dolist) invocation_swapcontents(old, fresh);
        object_free(fresh);
        return;
    }
    // Reached when no record in the list makes these boxes. Without this one the removal about to
    // happen could not be reversed from that list.
    addRecord(command, list, fresh);
}

t_invocation *jpatchercontroller_makeremove(t_object *controller, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    return c ? referencing(c, "removeobjects", argc, argv, false) : nullptr;
}

t_invocation *jpatchercontroller_makeremovelines(t_object *controller, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    return c ? referencing(c, "removelines", argc, argv, true) : nullptr;
}

// Needs an open transaction and fails without one. Finding no live cord among the atoms is not an
// error; simply nothing is added.
t_max_err jpatchercontroller_recordnewlines(t_object *controller, t_linklist *list, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    t_undoable_command *command = jpatchercontroller_opencommand(c);
    if (!c || !list || !argv || argc <= 0 || !command) return KERNEL_ERR_GENERIC;
    addRecord(command, list, newlinesOf(c, liveBoxes(c, argc, argv, true)));
    return KERNEL_ERR_NONE;
}

namespace {

void freeSelection(int32_t &count, t_atom *&atoms) {
    sysmem_freeptr(atoms);
    atoms = nullptr;
    count = 0;
}

// Replaces a saved selection. The attribute getter allocates the array, and on success that array
// is kept as it is, so the controller owns it until freeSelection. An empty or failed answer
// leaves a count of 0 and a null pointer.
void copySelection(t_object *view, const char *attr, int32_t &count, t_atom *&atoms) {
    freeSelection(count, atoms);
    t_atom_long n = 0;
    t_atom *av = nullptr;
    if (view && object_attr_getvalueof(view, gensym(attr), &n, &av) == KERNEL_ERR_NONE && n > 0 && av) {
        atoms = av;
        count = int32_t(n);
        return;
    }
    sysmem_freeptr(av);
}

t_object *viewOf(t_jpatchercontroller *c) {
    return c->view && tessel::object::isLiveObject(c->view) ? c->view : nullptr;
}

// Moves the new boxes by the offset ("moveboxes", which records nothing:
// the re-creation recorded after the moves holds where they end), and
// their span with them.
void moveNewBoxes(t_jpatchercontroller *c, t_symbol *attr, double dx, double dy, t_atom_long n, t_atom *boxes,
                  t_rect &span) {
    // The message is the attribute name, dx, dy, then the boxes: two boxes make five atoms. The
    // attribute decides which rectangle moves, the patching or the presentation one.
    std::vector<t_atom> move(size_t(n) + 3);
    atom_setsym(&move[0], attr);
    atom_setfloat(&move[1], dx);
    atom_setfloat(&move[2], dy);
    std::memcpy(move.data() + 3, boxes, sizeof(t_atom) * size_t(n));
    tellPatcher(c, "moveboxes", t_atom_long(move.size()), move.data(), nullptr);
    // Keeping the span in step lets a second move, or the scroll, compute from where the boxes are
    // now without measuring them again.
    span.x += dx;
    span.y += dy;
}

} // namespace

// Must run before new boxes are made, because finishing them can replace the view's selection with
// the new boxes. Without a live view the saved selection becomes empty.
void jpatchercontroller_saveselection(t_object *controller) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c) return;
    copySelection(viewOf(c), "selectedboxes", c->savedboxcount, c->savedboxes);
    copySelection(viewOf(c), "selectedlines", c->savedlinecount, c->savedlines);
}

void jpatchercontroller_forgetselection(t_object *controller) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c) return;
    freeSelection(c->savedboxcount, c->savedboxes);
    freeSelection(c->savedlinecount, c->savedlines);
}

// ---- making boxes ----

t_max_err jpatchercontroller_finishnewboxes(t_object *controller, t_object *view, t_atom_long flags) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c) return KERNEL_ERR_GENERIC;
    // Null when the caller asked for no record or when no transaction is open; the boxes are then
    // placed and selected as usual but nothing is recorded.
    t_undoable_command *command = (flags & NEWOBJECTS_NORECORD) ? nullptr : jpatchercontroller_opencommand(c);
    // Not recording is taken to mean that an undo or redo is running. Steps whose effect is
    // already held in the recorded dictionaries are then skipped, and the view scrolls to show
    // what came back even without the scroll flag.
    const bool replaying = !jpatchercontroller_recording(c);
    const bool scroll = (flags & NEWOBJECTS_SCROLL) || replaying;
    if (view && !tessel::object::isLiveObject(view)) view = nullptr;
    t_atom_long n = 0;
    t_atom *boxes = nullptr;
    if (jpatcher_newboxes_get(c->patcher, &n, &boxes) == KERNEL_ERR_NONE && n > 0 && boxes) {
        t_symbol *cls = n == 1 ? object_classname(objectOf(boxes)) : nullptr;
        const bool typing = c->editnewbox && n == 1 &&
                            (cls == gensym("newobj") || cls == gensym("message") || cls == gensym("comment"));
        if (view) {
            // A box made while the view shows the presentation is added to it, or the user would
            // not see it. A replayed box brings this attribute back in its dictionary.
            if (!replaying && viewFlag(view, "presentation")) {
                t_atom on;
                atom_setlong(&on, 1);
                jpatchercontroller_setattrforobjects(controller, n, boxes, gensym("presentation"), -1, 1, &on);
            }
            // The selection is left alone while the undo manager is restoring, in a locked view,
            // and when the box is about to be opened for typing.
            if ((flags & NEWOBJECTS_SELECT) && !(c->undomanager && c->undomanager->restoring) &&
                !viewFlag(view, "locked") && !typing)
                object_attr_setvalueof(view, gensym("selectedboxes"), n, boxes);
        }
        // The record keeps this flag, so the replaying test matters: without it a redo would lift
        // the boxes to the front, over the place that "orderbefore" gave them.
        if (!replaying && (flags & NEWOBJECTS_BRINGTOFRONT)) tellPatcher(c, "bringtofront", n, boxes, nullptr);
        if (flags & NEWOBJECTS_FITWIDTH)
            for (t_atom_long i = 0; i < n; ++i) {
                t_object *box = objectOf(boxes + i);
                // Done before the span is measured, since a changed width changes the span used
                // for moving and scrolling below.
                object_method(box, gensym("bfixwidth"), gensym("patching_rect"));
                if (jbox_get_presentation(box)) object_method(box, gensym("bfixwidth"), gensym("presentation_rect"));
            }
        if (view && (scroll || (flags & (NEWOBJECTS_KEEPVISIBLE | NEWOBJECTS_ATPASTEPOINT)))) {
            t_rect span{};
            if (jpatcher_boxspan(c->patcher, view, n, boxes, &span) == KERNEL_ERR_NONE) {
                t_symbol *attr = viewFlag(view, "presentation") ? gensym("presentation_rect")
                                                                     : gensym("patching_rect");
                if (flags & NEWOBJECTS_KEEPVISIBLE) {
                    double visible[4] = {0, 0, 0, 0};
                    object_method(view, gensym("getvisiblecanvasrect"), visible);
                    if (c->pasteoffset[0] > visible[0] + visible[2] - 50 ||
                        c->pasteoffset[1] > visible[1] + visible[3] - 50)
                        c->pasteoffset[0] = c->pasteoffset[1] = 15;
                    const bool overlaps = span.x < visible[0] + visible[2] && visible[0] < span.x + span.width &&
                                          span.y < visible[1] + visible[3] && visible[1] < span.y + span.height;
                    // Boxes already partly in sight stay where they are. Otherwise their span
                    // lands at the paste offset from the visible corner: with the visible area
                    // starting at x 100, a span at x 900 and an offset of 15, dx is 100 - 900 + 15
                    // = -785, which puts it at 115. An empty visible area also leads to a move,
                    // because the overlap test means nothing there.
                    if (!(overlaps && visible[2] > 0 && visible[3] > 0))
                        moveNewBoxes(c, attr, visible[0] - span.x + c->pasteoffset[0],
                                     visible[1] - span.y + c->pasteoffset[1], n, boxes, span);
                }
                if (flags & NEWOBJECTS_ATPASTEPOINT) {
                    const double *point = reinterpret_cast<t_jpatcher *>(c->patcher)->pastepoint;
                    // Puts the top left corner of the span on the paste point. It comes after the
                    // visibility move and works from the updated span, so the paste point wins
                    // when both flags are set.
                    moveNewBoxes(c, attr, point[0] - span.x, point[1] - span.y, n, boxes, span);
                }
                if (scroll) {
                    t_atom rect[5];
                    atom_setfloat(rect, span.x);
                    atom_setfloat(rect + 1, span.y);
                    atom_setfloat(rect + 2, span.width);
                    atom_setfloat(rect + 3, span.height);
                    atom_setlong(rect + 4, 1);
                    t_atom rv;
                    object_method_typed(view, gensym("scrollviewtoshow"), 5, rect, &rv);
                }
            }
        }
        // Pushing aside and connecting come before the recording, so that the recorded
        // dictionaries and touching cords show the finished state.
        if (flags & NEWOBJECTS_PUSHASIDE) jpatchercontroller_pushaside(controller, n, boxes, view);
        if (flags & NEWOBJECTS_AUTOCONNECT) jpatchercontroller_autoconnect(controller);
        if (command) {
            addRecord(command, command->undolist, jpatchercontroller_makeremove(controller, n, boxes));
            // The paste point flag is dropped because the dictionaries already hold the final
            // positions; kept, a redo would move the boxes to wherever the paste point is by then.
            jpatchercontroller_recordrecreate(controller, command, command->dolist, flags & ~NEWOBJECTS_ATPASTEPOINT,
                                              n, boxes);
        }
        // Left until the records are made, so they hold the box as it was before any typing.
        if (typing && view) object_method(view, gensym("begineditbox"), objectOf(boxes));
    }
    sysmem_freeptr(boxes);
    // The request to edit the new box is good for one creation only, and is cleared even when no
    // box was made.
    c->editnewbox = 0;
    return KERNEL_ERR_GENERIC;
}

// Takes the flags in atom 0 and one box dictionary per further atom. The order matters: save the
// selection, open the transaction, start collecting new boxes, make them, and finish them while
// both the collection and the transaction are still open.
t_max_err jpatchercontroller_newobjects(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 1 || !argv) return KERNEL_ERR_GENERIC;
    const t_atom_long flags = atom_getlong(argv);
    // Autoconnect runs after the new boxes may have been selected, so the earlier selection is put
    // aside now, while the view still has it.
    if (flags & NEWOBJECTS_AUTOCONNECT) jpatchercontroller_saveselection(controller);
    Step step;
    if (jpatchercontroller_recording(c)) step.begin(c, argc - 1 > 1 ? "insertobjects" : "insertobject");
    jpatcher_newboxes_begin(c->patcher);
    for (t_atom_long i = 1; i < argc; ++i) {
        t_atom rv;
        atom_setobj(&rv, nullptr);
        // The answer is not used: the patcher collects the boxes it makes, and finishnewboxes
        // reads that collection. A box that fails to be made does not stop the rest.
        tellPatcher(c, "newobject", 1, argv + i, &rv);
    }
    jpatchercontroller_finishnewboxes(controller, viewOf(c), flags);
    jpatchercontroller_forgetselection(controller);
    // With keepnewboxes set, the caller, such as createobject, still has to read the collection
    // and ends it itself.
    if (!c->keepnewboxes) jpatcher_newboxes_end(c->patcher);
    return step.end();
}

t_max_err jpatchercontroller_newobject(t_object *controller, t_atom_long flags, t_atom *dictionary) {
    if (!dictionary) return KERNEL_ERR_GENERIC;
    t_atom args[2];
    atom_setlong(args, flags);
    args[1] = *dictionary;
    return jpatchercontroller_newobjects(controller, gensym("newobjects"), 2, args);
}

// Makes one box from a bare box dictionary and returns it, or null when none was made. The caller
// keeps its dictionary: a clone goes into the wrapper, and freeing the wrapper at the end frees
// the clone with it.
t_object *jpatchercontroller_createobject(t_object *controller, t_dictionary *box, t_atom_long flags) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !box) return nullptr;
    t_dictionary *outer = dictionary_new();
    auto *copy = reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(box)));
    if (!outer || !copy) {
        if (outer) object_free(outer);
        if (copy) object_free(copy);
        return nullptr;
    }
    dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(copy));
    // The old value is restored afterwards, and the collection is ended only if nobody further out
    // had asked to keep it, so nested calls do not end an outer caller's collection.
    const int32_t keeping = c->keepnewboxes;
    c->keepnewboxes = 1;
    t_atom a;
    atom_setobj(&a, outer);
    jpatchercontroller_newobject(controller, flags, &a);
    t_atom_long n = 0;
    t_atom *made = nullptr;
    t_object *first = nullptr;
    if (jpatcher_newboxes_get(c->patcher, &n, &made) == KERNEL_ERR_NONE && n > 0 && made) first = objectOf(made);
    sysmem_freeptr(made);
    c->keepnewboxes = keeping;
    if (!keeping) jpatcher_newboxes_end(c->patcher);
    object_free(outer);
    return first;
}

// ---- removing boxes ----

t_max_err jpatchercontroller_removeobjects(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 1 || !argv) return KERNEL_ERR_GENERIC;
    bool refresh = true;
    // An optional leading number says whether a replay refreshes the opposite record. The atoms
    // (0, ref) turn this off and leave one box to remove; (ref) alone refreshes. While recording,
    // the number has no effect.
    if (argv[0].a_type == ATOMTYPE_LONG) {
        refresh = argv[0].a_w.w_long != 0;
        ++argv;
        --argc;
    }
    if (argc < 1) return KERNEL_ERR_GENERIC;
    const std::string name = transactionText(argc > 1 ? "removeobjects" : "removeobject");
    // A refusal because boxes are in use is reported as success with nothing removed and nothing
    // recorded.
    if (jpatchercontroller_objectsinuse(controller, argc, argv, name.c_str()) != KERNEL_ERR_NONE) return KERNEL_ERR_NONE;
    Step step;
    t_undomanager *um = c->undomanager;
    if (jpatchercontroller_recording(c)) {
        step.beginNamed(c, name.c_str());
        t_undoable_command *command = jpatchercontroller_opencommand(c);
        if (command) {
            // Both records are made before the removal, because afterwards the boxes can be
            // neither referenced nor written to dictionaries.
            addRecord(command, command->dolist, jpatchercontroller_makeremove(controller, argc, argv));
            if (jpatchercontroller_recordrecreate(controller, command, command->undolist, kRecreateFlags, argc, argv) !=
                KERNEL_ERR_NONE)
                return KERNEL_ERR_GENERIC;
        }
    } else if (um && um->current && refresh) {
        // Replayed: the record that brings the boxes back again is made
        // anew from the boxes as they are now.
        t_undoable_command *current = um->current;
        // The opposite list gets the fresh record: undoing an insertion removes the boxes, and it
        // is the do list that must make them again on redo; redoing a removal relies on the undo
        // list in the same way.
        jpatchercontroller_refreshrecreate(controller, current, um->undoing ? current->dolist : current->undolist,
                                           argc, argv);
    }
    const t_max_err result = tellPatcher(c, "remove", argc, argv, nullptr);
    // Ended only after the patcher has removed the boxes, so that edits recorded as a consequence
    // fall into the same undo step.
    step.end();
    return result;
}

t_max_err jpatchercontroller_removeobjects(t_object *controller, t_atom_long argc, t_atom *argv) {
    return jpatchercontroller_removeobjects(controller, gensym("removeobjects"), argc, argv);
}

// ---- cords ----

t_max_err jpatchercontroller_newlines(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 1 || !argv) return KERNEL_ERR_GENERIC;
    const bool recording = jpatchercontroller_recording(c);
    Step step;
    if (recording) step.begin(c, argc > 1 ? "insertlines" : "insertline");
    t_max_err last = KERNEL_ERR_GENERIC;
    std::vector<t_atom> made;
    for (t_atom_long i = 0; i < argc; ++i) {
        t_atom rv;
        atom_setobj(&rv, nullptr);
        last = tellPatcher(c, "newpatchline", 1, argv + i, &rv);
        // A cord that could not be made is left out of the selection and the records, and the
        // remaining ones are still tried.
        if (last != KERNEL_ERR_NONE || rv.a_type != ATOMTYPE_OBJ || !rv.a_w.w_obj) continue;
        auto *cord = static_cast<t_object *>(rv.a_w.w_obj);
        made.push_back(rv);
        notifySourceOutlet(jpatchline_get_box1(cord), jpatchline_get_outletnum(cord));
    }
    t_object *view = viewOf(c);
    if (view && !made.empty() && !(c->undomanager && c->undomanager->restoring))
        object_attr_setvalueof(view, gensym("selectedlines"), t_atom_long(made.size()), made.data());
    // Recorded after the cords exist, since references and dictionaries are both taken from live
    // cords. If none was made, the transaction ends without records from here.
    if (t_undoable_command *command = recording ? jpatchercontroller_opencommand(c) : nullptr; command && !made.empty()) {
        addRecord(command, command->undolist,
                  jpatchercontroller_makeremovelines(controller, t_atom_long(made.size()), made.data()));
        addRecord(command, command->dolist, newlinesOf(c, made));
    }
    step.end();
    return last;
}

t_max_err jpatchercontroller_removelines(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 1 || !argv) return KERNEL_ERR_GENERIC;
    // Resolved once, before anything is freed, and used both for the record and for the loop.
    // Atoms that are boxes or dead cords drop out here.
    std::vector<t_atom> cords = liveBoxes(c, argc, argv, true);
    Step step;
    if (jpatchercontroller_recording(c)) {
        step.begin(c, argc < 2 ? "removeline" : "removelines");
        if (t_undoable_command *command = jpatchercontroller_opencommand(c)) {
            addRecord(command, command->dolist, jpatchercontroller_makeremovelines(controller, argc, argv));
            addRecord(command, command->undolist, newlinesOf(c, cords));
        }
    }
    for (const t_atom &a : cords) {
        auto *cord = objectOf(&a);
        // Checked again because a cord may be gone by the time its turn comes, for instance when
        // the atoms name it twice.
        if (!tessel::object::isLiveObject(cord)) continue;
        // Outlet and source are read while the cord exists. The notification waits until it is
        // freed, so the source object looks at its connections without it.
        const t_atom_long outletnum = jpatchline_get_outletnum(cord);
        t_object *source = jpatchline_get_box1(cord);
        object_free(cord);
        notifySourceOutlet(source, outletnum);
    }
    return step.end();
}

t_max_err jpatchercontroller_removelines(t_object *controller, t_atom_long argc, t_atom *argv) {
    return jpatchercontroller_removelines(controller, gensym("removelines"), argc, argv);
}

// Finishes a cord that has only its source so far. Expects the cord, the destination and the inlet
// number as atoms of exactly these types, and fails otherwise.
t_max_err jpatchercontroller_completeconnection(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 3 || !argv || argv[0].a_type != ATOMTYPE_OBJ || argv[1].a_type != ATOMTYPE_OBJ ||
        argv[2].a_type != ATOMTYPE_LONG)
        return KERNEL_ERR_GENERIC;
    auto *cord = static_cast<t_object *>(argv[0].a_w.w_obj);
    auto *destination = static_cast<t_object *>(argv[1].a_w.w_obj);
    if (!cord || !tessel::object::isLiveObject(cord)) return KERNEL_ERR_GENERIC;
    const bool recording = jpatchercontroller_recording(c);
    Step step;
    if (recording) step.begin(c, "connect");
    // Untyped methods return a pointer, so the error code travels in it and is converted back
    // through an integer of pointer size.
    const auto answer = t_max_err(reinterpret_cast<intptr_t>(
        object_method(cord, gensym("completeconnection"), destination, reinterpret_cast<void *>(argv[2].a_w.w_long))));
    if (answer == KERNEL_ERR_NONE) {
        t_undoable_command *command = recording ? jpatchercontroller_opencommand(c) : nullptr;
        if (command) {
            t_atom a;
            atom_setobj(&a, cord);
            // Recorded only after success, when the dictionary can hold both ends. Undo removes
            // the cord entirely; it does not go back to the half-drawn state.
            addRecord(command, command->dolist, newlinesOf(c, {a}));
            addRecord(command, command->undolist, jpatchercontroller_makeremovelines(controller, 1, &a));
        }
        notifySourceOutlet(jpatchline_get_box1(cord), jpatchline_get_outletnum(cord));
    }
    step.end();
    return answer;
}

t_max_err jpatchercontroller_completeconnection(t_object *controller, t_object *cord, t_object *destination,
                                                t_atom_long inlet) {
    t_atom av[3];
    atom_setobj(av, cord);
    atom_setobj(av + 1, destination);
    atom_setlong(av + 2, inlet);
    return jpatchercontroller_completeconnection(controller, gensym("completeconnection"), 3, av);
}

// Connecting what is already connected, or with an end missing, is accepted as success and records
// nothing, so callers can repeat a connection without making duplicates or empty undo steps.
t_max_err jpatchercontroller_connectobjects(t_object *controller, t_object *source, t_atom_long outlet,
                                            t_object *destination, t_atom_long inlet, t_symbol *key) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher || !source || !destination) return KERNEL_ERR_NONE;
    if (jpatcher_findline(c->patcher, source, outlet, destination, inlet)) return KERNEL_ERR_NONE;
    jpatcher_makeline(c->patcher, source, outlet, destination, inlet);
    // Looked up again because the patcher may have refused the connection; only a cord that is
    // really there is recorded.
    t_object *cord = jpatcher_findline(c->patcher, source, outlet, destination, inlet);
    if (!cord || !jpatchercontroller_recording(c)) return KERNEL_ERR_NONE;
    Step step;
    // The key names the undo step. A null or empty one falls back to "insertobject".
    step.begin(c, key && *key->s_name ? key->s_name : "insertobject");
    if (t_undoable_command *command = jpatchercontroller_opencommand(c)) {
        t_atom a;
        atom_setobj(&a, cord);
        addRecord(command, command->dolist, newlinesOf(c, {a}));
        addRecord(command, command->undolist, jpatchercontroller_makeremovelines(controller, 1, &a));
    }
    step.end();
    return KERNEL_ERR_NONE;
}

namespace tessel::editing {

// Returns the cord joining the two places whether it was made now or existed before, so a result
// does not prove that anything was added. Null means there is no such cord.
t_object *connectBoxes(t_object *controller, t_object *source, t_atom_long outlet, t_object *destination,
                       t_atom_long inlet) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher) return nullptr;
    jpatchercontroller_connectobjects(controller, source, outlet, destination, inlet, nullptr);
    return jpatcher_findline(c->patcher, source, outlet, destination, inlet);
}

} // namespace tessel::editing
