// Drops onto a patcher: the drag messages a patcher answers (which actions
// it offers for a drag, and the drop itself) and the handlers of those
// actions, mostly boxes made from the dropped name. Dropped names become
// attribute values and box texts through the dictionary calls, never through
// a formatted creation text, so no name can add attributes of its own.
//
// Messages (direct calls; the drag is a DragRecord *):
//   "acceptsdrag" (drag, view or null), "acceptsdrag_locked" and
//   "acceptsdrag_unlocked" (drag, view): 1 when actions were offered;
//   "couldacceptdrag" (drag): whether a locked patcher would take it;
//   "dragenter", "dragexit" (drag, view); "dragmove" (drag, view, three
//   ignored, t_atom_long *handled); "dragdrop" (drag, view, data, double x,
//   double y), called through object_method_direct_getmethod for the
//   doubles; "dragfail"; "insertdrag" (drag, view); "isindrop" (void **out).
// Each action handler takes (drag, item index, view, data word).
#pragma once

#include <string>

#include "patcher/drag_record.h"
#include "patcher/patcher_record.h"

namespace tessel::patcher {

// Registers the drag messages, then the action handlers.
void addDragMessages(t_class *c);
void addDropHandlers(t_class *c);

// "@sources " and every item's name, one blank after each; names holding a
// blank are quoted, names with folder separators put in this system's form.
std::string dropSourceList(const DragRecord *d);

} // namespace tessel::patcher
