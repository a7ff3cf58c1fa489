// The snapshot list of a snapshot owner (a top-level patcher) in its first
// form: it keeps the persistent form it was read with ("autosave" and the
// "snapshot" entry) and writes it back unchanged, so a saved patcher keeps
// its snapshots; taking and restoring snapshots come with the full list.
#pragma once

#include "tessel/kernel/types.h"

// Makes the list for the owner from the owner's dictionary (or null) and
// keeps it under "snapshotlist" in the owner's extension table (a
// reference: the owner frees the list).
t_object *snapshotlist_setup(t_object *owner, t_symbol *name, t_symbol *classname, t_atom_long count,
                             t_symbol **types, t_dictionary *d, t_atom_long default_autosave);
// Writes the persistent form into the owner's dictionary; a null list does
// nothing.
void snapshotlist_appendtodictionary(t_object *list, t_dictionary *d);
// The owner's state no longer equals the current snapshot.
void snapshotlist_devalidate_snapshot(t_object *list);
