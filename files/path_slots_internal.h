// Inside view of the path slots: the handlers of the path messages of
// `tessel`, and the hook through which the File Preferences window hears of
// changed slots.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

// "setsearchpath" and "setsearchpath_nonrecursive": [slot] [path] [name].
// Any other arguments are refused with an error and change nothing.
void setsearchpathMessage(t_atom_long argc, t_atom *argv, bool recursive);
// "sethelppath" [path].
void sethelppathMessage(t_atom_long argc, t_atom *argv);
// "sendapppath" receiver.
void sendapppathMessage(t_symbol *receiver);
// "pathtest" name.
void pathtestMessage(t_symbol *name);

// Called after a global slot changed through the slot operations (the
// window's refresh); null for none.
void setPathSlotsChangedHook(void (*hook)());

// Empties the table and the help path string (start-up of a fresh run, and
// tests).
void resetPathSlots();
// The number of slots the table holds (0 before first use).
t_atom_long pathSlotCount();

} // namespace tessel::files
