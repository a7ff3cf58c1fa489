// Rearranging a patcher's boxes and cords from messages: z-order and
// background membership, moving, sizing and scaling boxes, connecting by box
// index, and keeping the cords of a box in step when it moves or its inlets
// and outlets change.
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

// The cords of a box follow it: numbers recomputed, the destination outlet
// re-sorted, the cord straightened and redrawn. The marked form does this
// for every cord that touches a box carrying the current temporary mark.
void followCordsOfBox(t_jpatcher *p, t_object *box);
void followCordsOfMarkedBoxes(t_jpatcher *p);
// After an inlet or outlet of the box went: its cords follow, the patcher
// hears "inletoutlet" and the box is marked for a plain redraw.
void freedInletOrOutlet(t_jpatcher *p, t_object *box);

// Moves one box among those of its background membership ("bringtofront",
// "bringforward", "sendtoback", "sendbackward").
void restackBox(t_object *box, t_symbol *how);

// The messages, registered with the class.
void *zorderMethod(t_jpatcher *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err moveboxesMethod(t_jpatcher *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err sizeboxesMethod(t_jpatcher *p, t_symbol *s, t_atom_long argc, t_atom *argv);
void *scaleMethod(t_jpatcher *p, double f);
void *scalefontsMethod(t_jpatcher *p, double f);
t_max_err connectMethod(t_jpatcher *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err disconnectMethod(t_jpatcher *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err sendpatchlineMethod(t_jpatcher *p, t_symbol *s, t_atom_long argc, t_atom *argv);

// "hittest" and "boxspan", direct messages of the class.
void addHitTestMessages(t_class *c);
// "contextmenu" and "find".
void addTransactionMessages(t_class *c);
// The inspector's hooks, "extension" and "getboxnames".
void addInspectorHooks(t_class *c);
// "error", "errorwithlink" and "iterate".
void addLookupMessages(t_class *c);
// The window, naming, edit-permission and older-form messages.
void addWindowMessages(t_class *c);
// "noedit" and "allowedit", which are documented messages: added before
// the undocumented range.
void addEditPermissionMessages(t_class *c);
// "assist": a patcher shown in a box answers for the box's inlets and
// outlets through its inlet and outlet boxes.
void addAssistMessage(t_class *c);
// "notify": the patcher's project and its views' drags and moves.
void addNotifyMessage(t_class *c);
// "window", and the replay of what was recorded before the first view.
void addWindowStateMessages(t_class *c);
void replayPendingSelection(t_jpatcher *p);
// Keeps a message aimed at the patcher until it has a view (replayed by
// replayPendingSelection); object atoms pass into the kept message.
void keepForView(t_jpatcher *p, t_symbol *selector, t_atom_long ac, t_atom *av);
// Locks or unlocks editing of the patcher and every patcher below it; the
// application's own controller is the only caller that unlocks.
void setPatcherEditable(t_jpatcher *p, bool editable);

} // namespace tessel::patcher
