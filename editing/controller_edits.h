// The editing controller's edit operations and the recorders they share.
// Each edit message records, in the open transaction (or one of its own),
// the invocations that undo and redo it, and is itself the message those
// invocations replay. Boxes and cords are named by box atoms: an id symbol,
// or an object atom holding a reference dictionary (or the box or cord
// itself), resolved anew every time an operation runs. Main thread only.
#pragma once

#include <vector>

#include "editing/patcher_controller.h"
#include "tessel/kernel/types.h"

// The flags word of "newobjects" and of the new-box finisher.
enum : t_atom_long {
    NEWOBJECTS_BRINGTOFRONT = 0x001,
    NEWOBJECTS_SCROLL = 0x002,
    NEWOBJECTS_ATPASTEPOINT = 0x004,
    NEWOBJECTS_FITWIDTH = 0x008,
    NEWOBJECTS_SELECT = 0x010,
    NEWOBJECTS_PUSHASIDE = 0x020,
    NEWOBJECTS_KEEPVISIBLE = 0x040,
    NEWOBJECTS_NORECORD = 0x200,
    NEWOBJECTS_AUTOCONNECT = 0x400,
};

// The handlers of the atom messages take (controller, selector, count,
// atoms); the short forms send them with their own selector.

// ---- boxes and cords ----
t_max_err jpatchercontroller_newobjects(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
// "newobjects" with the flags and one box dictionary atom ({"box": {...}}).
t_max_err jpatchercontroller_newobject(t_object *controller, t_atom_long flags, t_atom *dictionary);
t_max_err jpatchercontroller_removeobjects(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_removeobjects(t_object *controller, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_newlines(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_removelines(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_removelines(t_object *controller, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_completeconnection(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_completeconnection(t_object *controller, t_object *cord, t_object *destination,
                                                t_atom_long inlet);

// The recorders. An invocation "newobjects" that re-creates the boxes with
// their ids, attributes and stacking order (and, when asked, "newlines" for
// every cord touching them), null for no boxes.
t_invocation *jpatchercontroller_makerecreate(t_object *controller, t_atom_long flags, t_atom_long argc,
                                              t_atom *argv, t_invocation **lines);
// Adds both to the list so that the boxes come back before their cords.
t_max_err jpatchercontroller_recordrecreate(t_object *controller, t_undoable_command *command, t_linklist *list,
                                            t_atom_long flags, t_atom_long argc, t_atom *argv);
// The re-creation of the boxes (flags 16) in place of an earlier record of
// the same boxes in the list.
void jpatchercontroller_refreshrecreate(t_object *controller, t_undoable_command *command, t_linklist *list,
                                        t_atom_long argc, t_atom *argv);
// "removeobjects" / "removelines" with a reference per box or cord.
t_invocation *jpatchercontroller_makeremove(t_object *controller, t_atom_long argc, t_atom *argv);
t_invocation *jpatchercontroller_makeremovelines(t_object *controller, t_atom_long argc, t_atom *argv);
// Adds "newlines" with the cords' current dictionaries to the list.
t_max_err jpatchercontroller_recordnewlines(t_object *controller, t_linklist *list, t_atom_long argc, t_atom *argv);
void jpatchercontroller_saveselection(t_object *controller);
void jpatchercontroller_forgetselection(t_object *controller);
// Selects, places and records the boxes of the patcher's new-box list.
t_max_err jpatchercontroller_finishnewboxes(t_object *controller, t_object *view, t_atom_long flags);

// ---- placing new boxes and connecting them ----
// Moves the new boxes right until they overlap no other box (left where
// they are when that is more than 500 units); -1 without a patcher.
t_max_err jpatchercontroller_pushaside(t_object *controller, t_atom_long argc, t_atom *argv, t_object *view);
// Connects the first box of the patcher's new-box list to the selection
// saved before it was made: one box, or one cord the box is put into.
void jpatchercontroller_autoconnect(t_object *controller);
// Moves one box of a connected pair sideways so that the cord between them
// runs straight, as one step of its own (or a part of the open one).
t_max_err jpatchercontroller_lineupconnections(t_object *controller, t_object *a, t_object *b);

// ---- attributes ----
t_max_err jpatchercontroller_setattr(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_setpatcherattr(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_setglobalattr(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_setparameterattr(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
// "hide", "show", "ignoreclick", "respondtoclick", "addtopresentation",
// "removefrompresentation": one step named by the command of the selector.
t_max_err jpatchercontroller_visibility(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
// "setattr" of the attribute to the values on the targets; an inherit mark
// of -1 leaves the style inheritance mark alone.
t_max_err jpatchercontroller_setattrforobjects(t_object *controller, t_atom_long objc, t_atom *objv, t_symbol *attr,
                                               t_atom_long inherit, t_atom_long argc, t_atom *argv);
// Each entry of the dictionary sets "<attr>_<key>" on the targets.
t_max_err jpatchercontroller_setattrfromdictionary(t_object *controller, t_symbol *attr, t_dictionary *d, void *,
                                                   t_atom_long objc, t_atom *objv);
t_max_err jpatchercontroller_setpatcherattrvalue(t_object *controller, t_symbol *attr, t_atom_long argc,
                                                 t_atom *argv);
t_max_err jpatchercontroller_setparameterattr(t_object *controller, t_symbol *name, t_symbol *attr,
                                              t_atom_long argc, t_atom *argv);
// One "setattr" per target holding its current value, into the open
// command's do list (flag nonzero) or undo list; -1 when none is open.
t_max_err jpatchercontroller_recordattrs(t_object *controller, t_atom_long intoDo, t_atom_long objc, t_atom *objv,
                                         t_symbol *attr);
t_max_err jpatchercontroller_recordpatcherattr(t_object *controller, t_atom_long intoDo, t_symbol *attr);

// ---- arranging ----
t_max_err jpatchercontroller_setboxrect(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
// "setboxrect" with 7 atoms: rectangle attribute, flags (1: open a step and
// record the old rectangle; 2: apply through the box, which scales a text
// box's font), box, x, y, width, height.
t_max_err jpatchercontroller_setboxrect(t_object *controller, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_setboxrectfor(t_object *controller, t_atom_long flags, t_atom *box, t_symbol *attr,
                                           const t_rect *r);
t_max_err jpatchercontroller_moveboxes(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_sizeboxes(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_fixwidth(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_alignboxes(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_alignboxes_specific(t_object *controller, t_symbol *s, t_atom_long argc,
                                                 t_atom *argv);
t_max_err jpatchercontroller_distribute(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_distributeboxes(t_object *controller, t_symbol *attr, t_symbol *mode, t_atom *boxes);
// "bringtofront", "sendtoback", "bringforward", "sendbackward", "includebg",
// "excludebg".
t_max_err jpatchercontroller_zorder(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_setzorder(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
// "alignlines" and "route".
t_max_err jpatchercontroller_shapelines(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_removesegment(t_object *controller, t_object *cord, t_atom_long index);
t_max_err jpatchercontroller_movesegment(t_object *controller, t_object *cord, t_atom_long recordBefore,
                                         t_atom_long index, double x, double y);
t_max_err jpatchercontroller_offsetmidpoints(t_object *controller, t_atom_long recordBefore, t_object *cord,
                                             double dx, double dy);
// "setboxrect" records of the boxes' current rectangles in the attribute,
// into the list (null: the open command's undo list).
t_max_err jpatchercontroller_recordboxrects(t_object *controller, t_linklist *list, t_symbol *attr,
                                            t_atom_long argc, t_atom *argv);
// The first atom names the attribute, or a view it is taken from.
t_max_err jpatchercontroller_recordrects(t_object *controller, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_recordbothrects(t_object *controller, t_linklist *list, t_atom *box);
t_max_err jpatchercontroller_recordzorder(t_object *controller, t_linklist *list, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_recordmidpoints(t_object *controller, t_atom_long intoDo, t_atom *cord);

// ---- retyping and replacing ----
t_max_err jpatchercontroller_entertext(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_replace(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
// "replace" with flags 0 for one box.
t_max_err jpatchercontroller_replacebox(t_object *controller, t_dictionary *replacement, t_atom *box);
// Gives the boxes back their defaults as one step: no style of their own,
// styled values from the style, appearance attributes at their defaults.
void *jpatchercontroller_setdefaults(t_object *controller, t_atom_long argc, t_atom *argv);
// Replaces the box by its class's prototype of that name as one step; -1.
t_max_err jpatchercontroller_applyprototype(t_object *controller, t_object *box, t_symbol *name);

// ---- the clipboard (the direct calls are in tessel/editing/controller.h) ----
t_max_err jpatchercontroller_copy(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_cut(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_paste(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_duplicate(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
// "pastefile" name x y: jpatchercontroller_pastefileat as a message.
t_max_err jpatchercontroller_pastefile(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
// "pastedictionary" dictionary x y: jpatchercontroller_pastedictionaryat.
t_max_err jpatchercontroller_pastedictionary(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
// "pastereplace": the clipboard's boxes replace the boxes named.
t_max_err jpatchercontroller_pastereplace(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- snapshots of an owner's list (the first atom names the owner) ----
// "namesnapshot" id old new, "movesnapshot" id position, "deletesnapshot"
// id position, "addsnapshot" container position, "replacesnapshot" id
// container, "autosavesnapshot" flag.
t_max_err jpatchercontroller_namesnapshot(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_movesnapshot(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_deletesnapshot(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_addsnapshot(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_replacesnapshot(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err jpatchercontroller_autosavesnapshot(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);
// The same, called by the snapshot side with the owner itself.
t_max_err jpatchercontroller_namesnapshot(t_object *controller, t_object *owner, t_symbol *id, t_symbol *oldname,
                                          t_symbol *newname);
t_max_err jpatchercontroller_movesnapshot(t_object *controller, t_object *owner, t_symbol *id, t_atom_long position);
t_max_err jpatchercontroller_deletesnapshot(t_object *controller, t_object *owner, t_symbol *id, t_atom_long position);
t_max_err jpatchercontroller_addsnapshot(t_object *controller, t_object *owner, t_dictionary *snapshot,
                                         t_atom_long position);
t_max_err jpatchercontroller_replacesnapshot(t_object *controller, t_object *owner, t_symbol *id,
                                             t_dictionary *snapshot);
t_max_err jpatchercontroller_autosavesnapshot(t_object *controller, t_object *owner, t_atom_long flag);
// The patcher's dependency list asks this; nothing changes.
t_atom_long jpatchercontroller_removedependency(t_object *controller, t_atom_long index);

// ---- dependencies: kept by projects, not by the patcher's history ----
t_max_err jpatchercontroller_dependency(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv);

namespace tessel::editing {

// The object an atom holds, or null.
inline t_object *objectOf(const t_atom *a) {
    return a && a->a_type == ATOMTYPE_OBJ ? static_cast<t_object *>(a->a_w.w_obj) : nullptr;
}
// The live box or cord a box atom names, or null.
t_object *resolveBoxAtom(t_jpatchercontroller *c, const t_atom &a);
// Adds the invocation (null: nothing) to the command's do list (at its end)
// or undo list (at its front); without a command it is freed.
void addRecord(t_undoable_command *command, t_linklist *list, t_invocation *x);
// A reference dictionary atom for the box or cord (owned by the atom's
// holder), or the atom unchanged when it names nothing.
t_atom referenceAtom(t_jpatchercontroller *c, t_object *thing);

// Connects the boxes through the controller (one step, or a part of the
// open one) and answers the cord that joins them now, or null.
t_object *connectBoxes(t_object *controller, t_object *source, t_atom_long outlet, t_object *destination,
                       t_atom_long inlet);

// The copy of the boxes a copy puts on the clipboard: a patcher dictionary
// of their "boxes", the "lines" among them, "appversion" and the patcher's
// "styles"; null without boxes. The caller frees it.
t_dictionary *copyOfBoxes(t_object *controller, t_atom_long argc, t_atom *argv);

} // namespace tessel::editing
