// The editing controller of a patcher ("jpatchercontroller" in "nobox", one
// per patcher, made with it): every undoable edit of the patcher is one of
// its messages. It groups what each edit records into the open transaction,
// hands every finished, non-empty transaction to its undo manager, tells the
// views when a transaction begins and ends, marks the patcher dirty, and
// answers undo, redo and the Edit menu's questions. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "editing/undo_manager.h"
#include "tessel/editing/controller.h"
#include "tessel/kernel/types.h"

// The controller record; the obex follows the header.
struct t_jpatchercontroller {
    t_object ob;
    void *obex;
    t_object *patcher;              // not owned
    t_undomanager *undomanager;     // owned
    t_undoable_command *open;       // the open transaction, owned while open
    int32_t depth;                  // its nesting depth; 0 when none is open
    t_undoable_command *savedbox;   // "savebox": re-creates the box being typed in
    t_undoable_command *savedtext;  // "savetext": its text and rectangles
    int32_t savedboxcount;          // the view's selection while new boxes are
    t_atom *savedboxes;             // connected automatically (kernel blocks)
    int32_t savedlinecount;
    t_atom *savedlines;
    t_object *view;                 // the view the current edit is made in, or null
    double pasteoffset[2];
    int32_t disableoffset;
    int32_t editnewbox;             // the next single new box opens for typing
    int32_t keepnewboxes;           // a caller reads the new-box list itself
    t_pathid logfolder;             // the edit log's folder, 0 without a log
    char logfilename[512];
};

// The "jpatchercontroller" class in "nobox" (once).
void jpatchercontroller_initclass(void);
// The controller record of an object of the class, or null.
t_jpatchercontroller *jpatchercontroller_cast(void *x);

// Transactions. The four begin forms open a transaction or nest into the
// open one (a nested name is not used); only the outermost begin tells the
// views "begintransaction". The "_tr" form names it by the key's text in
// the element table "transactions" (the key itself when the table has
// none), "_command" by a command's label, "_menucommand" by a menu's label
// and a command's.
t_max_err jpatchercontroller_begintransaction(t_object *controller, const char *name);
t_max_err jpatchercontroller_begintransaction_tr(t_object *controller, const char *key);
t_max_err jpatchercontroller_begintransaction_command(t_object *controller, t_symbol *command);
t_max_err jpatchercontroller_begintransaction_menucommand(t_object *controller, t_symbol *menu, t_symbol *command);
// Gives the open transaction the key's text; -1 when none is open.
t_max_err jpatchercontroller_renametransaction_tr(t_object *controller, const char *key);
// Closes one level; the end that reaches depth 0 pushes a transaction that
// recorded something, marks the patcher dirty upward and tells the views
// "endtransaction". -1 when none is open.
t_max_err jpatchercontroller_endtransaction(t_object *controller);
// Closes one level; at depth 0 the transaction is discarded, after its undo
// list has been replayed when the flag is nonzero. -1 when none is open.
t_max_err jpatchercontroller_canceltransaction(t_object *controller, t_atom_long restore);

// Undo and redo of one command; both mark the patcher dirty upward.
void jpatchercontroller_undo(t_object *controller);
void jpatchercontroller_redo(t_object *controller);

// Recording: true while edits record themselves (nothing is replayed), and
// the open command to record into (null when none is open).
bool jpatchercontroller_recording(t_jpatchercontroller *c);
t_undoable_command *jpatchercontroller_opencommand(t_jpatchercontroller *c);

// Posts "%s: object in use by debugger" on the first box (or its object)
// that a message being delivered involves, and answers -1; else 0.
t_max_err jpatchercontroller_objectsinuse(t_object *controller, t_atom_long argc, t_atom *argv, const char *name);
// The object's method, or null when it has none of its own.
method object_getmethod_ifany(t_object *x, t_symbol *selector);

// Typing into a box: at the first change the box's state is kept (what
// re-creates it, and its text and rectangles); when editing ends the text
// is entered as one "typing" step.
t_max_err jpatchercontroller_saveboxstate(t_object *controller, t_atom *box);
t_max_err jpatchercontroller_entertextgesture(t_object *controller, t_atom *box, t_atom_long fixwidth);

namespace tessel::editing {

// The text of a transaction's key in the element table "transactions", or
// the key itself when the table has none.
std::string transactionText(const char *key);

// One command of the undo stack: its name and how many do records it holds.
struct UndoStep {
    std::string name;
    int changes;
};
// The undo stack, oldest first.
std::vector<UndoStep> undoSteps(t_object *controller);
// The open transaction's nesting depth (0 when none is open).
int transactionDepth(t_object *controller);

} // namespace tessel::editing
