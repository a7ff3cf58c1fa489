/* Saving a patcher to its file: the save type of a patcher and the save
 * itself, which writes the patcher's dictionary form as JSON text and
 * replaces the file in one step, so a failed save leaves the old file. */
#ifndef TESSEL_PATCHER_SAVE_H
#define TESSEL_PATCHER_SAVE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The save type as a four-character symbol: "tSnp" for a snippet, "JSON"
 * for the "box" namespace, else one made from the namespace's name (the
 * empty symbol for names shorter than five characters). */
TESSEL_API t_symbol *jpatcher_savefiletype(t_object *p);
/* Writes the patcher to `filename` in the folder `path` and makes it the
 * patcher's file. 0 on success, -1 when refused, else the file error (the
 * console says "jpatcher_saveto: error %d writing %s"; the old file, the
 * patcher's file name and its dirty state stay as they were). `type` and
 * `flags` are not used. */
TESSEL_API t_max_err jpatcher_saveto(t_object *p, const char *filename, t_pathid path, t_symbol *type,
                                     t_atom_long flags);

TESSEL_END_DECLS

#endif
