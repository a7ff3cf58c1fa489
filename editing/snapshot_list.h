// The snapshot list of one owner: its entries (containers {"ID",
// "snapshot"} holding the single file form), the current index, the file
// ids seen, the payload types the owner takes, and its flags. The owner's
// snapshot commands (snapshot_commands.cpp) and the editing controller's
// snapshot edits change it through the container operations below, each
// of which tells the owner's clients "snapshotlistchanged" unless the list
// is busy checking its file snapshots. Main thread only.
#pragma once

#include <map>
#include <vector>

#include "tessel/editing/snapshots.h"
#include "tessel/kernel/types.h"

struct t_snapshotlist {
    t_object ob;
    t_object *owner; // not owned
    t_symbol *name;
    t_symbol *origin;
    std::vector<t_dictionary *> *entries; // owned containers, in list order
    std::map<t_symbol *, t_symbol *> *fileids;
    t_atom_long current; // -1: none
    std::vector<t_symbol *> *types;
    char momentaryvalid;
    t_dictionary *momentary; // owned, or null
    char snapshotvalid;
    char autosave;
    char restoring;
    char updated;
    char busy;
    char readautosave; // the owner's dictionary held "autosave"
};

// The list of an object of the class, or null.
t_snapshotlist *snapshotlist_cast(void *x);
// The list an owner keeps, or null.
t_snapshotlist *snapshotlist_of(t_object *owner);

// A container from a file-form dictionary, which it takes over.
t_dictionary *snapshot_new(t_dictionary *snapshot);
// The container's "snapshot", or null.
t_dictionary *snapshot_contents(t_dictionary *container);

t_atom_long snapshotlist_count(t_snapshotlist *x);
t_dictionary *snapshotlist_entry(t_snapshotlist *x, t_atom_long index);
t_atom_long snapshotlist_hascurrent(t_snapshotlist *x);
void snapshotlist_notify(t_snapshotlist *x);
void snapshotlist_updatefilesnapshots(t_snapshotlist *x);
// Restores by an index or a snapshot file name (none: the current one).
void snapshotlist_restoresnapshot(t_snapshotlist *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// Deletes every entry (and the files of ours they name).
void snapshotlist_clear(t_object *list);
// After the owner was saved under a new name.
void snapshotlist_saveforpatcher(t_object *list, t_symbol *name);
t_atom_long snapshotlist_issnapshotattr(t_symbol *name);
// The payload of an entry whose type the list takes (the caller frees it);
// -1 when there is none.
t_max_err snapshotlist_getpayload(t_snapshotlist *x, t_atom_long index, t_dictionary **out);
// Loads a read dictionary: the list form replaces the entries, a single
// form is appended and made current. *momentary (when asked) takes a copy
// of a momentary snapshot the list form held.
void snapshotlist_fromreader(t_snapshotlist *x, t_snapshotreader *r, t_dictionary **momentary);
void snapshotlist_removeentry(t_snapshotlist *x, t_atom_long index);
// "applysnapshot": a list or single form handed back to the owner.
void snapshotlist_applyvalue(t_snapshotlist *x, t_dictionary *d);
void snapshotlist_devalidatehub(t_snapshotlist *x);
// The owner's snapshotvalid attribute set (its clients are told).
void snapshotlist_setvalid(t_snapshotlist *x, char valid);

// ---- the container operations ----
void snapshotlist_insertcontainer(t_snapshotlist *x, t_dictionary *container, t_atom_long index, t_atom_long write);
void snapshotlist_appendcontainer(t_snapshotlist *x, t_dictionary *container, t_atom_long notify);
void snapshotlist_deletecontainerandfile(t_snapshotlist *x, t_symbol *id);
void snapshotlist_movecontainer(t_snapshotlist *x, t_symbol *id, t_atom_long position);
void snapshotlist_namecontainer(t_snapshotlist *x, t_symbol *id, t_symbol *name);
void snapshotlist_replacecontainer(t_snapshotlist *x, t_symbol *id, t_dictionary *container);
t_dictionary *snapshotlist_getcontainerbyid(t_snapshotlist *x, t_symbol *id);
t_symbol *snapshotlist_getcontainerid(t_snapshotlist *x, t_dictionary *container);
t_atom_long snapshotlist_getcontainerposition(t_snapshotlist *x, t_symbol *id);

// ---- the owner's commands (snapshot_commands.cpp) ----
// Gives the owner its snapshot attributes and messages (once per owner).
void snapshotlist_installcommands(t_object *owner);
// Takes a snapshot of the owner's live state into the index (negative:
// appended), replacing the entry there or inserting; with a path the
// snapshot gets that file. 0, or -1 when the owner can take none now.
t_max_err snapshotlist_takesnapshot(t_snapshotlist *x, t_atom_long index, t_symbol *name, char replace, char embed,
                                    t_symbol *path);
// 0 embeds, 1 leaves the snapshot to its file, 2 fills in its payload.
void snapshot_setembedmode(t_dictionary *snapshot, int mode);
// The controller of the owner's patcher when the calling thread handles a
// snapshot command of the owner's user interface, else null.
t_object *snapshotlist_undoablecontext(t_snapshotlist *x);
t_symbol *snapshotlist_proposename(t_object *owner, t_atom_long index);
