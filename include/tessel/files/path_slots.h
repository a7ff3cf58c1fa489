/* Path slots: the user's own search-path folders, numbered from 1, each a
 * folder text (or "<none>"), a display name (or "<none>") and whether its
 * subfolders are searched too. Text preference files and the File
 * Preferences window fill them; a slot's folder is on the search list while
 * the slot holds it. The slot operations take an owner: with one (a
 * project) they are sent to it as messages of the same name, without one
 * they work on the global slots. Main thread. */
#ifndef TESSEL_FILES_PATH_SLOTS_H
#define TESSEL_FILES_PATH_SLOTS_H

#include "tessel/files/path.h"
#include "tessel/kernel/memory.h"

TESSEL_BEGIN_DECLS

/* Kinds of the preference strings. */
enum { PATHPREF_STARTUP = 0, PATHPREF_SLOT = 1, PATHPREF_HELP = 3 };

/* A slot number: 1 ... count is itself; a negative number the first empty
 * slot; 0 nothing. The table grows for a number beyond its end (to that
 * number) and for a negative number when no slot is empty (by 10, giving
 * the last). */
TESSEL_API t_atom_long pathslot_get(t_atom_long number);
/* Kind 1 fills a slot (slot 0 addresses none), kind 3 sets the help path
 * string; a path other than "<none>" is conformed first. */
TESSEL_API void path_setprefstring(int16_t kind, t_atom_long slot, t_symbol *path, int16_t recursive, t_symbol *name);
/* 1 when the answer is "<none>" (kind 1 answers an empty slot's "<none>"
 * with 0), else 0. Kind 0 answers "tessel-startup:/". */
TESSEL_API int16_t path_getprefstring(int16_t kind, t_atom_long slot, t_symbol **out);
/* Builds the folder into the search list; a slot number other than 0 also
 * receives its path, the name "<none>" and the flag. */
TESSEL_API void path_addpath(t_pathid id, int16_t recursive, t_atom_long slot);
/* An existing folder built into the list of the kind (0 and 2 startup, 1
 * search, 3 help): 0, or -1. */
TESSEL_API int16_t pathlist_addpathbyname(int16_t kind, t_symbol *path, int16_t recursive);
/* The folder and the nodes its walk found leave the search list: 0, or -1
 * when the text names no folder or the folder was not listed. */
TESSEL_API t_max_err searchpath_removebyname(const char *path);

/* The slot operations. */
TESSEL_API t_handle pathslot_listpaths(t_object *owner);
TESSEL_API t_atom_long pathslot_getprefsize(t_object *owner);
TESSEL_API t_atom_long pathslot_isreadonly(t_object *owner, t_atom_long slot);
TESSEL_API void pathslot_addslot(t_object *owner, t_atom_long slot);
TESSEL_API void pathslot_removeslot(t_object *owner, t_atom_long slot);
TESSEL_API void pathslot_getpath(t_object *owner, t_atom_long slot, t_symbol **path);
TESSEL_API void pathslot_getname(t_object *owner, t_atom_long slot, t_symbol **name);
TESSEL_API void pathslot_getflags(t_object *owner, t_atom_long slot, t_atom_long *flags);
TESSEL_API void pathslot_setpath(t_object *owner, t_atom_long slot, t_symbol *path);
TESSEL_API void pathslot_setname(t_object *owner, t_atom_long slot, t_symbol *name);
TESSEL_API void pathslot_setflags(t_object *owner, t_atom_long slot, t_atom_long flags);

TESSEL_END_DECLS

#endif
