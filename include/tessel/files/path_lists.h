/* Path lists: ordered lists of folders in which files are found by name.
 * The search list is searched by name (through the path cache); the default
 * list holds the folder of the default path (identifier 0); the startup,
 * help, support and action lists serve their own lookups. Lists are changed
 * and read on the main thread only. */
#ifndef TESSEL_FILES_PATH_LISTS_H
#define TESSEL_FILES_PATH_LISTS_H

#include "tessel/files/path.h"
#include "tessel/kernel/memory.h"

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

/* The process-wide lists. Plug-ins also reach the heads of the search,
 * startup, help and default lists through the symbols "__pathlist_search__",
 * "__pathlist_startup__", "__pathlist_help__" and "__pathlist_default__". */
TESSEL_API t_pathnode **path_searchlist(void);
TESSEL_API t_pathnode **path_startuplist(void);
TESSEL_API t_pathnode **path_helplist(void);
TESSEL_API t_pathnode **path_defaultlist(void);
TESSEL_API t_pathnode **path_supportlist(void);
TESSEL_API t_pathnode **path_actionlist(void);

/* Registers the application's folders and fills the lists, once, at
 * start-up (after the file-type table exists). */
TESSEL_API void path_init(void);

/* Appends a node (true), or gives the node already there for its folder
 * through *existing (false; the caller frees the new node). Appending to the
 * search list gives the folder to the path cache. */
TESSEL_API int16_t pathlist_addnode(t_pathnode **list, t_pathnode *node, t_pathnode **existing);
/* A top node of the folder, and with `recursive` one node per subfolder at
 * any depth (sorted, depth first; names beginning with '.' and plug-in
 * bundles are not walked). Nothing for identifier 0 or a folder already in
 * the list. */
TESSEL_API void path_build(t_pathnode **list, t_pathid id, int16_t recursive);
/* Called for each subfolder of a walk with the subfolder's record, the top
 * folder and the walked folder; true walks the subfolder too. */
typedef int16_t (*t_pathlist_walkfn)(t_pathnode **list, t_pathentry *sub, t_pathid root, t_pathid parent);
TESSEL_API void pathlist_walk(const t_pathentry *folder, t_pathlist_walkfn fn, t_pathnode **list, t_pathid root);
TESSEL_API int16_t pathlist_addsubfolder(t_pathnode **list, t_pathentry *sub, t_pathid root, t_pathid parent);
/* Kinds of path_addnamed. */
enum { PATHLIST_STARTUP = 0, PATHLIST_SEARCH = 1, PATHLIST_HELP = 3 };
/* 0, or -1 for another kind or a folder that cannot be registered. */
TESSEL_API int16_t path_addnamed(int16_t kind, const char *path, int16_t recursive);
/* Removes every node whose root is the identifier: 0 when some were
 * removed, non-zero when none was. */
TESSEL_API int16_t path_removefromlist(t_pathnode **list, t_pathid id);
TESSEL_API void path_removepath(t_pathid id);
/* On the search list: the folder's node, and with `with_children` every
 * node its walk found, at any depth. */
TESSEL_API void searchpath_remove(void *ignored, t_pathid id, int16_t with_children);
/* With *id 0 the first node's identifier, otherwise the one after *id; -1
 * at the end or when *id is not in the list. */
TESSEL_API int16_t path_getnext(t_pathnode *list, t_pathid *id);

/* Folders found by their own name (the last component, compared exactly). */
TESSEL_API int16_t nameinpath(const char *name, t_pathid *id);
/* The same among the search-list folders that are `id` or were found by
 * its walk's first level. */
TESSEL_API int16_t path_nameinpath(const char *name, t_pathid id, t_pathid *out);
/* A subfolder of the support folder, then of the application folder, then
 * one of the "support" folder's, then any search-list folder. */
TESSEL_API int16_t path_sysnameinpath(const char *name, t_pathid *out);

/* Listings. */
TESSEL_API void pathlist_post(t_pathnode *list);
TESSEL_API void path_poststartuppath(void);
/* A new handle of the search-list folders, one a line; null when it cannot
 * be made. */
TESSEL_API t_handle pathlist_text(void);

/* The path cache of the application's search path. */
TESSEL_API void pathcache_init(void);
/* Whether a folder may enter the path cache: not yet there, not in the
 * product folders, not reserved. */
TESSEL_API int16_t path_cacheable(t_pathid id);
/* Sends "setsearchpath" for each path symbol whose folder may be cached;
 * the count sent. */
TESSEL_API long path_addfolders(t_atomarray *paths);
/* Single files outside the watched folders, by full path. */
TESSEL_API int16_t pathcache_addfile(const char *fullpath);
TESSEL_API int16_t pathcache_removefile(const char *fullpath);
TESSEL_API long path_addfiles(t_atomarray *paths);
TESSEL_API void path_removefiles(t_atomarray *paths);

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
