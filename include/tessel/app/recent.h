/* The recent-files and recent-projects lists, and opening an item chosen in
 * a content browser by its file type. Nothing in this system adds an item:
 * the lists stay empty. */
#ifndef TESSEL_APP_RECENT_H
#define TESSEL_APP_RECENT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The full paths of the recent files (projects) as symbol atoms in a new
 * array the caller frees; count 0 and no array when the list is empty. */
TESSEL_API void recent_getlist(t_atom_long *count, t_atom **paths);
TESSEL_API void recent_project_getlist(t_atom_long *count, t_atom **paths);
/* Kept for plug-ins: records nothing. */
TESSEL_API void recent_add(const char *name, t_pathid path, t_fourcc type);
/* Opens the item as its type says: projects, containers, lessons, or a
 * document that is then shown. */
TESSEL_API void recent_openitem(const char *name, t_pathid path, t_fourcc type);

TESSEL_END_DECLS

#endif
