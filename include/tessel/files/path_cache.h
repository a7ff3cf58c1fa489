/* The fast path cache: one record per file of a set of folders, found by
 * the file's full name or by its base name (the name without the suffix of
 * its type), so that lookups by name never walk the folders on disk. Every
 * cached folder is watched; a change is handed to the cache's
 * folder-changed function. The application's cache serves the search path;
 * projects make their own. Main thread only. */
#ifndef TESSEL_FILES_PATH_CACHE_H
#define TESSEL_FILES_PATH_CACHE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Objects of the nobox classes "pathcache_fast", "folder_entry" and
 * "file_entry". */
typedef struct _pathcache_fast t_pathcache_fast;
typedef struct _pathcache_folder t_pathcache_folder;
typedef struct _pathcache_file t_pathcache_file;

/* Told (user value, folder) when a cached folder changed on disk. */
typedef void (*t_pathcache_changedfn)(void *user, t_pathid path);

/* Flags of a file record. */
enum {
    PATHCACHE_FILE_DUPLICATE = 0x1, /* another file of the same name was registered after it */
    PATHCACHE_FILE_WARNED = 0x2,    /* the duplicate warning was posted */
    PATHCACHE_FILE_SINGLE = 0x4     /* added alone, in no folder record */
};

/* An empty cache, or null. Free it with object_free. */
TESSEL_API t_pathcache_fast *pathcache_fast_new(void);
TESSEL_API void pathcache_fast_setcallback(t_pathcache_fast *cache, t_pathcache_changedfn fn, void *user);
/* The application's cache, or null before start-up made it. */
TESSEL_API t_pathcache_fast *pathcache_fast_application(void);

/* Records every entry of the folder (replacing an older record of it) and
 * watches it; -1 when the folder cannot be read. */
TESSEL_API int16_t pathcache_addfolder(t_pathcache_fast *cache, t_pathid path);
/* One file, in a folder record or alone (folder null); null when it is not
 * added (a name beginning with '.'). */
TESSEL_API t_pathcache_file *pathcache_addentry(t_pathcache_fast *cache, t_pathcache_folder *folder, const char *name,
                                                t_pathid path);
/* Finds a file by name: a bare name is completed with the suffixes of the
 * listed types, the lowest place in the list winning; any other name is
 * found exactly. `name` (MAX_PATH_CHARS bytes) receives the name as it is
 * on disk. 0 when found, -1 when not. record may be null. */
TESSEL_API int16_t pathcache_fast_lookup(t_pathcache_fast *cache, char *name, t_pathid *path, t_fourcc *type,
                                         const t_fourcc *types, int16_t count, t_pathcache_file **record);
/* Whether the application's cache holds a record of the folder. */
TESSEL_API int16_t pathcache_fast_hasfolder(t_pathid path);
/* Takes a single file (its name in lower case) out of the application's
 * cache: with a folder only that folder's record, with 0 whichever record
 * an exact lookup finds. 0, or -1 when the cache has no such name. */
TESSEL_API int16_t pathcache_fast_removefile(const char *name, t_pathid path);
/* The application's cache, folder by folder, to the debugger output. */
TESSEL_API void pathcache_fast_dump(void);

TESSEL_END_DECLS

#endif
