/* Snapshot lists and snapshot files: the named snapshots of one object's
 * state, kept by the object (its "owner") and saved with it, each held
 * embedded or as a reference to a ".tesselsnap" file; readers and writers
 * of the snapshot file form. The owner answers "cansnapshot",
 * "snapshotname", "createsnapshotpayload", "applysnapshotpayload" and
 * "getsearchdata". Main thread only. */
#ifndef TESSEL_EDITING_SNAPSHOTS_H
#define TESSEL_EDITING_SNAPSHOTS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _snapshotreader t_snapshotreader;
typedef struct _snapshotwriter t_snapshotwriter;

/* ---- snapshot lists ---- */

/* Makes the owner's list (kept under "snapshotlist" in the owner's
 * extension; the owner frees it), gives the owner its snapshot attributes
 * and messages, and reads the owner's dictionary when one is given. The
 * name and class-name arguments are not used. */
TESSEL_API t_object *snapshotlist_setup(t_object *owner, t_symbol *name, t_symbol *classname, t_atom_long count,
                                        t_symbol **types, t_dictionary *d, t_atom_long default_autosave);
TESSEL_API t_object *snapshotlist_new(t_object *owner, t_symbol *name, t_symbol *origin, t_atom_long count,
                                      t_symbol **types);
/* Writes "autosave" and, with entries, the list form under "snapshot". */
TESSEL_API void snapshotlist_appendtodictionary(t_object *list, t_dictionary *d);
/* True when there is a current snapshot to restore at load. */
TESSEL_API t_atom_long snapshotlist_will_restore(t_object *list);
/* Restores the current snapshot when there is one (true), and lets the
 * next look at the list check its file snapshots again. */
TESSEL_API t_atom_long snapshotlist_initial_restore(t_object *list);
/* The owner's state no longer equals the current snapshot. */
TESSEL_API void snapshotlist_devalidate_snapshot(t_object *list);
/* A single-form dictionary of the owner's live state (the caller frees
 * it); -1 when the owner can take no snapshot now. */
TESSEL_API t_max_err snapshotlist_momentary_snapshot(t_object *list, t_dictionary **out);
/* The owner's value for preset storage: one object atom with a momentary
 * snapshot (allocated when *ac or *av is 0). */
TESSEL_API t_max_err snapshotlist_getvalueof(t_object *list, t_atom_long *ac, t_atom **av);
/* Applies a stored value (a dictionary in the first atom). */
TESSEL_API t_max_err snapshotlist_setvalueof(t_object *list, t_atom_long ac, t_atom *av);
/* Checks the file snapshots again now, then tells the owner's clients. */
TESSEL_API void snapshotlist_forceupdatefilesnapshots(t_object *list);
/* Reports each locatable snapshot file to a file-usage collector. */
TESSEL_API void snapshotlist_fileusage(t_object *list, void *collector);

/* ---- snapshot readers and writers ---- */

TESSEL_API t_snapshotreader *snapshotreader_from_dictionary(t_dictionary *d);
/* Finds the snapshot file by name (retried with ".tesselsnap" when the
 * name has no dot); an empty name asks with the open dialog. */
TESSEL_API t_snapshotreader *snapshotreader_from_userpath(t_symbol *name);
TESSEL_API t_atom_long snapshotreader_haspayload(t_snapshotreader *x);
TESSEL_API t_atom_long snapshotreader_haslist(t_snapshotreader *x);
TESSEL_API t_symbol *snapshotreader_getname(t_snapshotreader *x);
TESSEL_API t_symbol *snapshotreader_getorigin(t_snapshotreader *x);
/* Copies the caller owns; from the referenced file when not embedded. */
TESSEL_API t_max_err snapshotreader_getpayload(t_snapshotreader *x, t_dictionary **out);
TESSEL_API t_max_err snapshotreader_getlist(t_snapshotreader *x, t_dictionary **out);
TESSEL_API t_atom_long snapshotreader_fitstype(t_snapshotreader *x, t_atom_long count, t_symbol **types,
                                               t_atom_long allow_list);
/* The writer keeps a copy (an empty dictionary for null). */
TESSEL_API t_max_err snapshotwriter_addpayload(t_snapshotwriter *x, t_dictionary *d);
TESSEL_API t_max_err snapshotwriter_addlist(t_snapshotwriter *x, t_dictionary *d);

TESSEL_END_DECLS

#endif
