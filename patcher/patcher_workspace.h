// Inside view of the patcher's workspace part: its messages, and the
// restore of a new box's subpatchers while a workspace restore runs.
#pragma once

#include <cstdint>

#include "patcher/patcher_record.h"
#include "tessel/kernel/types.h"

namespace tessel::patcher {

// Registers "gettesselworkspacedata" and "notifytesselworkspacechange".
void addWorkspaceMessages(t_class *c);

// A patcher made with "tesselworkspace_restore_key" among its inherited
// values takes the workspace entry of that key, which then goes.
void restoreFromWorkspaceKey(t_jpatcher *x);

// The undo serial the patcher's last save saw, which its "dirty" compares
// the newest step of its history with.
int64_t savedUndoPosition(t_object *patcher);

// While the workspace restores, gives each subpatcher of the new box (of
// its inner object when it has one) its part of the dictionary restored.
void restoreBoxSubpatchers(t_object *box);

} // namespace tessel::patcher
