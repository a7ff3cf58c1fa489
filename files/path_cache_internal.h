// Inside view of the path cache: what the search-path code and start-up do
// with the application's cache.
#pragma once

#include "tessel/files/path_cache.h"

namespace tessel::files {

// Makes a cache the application's (null: none); the old one is not freed.
void setApplicationPathCache(t_pathcache_fast *cache);

// Drops a folder's record and all its files' records.
void pathCacheRemoveFolder(t_pathcache_fast *cache, t_pathid path);

// The folder record of a cached folder, or null (tests).
t_object *pathCacheFolderRecord(t_pathcache_fast *cache, t_pathid path);

} // namespace tessel::files
