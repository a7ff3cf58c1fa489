// The editing controller of a patcher, first form: every change the canvas
// makes to its patcher (moving and sizing boxes, making and removing boxes
// and cords) goes through it, grouped into named transactions so that one
// gesture is one step. It keeps the list of finished transactions, which
// undo will replay in reverse; for now nothing is undone. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

// The "jpatchercontroller" class in "nobox" (once); made with its patcher.
void patchercontroller_initclass(void);

// Opens one nesting level; the outermost level names the transaction. The
// name is translated through the element table "transactions".
t_max_err jpatchercontroller_begintransaction_tr(t_object *controller, const char *name);
// Closes one level; at zero a transaction that changed anything is recorded
// and its patcher marked changed.
t_max_err jpatchercontroller_endtransaction(t_object *controller);
// Drops one level; at zero the open transaction is discarded unrecorded.
t_max_err jpatchercontroller_canceltransaction(t_object *controller, t_atom_long undo);

// "setboxrect" with 7 atoms: rectangle attribute name, mode (1, or 3 when
// the font size is scaled too: the box applies the rectangle itself, and a
// text box scales its font to the new height), box, x, y, width, height.
t_max_err jpatchercontroller_setboxrect(t_object *controller, t_atom_long argc, t_atom *argv);
// Sets the attribute to the values on each live object named by the object
// atoms, as one change (flags are kept for the undo record).
t_max_err jpatchercontroller_setattrforobjects(t_object *controller, t_atom_long objc, t_atom *objv, t_symbol *attr,
                                               t_atom_long flags, t_atom_long argc, t_atom *argv);
// A cord from the source box's outlet to the destination's inlet, or null.
t_object *jpatchercontroller_connectobjects(t_object *controller, t_object *source, t_atom_long outlet,
                                            t_object *destination, t_atom_long inlet, t_atom_long extra);
// A new box from a dictionary atom ({"box": {...}}); flags are kept for the
// undo record. Null when the patcher made none.
t_object *jpatchercontroller_newobject(t_object *controller, t_atom_long flags, t_atom *dictionary);
// Removes the boxes and cords named by the object atoms (cords first).
t_max_err jpatchercontroller_removeobjects(t_object *controller, t_atom_long argc, t_atom *argv);
// Moves the cord's segment (the points index - 1 and index) by (dx, dy) as a
// change of the open transaction; first is set on a gesture's first step.
// The cord's answer, or -1 for a missing cord.
t_max_err jpatchercontroller_movesegment(t_object *controller, t_object *cord, t_atom_long first, t_atom_long index,
                                         double dx, double dy);
// Removes the cord's midpoint at the index as a step of its own named
// "removesegment"; -1 for a missing cord.
t_max_err jpatchercontroller_removesegment(t_object *controller, t_object *cord, t_atom_long index);
// Moves every midpoint of the cord by (dx, dy) as a change of the open
// transaction (a moved box carries the corners of its cords along).
t_max_err jpatchercontroller_movemidpoints(t_object *controller, t_atom_long first, t_object *cord, double dx,
                                           double dy);
// Sets a patcher attribute as one change ("openrect", "devicewidth").
t_max_err jpatchercontroller_setpatcherattrvalue(t_object *controller, t_symbol *attr, t_atom_long argc,
                                                 t_atom *argv);
// "replace": an optional flags word, a dictionary ({"boxes": [{"box":
// {...}}]}) and the boxes (objects or ids) the box it describes replaces,
// each in its place, under its id and with its cords. -1 without a
// dictionary or boxes, else the patcher's answer.
t_max_err jpatchercontroller_replace(t_object *controller, t_atom_long argc, t_atom *argv);
// "replace" with flags 0 for one box.
t_max_err jpatchercontroller_replacebox(t_object *controller, t_dictionary *replacement, t_atom *box);
// Replaces the box by the prototype of that name of its class (the class of
// the object an object box holds), as one step named after the prototype.
// Answers -1 whether or not a prototype was found.
t_max_err jpatchercontroller_applyprototype(t_object *controller, t_object *box, t_symbol *name);

namespace tessel::editing {

// The text of a transaction's key in the element table "transactions", or
// the key itself when the table has none.
std::string transactionText(const char *key);

// One finished transaction: its name and how many changes it made.
struct Transaction {
    std::string name;
    int changes;
};

// Copies the boxes named by the object atoms (and the cords among them) to
// the shared clipboard.
void copyBoxes(t_object *controller, t_atom_long argc, t_atom *argv);
// Copies the boxes, then removes them, as one step.
void cutBoxes(t_object *controller, t_atom_long argc, t_atom *argv);
// Pastes the clipboard as one step, each paste since the copy a step of
// 10 units further right and down; answers the new boxes.
std::vector<t_object *> pasteClipboard(t_object *controller);
// Pastes the clipboard as one step with the copies' top-left corner at
// the canvas point; answers the new boxes.
std::vector<t_object *> pasteClipboardAt(t_object *controller, double x, double y);
// Copies of the boxes (and the cords among them) moved by the offset, as
// one step; answers the copies.
std::vector<t_object *> duplicateBoxes(t_object *controller, t_atom_long argc, t_atom *argv, double dx, double dy);

// The finished transactions of the controller, oldest first.
const std::vector<Transaction> &transactionHistory(t_object *controller);
// The open transaction's nesting depth (0 when none is open).
int transactionDepth(t_object *controller);
// Names the open transaction anew by its key (translated as at its
// beginning); a gesture that ends otherwise than it began says so.
void renameTransaction(t_object *controller, const char *key);

} // namespace tessel::editing
