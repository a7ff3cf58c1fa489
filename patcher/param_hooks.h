// The patcher class's parameter, snapshot and latency messages, and what
// the patcher's notification handler calls for parameter changes.
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

// Registers "defineattributes", "saveattributes", "backtodefault",
// "gethub" and "transform_tobpatcher" on the patcher class.
void addParamHookMessages(t_class *c);

// For "param_valuechanged" with data 1: the patcher's values no longer
// match its current snapshot, so a valid snapshot ("snapshotvalid" 1)
// becomes invalid.
void snapshotDevalidate(t_jpatcher *p);

// The snapshot list of a top-level patcher, or null; its persistent form
// written into the patcher's dictionary; its end with the patcher.
t_object *snapshotListOf(t_jpatcher *p);
void appendSnapshotList(t_jpatcher *p, t_dictionary *d);
void freeSnapshotList(t_jpatcher *p);
// The load pass's restore of the current snapshot: true when one was
// restored (the restore then told the boxes it is over).
bool restoreCurrentSnapshot(t_jpatcher *p);
// After a save to another file: the snapshots follow the patcher's name.
void saveSnapshotsFor(t_jpatcher *p);

} // namespace tessel::patcher
