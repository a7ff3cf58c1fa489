// The file cache's index: one dictionary for the run, read from
// "cacheinfo.json" in the cache folder once and written back after every
// use (at once, and again from the low-priority queue so that a burst of
// uses ends with one more write).
#include "tessel/files/tesselcache.h"

#include <mutex>
#include <string>

#include "files/application_services.h"
#include "files/patcher_model.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systime.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace {

constexpr const char *kIndexFile = "cacheinfo.json";

struct Cache {
    t_pathid folder = 0;
    t_dictionary *index = nullptr;
    t_qelem *saver = nullptr;
};
Cache cache;

void writeIndex() {
    if (cache.index && cache.folder) tessel::files::writeDictionaryFile(cache.index, kIndexFile, cache.folder);
}

void *saveLater(void *) {
    writeIndex();
    return nullptr;
}

void init() {
    static std::once_flag once;
    std::call_once(once, [] {
        t_pathid prefs = 0;
        if (tessel::files::applicationPreferencesPath(nullptr, 1, &prefs) != 0) return; // unusable for the run
        t_pathid folder = 0;
        if (tessel::files::applicationPreferencesSubpath("Cache", prefs, 1, &folder) != 0) return;
        cache.folder = folder;
        t_dictionary *d = nullptr;
        if (tessel::files::readDictionaryFile(kIndexFile, folder, &d) != 0 || !d) d = dictionary_new();
        cache.index = d;
        cache.saver = qelem_new(&cache, reinterpret_cast<method>(saveLater));
    });
}

// Now, in seconds since 1 January 1904 local time.
t_atom_long now1904() {
    return t_atom_long(systime_datetime_milliseconds() / 1000 - systime_utcoffset() + int64_t(SYSTIME_1904_TO_1970));
}

std::string absolutePath(t_pathid path, const char *filename) {
    // The whole path: the system-path call stops at 511 characters, and an
    // empty text would match every other long path.
    char full[MAX_PATH_CHARS] = {};
    if (path_topotentialname(path, filename, full, 0) != 0) return {};
    return full;
}

t_dictionary *entryOf(t_symbol *key) {
    t_object *entry = nullptr;
    if (!cache.index || dictionary_getdictionary(cache.index, key, &entry) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_dictionary *>(entry);
}

} // namespace

void tesselcache_usefile(t_symbol *key, t_pathid path, const char *filename) {
    init();
    if (!cache.index || !key) return;
    t_dictionary *entry = entryOf(key);
    bool fresh = !entry;
    if (fresh) entry = dictionary_new();
    if (!entry) return;
    dictionary_appendlong(entry, gensym("last_accessed"), now1904());
    if (path && filename && filename[0]) {
        dictionary_appendstring(entry, gensym("path"), absolutePath(path, filename).c_str());
        uint64_t modified = 0;
        if (path_getfilemoddate(filename, path, &modified) == 0)
            dictionary_appendlong(entry, gensym("modified"), t_atom_long(modified));
    }
    if (fresh) dictionary_appenddictionary(cache.index, key, reinterpret_cast<t_object *>(entry));
    writeIndex();
    if (cache.saver) qelem_set(cache.saver);
}

t_atom_long tesselcache_checkfile(t_symbol *key, t_pathid path, const char *filename) {
    init();
    t_dictionary *entry = key ? entryOf(key) : nullptr;
    if (!entry) return 0;
    if (path == 0) return 1;
    const char *recorded = nullptr;
    t_atom_long modified = 0;
    uint64_t current = 0;
    if (dictionary_getstring(entry, gensym("path"), &recorded) != KERNEL_ERR_NONE || !recorded) return 0;
    if (dictionary_getlong(entry, gensym("modified"), &modified) != KERNEL_ERR_NONE) return 0;
    if (!filename || path_getfilemoddate(filename, path, &current) != 0) return 0;
    return absolutePath(path, filename) == recorded && uint64_t(modified) == current ? 1 : 0;
}

t_pathid tesselcache_getpath(void) {
    init();
    return cache.folder;
}
