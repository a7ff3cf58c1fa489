// The path cache in its first form: no records in memory yet, so a lookup
// walks the search list (exact name, then completion) on disk. The answers
// are those the cache gives; only their speed differs.
#include "files/path_cache.h"

#include "files/locatefile_internal.h"

namespace tessel::files {

int16_t pathCacheLookup(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count) {
    const t_pathnode *list = pathListHead(PathList::Search);
    if (findInList(list, name, types, count, path, type)) return 0;
    if (count > 0 && completeInList(list, name, types, count, path, type)) return 0;
    return -1;
}

} // namespace tessel::files
