// Inside view of the path cache: the lookup that file lookup calls, and
// what the search-path code and start-up do with the application's cache.
#pragma once

#include "tessel/files/path_cache.h"
#include "tessel/kernel/types.h"

namespace tessel::files {

// The search list's files by exact name, or by name completed with a suffix
// of one of the types: 0 with the name as found, the folder and the type;
// -1 when not found. Answered by the application's cache, or by a walk of
// the search list on disk before start-up made the cache.
int16_t pathCacheLookup(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count);

// Makes a cache the application's (null: none); the old one is not freed.
void setApplicationPathCache(t_pathcache_fast *cache);

// Drops a folder's record and all its files' records. With keepPlace the
// folder, read again later, keeps its place before the folders that came
// after it (a rescan); otherwise it would come last (it left the search
// path).
void pathCacheRemoveFolder(t_pathcache_fast *cache, t_pathid path, bool keepPlace);

// The folder record of a cached folder, or null (tests).
t_object *pathCacheFolderRecord(t_pathcache_fast *cache, t_pathid path);

} // namespace tessel::files
