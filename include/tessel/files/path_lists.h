/* Path lists: ordered lists of folders in which files are found by name.
 * The search list is searched by name (through the path cache); the default
 * list holds the folder of the default path (identifier 0); the startup,
 * help, support and action lists serve their own lookups. Lists are changed
 * and read on the main thread only. */
#ifndef TESSEL_FILES_PATH_LISTS_H
#define TESSEL_FILES_PATH_LISTS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* One folder of one list, owned by the list. */
typedef struct _pathnode {
    t_pathid id;
    t_pathid root;     /* the folder a caller added; id for a top node */
    int16_t mark;      /* scratch flag of the rescan, 0 outside it */
    struct _pathnode *next;
    t_pathid parent;   /* the folder whose walk found this node; 0 for a top node */
    int16_t recursive; /* top node: whether its subfolders were added; 1 for walked nodes */
} t_pathnode;

/* The default list. */
TESSEL_API void path_setdefault(t_pathid id, int16_t recursive);
TESSEL_API void path_setdefaultlist(t_pathid id);
TESSEL_API t_pathid path_getdefault(void);
TESSEL_API void path_freedefaultlist(void);

/* The first search-list folder whose own name (its last component) is the
 * name, compared exactly: 0, or -1. */
TESSEL_API int16_t nameinpath(const char *name, t_pathid *id);

TESSEL_END_DECLS

#endif
