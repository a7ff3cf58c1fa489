// The collections cache: collection name -> the dictionary of the file
// names it holds. The owners whose filter tabs are collections read it
// through browser_collections_forfile and browser_collection_hasfile; the
// collection manager's notices make it build again at once.
#include "browser/collections_cache.h"

#include <map>

#include "browser/collection_services.h"
#include "kernel/main_thread.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::browser {

namespace {

// The cache reads the user's and the packages' collections, not the
// factory list.
constexpr t_atom_long kCachedSources = kUserCollections | kPackageCollections;

struct Cache {
    std::map<t_symbol *, t_dictionary *> contents; // owned
    bool valid = false;
};

// Never destroyed: what it holds lives until the program ends.
Cache &cache() {
    static Cache &c = *new Cache;
    return c;
}

void freeCache() {
    for (auto &[name, d] : cache().contents) object_free(d);
    cache().contents.clear();
    cache().valid = false;
}

void buildCache() {
    freeCache();
    const CollectionServices &s = collectionServices();
    t_atomarray *names = nullptr;
    if (s.getAllNames && s.findByName && s.contentsToDictionary && s.getAllNames(&names, kCachedSources) == 0 &&
        names) {
        int32_t ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(names, &ac, &av);
        for (int32_t i = 0; i < ac; ++i) {
            t_symbol *name = atom_getsym(av + i); // a string atom reads as its symbol
            t_object *collection = s.findByName(name);
            if (!collection) continue;
            auto *own = static_cast<t_symbol *>(object_method(collection, gensym("getname")));
            t_dictionary *d = nullptr;
            if (!own || s.contentsToDictionary(collection, &d) != 0 || !d) continue;
            if (auto old = cache().contents.find(own); old != cache().contents.end()) object_free(old->second);
            cache().contents[own] = d;
        }
    }
    if (names) object_free(names);
    cache().valid = true;
}

} // namespace

void collectionsCacheEnsure() {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!cache().valid) buildCache();
}

} // namespace tessel::browser

using namespace tessel::browser;

long collections_categoryowner_notify(t_object *sender, t_symbol *message, void *data) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!sender || !data || object_classname(sender) != gensym("collectionmanager")) return 0;
    auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
    cpost("collections_categoryowner_notify: collection %s: %s\n", name ? name->s_name : "",
          message ? message->s_name : "");
    buildCache();
    return 1;
}

void browser_collections_forfile(const char *filename, t_linklist *list) {
    if (!filename || !list) return;
    collectionsCacheEnsure();
    t_symbol *key = gensym(filename);
    for (auto &[name, d] : cache().contents)
        if (dictionary_hasentry(d, key)) linklist_append_unique(list, name);
}

long browser_collection_hasfile(t_symbol *filename, t_symbol *collection) {
    if (!filename || !collection) return 0;
    collectionsCacheEnsure();
    auto found = cache().contents.find(collection);
    t_atom_long value = 0;
    return found != cache().contents.end() && dictionary_getlong(found->second, filename, &value) == 0 && value != 0
               ? 1
               : 0;
}
