// The snapshot sidebar: the "snapshotwindow" object makes a small locked
// patcher holding one "snapshotlistview" box, which lists the snapshots of
// the sidebar's target (the single selected box that supports snapshots,
// else, in the patcher-snapshots mode, the patcher) and offers restoring,
// taking, adding, renaming, deleting, exporting and importing them. Every
// edit of the list goes to the target inside the snapshot list's event
// context, so the target's patcher records it as an undoable step in the
// category "snapshotlist". Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::inspector {

// Registers "snapshotwindow" and "snapshotlistview".
void snapshotsidebar_initclasses();

// Sends the message to the target as an edit of the sidebar (kind 2,
// value 772, the target as its data), returning the method's answer.
void snapshotsidebar_sendedit(t_object *target, t_symbol *s, t_atom_long argc, t_atom *argv);
// The same for a message called directly with two arguments ("movesnapshot",
// "setembedsnapshot", "setsnapshotname").
void snapshotsidebar_senddirect(t_object *target, t_symbol *s, void *a, void *b);

// The list box's selected snapshot (-1 for none) and its rows' count
// (snapshots and the "New..." row; 0 without a target).
t_atom_long snapshotlistview_selected(t_object *listbox);
void snapshotlistview_select(t_object *listbox, t_atom_long snapshot);
void snapshotlistview_refresh(t_object *listbox);

} // namespace tessel::inspector
