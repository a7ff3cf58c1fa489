// Shared surfaces by file. The cache belongs to the main thread, like every
// creation of surfaces from files.
#include "graphics/surface_cache.h"

#include <cstdio>

#include "graphics/surface.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"

namespace tessel::graphics {

namespace {

// Finds or loads the surface of an image file and remembers it in one table, created by the first
// request. A surface carries its key, through which its release removes the entry again.
t_hashtab *cache(bool create) {
    static t_hashtab *table = nullptr;
    if (!table && create) table = hashtab_new(0);
    return table;
}

// The folder is part of the key: "a.png" in folder 3 becomes "a.png_3".
t_symbol *keyOf(const char *filename, t_pathid path) {
    char key[2048 + 16];
    std::snprintf(key, sizeof key, "%s_%d", filename, int(path));
    return gensym(key);
}

} // namespace

// The pointer comparison keeps an entry that now names another surface.
void surfaceCacheForget(t_symbol *key, t_jsurface *s) {
    t_hashtab *table = cache(false);
    t_object *found = nullptr;
    if (table && hashtab_lookup(table, key, &found) == KERNEL_ERR_NONE && found == reinterpret_cast<t_object *>(s))
        hashtab_chuckkey(table, key);
}

} // namespace tessel::graphics

t_jsurface *jgraphics_image_surface_create_referenced(const char *filename, t_pathid path) {
    using namespace tessel::graphics;
    if (!filename) return nullptr;
    t_symbol *key = keyOf(filename, path);
    t_hashtab *table = cache(true);
    t_object *found = nullptr;
    // A hit adds a reference, so each caller destroys its own.
    if (table && hashtab_lookup(table, key, &found) == KERNEL_ERR_NONE && found)
        return jgraphics_surface_reference(reinterpret_cast<t_jsurface *>(found));
    t_jsurface *s = jgraphics_image_surface_create_from_file(filename, path);
    if (s && table) {
        hashtab_storeflags(table, key, reinterpret_cast<t_object *>(s), COLLFLAG_DATA);
        // Set only once the entry exists; jgraphics_surface_release uses it to drop the entry
        // before the record is deleted.
        s->cacheKey = key;
    }
    return s;
}
