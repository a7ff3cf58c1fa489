/* The file cache: a folder "Cache" in the preferences folder where parts of
 * the program keep derived files, with an index "cacheinfo.json" recording
 * per cache key when it was last used and which source file (path and
 * modification date) it was made from. */
#ifndef TESSEL_FILES_TESSELCACHE_H
#define TESSEL_FILES_TESSELCACHE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Records a use of the key; with a path identifier and a file name, also
 * the source file it was made from. */
TESSEL_API void tesselcache_usefile(t_symbol *key, t_pathid path, const char *filename);
/* 1 when the key is known and, for a non-zero path identifier, the recorded
 * source is this file at its current modification date; else 0. */
TESSEL_API t_atom_long tesselcache_checkfile(t_symbol *key, t_pathid path, const char *filename);
/* The cache folder's path identifier (0 when there is no preferences
 * folder). */
TESSEL_API t_pathid tesselcache_getpath(void);

TESSEL_END_DECLS

#endif
