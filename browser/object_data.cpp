// The object data the palette and the explorer list.
#include "browser/object_data.h"

#include <map>
#include <string>

#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

namespace tessel::browser {

namespace {

// Builds the lists of object classes, grouped by category, that a palette or explorer shows.
// objdata_init locates the data file and hands its dictionary to objdata_read, which fills one
// table keyed by object name that lasts for the whole run. objdata_filter works on a copy of that
// table, adds the registered box classes that it lacks, lets the caller's filter drop items and
// then sorts the rest into categories. Without a data file the table stays empty and the
// registered classes are still listed.
constexpr t_atom_long kInterfaceObject = 1;
constexpr const char *kDataFile = "obj-qlookup.json";

struct Entry {
    dataview::ObjectDataItem item;
    std::vector<t_symbol *> categories;
};

// By name, in byte order.
std::map<std::string, Entry> &entries() {
    static std::map<std::string, Entry> table;
    return table;
}

t_symbol *basic() { return gensym("Basic"); }

t_symbol *symbolAt(t_dictionary *d, const char *key) {
    t_symbol *s = nullptr;
    // A missing key, a value that is no symbol and an empty symbol all give null, so callers need
    // a single test.
    return dictionary_getsym(d, gensym(key), &s) == KERNEL_ERR_NONE && s && *s->s_name ? s : nullptr;
}

// The box classes a user does not make by name.
bool internalClass(t_symbol *s) {
    for (const char *name : {"newobj", "newex", "jbogus", "juibogus"})
        if (s == gensym(name)) return true;
    return false;
}

} // namespace

void objdata_read(t_dictionary *d) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < n; ++i) {
        t_object *value = nullptr;
        // A key whose value is not a dictionary is passed over; the entries after it are still
        // read.
        if (dictionary_getdictionary(d, keys[i], &value) != KERNEL_ERR_NONE || !value) continue;
        auto *e = reinterpret_cast<t_dictionary *>(value);
        Entry entry;
        entry.item.name = symbolAt(e, "name");
        if (!entry.item.name) entry.item.name = keys[i];
        t_symbol *digest = symbolAt(e, "digest");
        entry.item.digest = digest ? digest : gensym("");
        dictionary_getlong(e, gensym("flags"), &entry.item.flags);
        entry.item.pic = symbolAt(e, "pic");
        entry.item.caption = symbolAt(e, "palette_caption");
        entry.item.action = symbolAt(e, "palette_action");
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(e, gensym("categories"), &ac, &av) == KERNEL_ERR_NONE && av)
            for (t_atom_long j = 0; j < ac; ++j)
                if (t_symbol *c = atom_getsym(av + j); c && *c->s_name) entry.categories.push_back(c);
        // objdata_filter reaches items only through their categories, so an entry with none would
        // never be listed.
        if (entry.categories.empty()) entry.categories.push_back(basic());
        // The key is the item's name, not the dictionary's key: key "a" with name "b" is stored
        // under "b". A later entry of the same name replaces the earlier one.
        entries()[entry.item.name->s_name] = entry;
    }
    dictionary_freekeys(d, n, keys);
}

void objdata_init() {
    t_pathid folder = 0;
    if (path_sysnameinpath("interfaces", &folder) != 0) return;
    t_fileinfo info{};
    if (path_fileinfo(kDataFile, folder, &info) != 0) return;
    t_dictionary *d = nullptr;
    if (dictionary_read(kDataFile, folder, &d) != KERNEL_ERR_NONE || !d) return;
    objdata_read(d);
    // An Entry keeps symbols and numbers but no pointer into the dictionary, so it can go as soon
    // as it is read.
    object_free(d);
}

std::vector<dataview::ObjectDataCategory> objdata_filter(dataview::ObjectDataItemFilter filter, void *userData,
                                                         t_atom_long, t_atom_long, t_object **) {
    // The entries of the file, and the registered box classes without one.
    std::map<std::string, Entry> all = entries();
    if (t_hashtab *classes = class_namespace_findorcreate(gensym("box"))) {
        int32_t n = 0;
        t_symbol **keys = nullptr;
        if (hashtab_getkeys(classes, &n, &keys) == KERNEL_ERR_NONE) {
            for (int32_t i = 0; i < n; ++i) {
                // An entry from the file wins over the registered class of the same name.
                if (internalClass(keys[i]) || all.count(keys[i]->s_name)) continue;
                Entry e;
                e.item.name = keys[i];
                e.item.digest = gensym("");
                t_class *c = class_findbyname(gensym("box"), keys[i]);
                e.item.flags = c && class_is_ui(c) ? kInterfaceObject : 0;
                e.categories.push_back(basic());
                all[keys[i]->s_name] = e;
            }
            sysmem_freeptr(keys);
        }
    }
    // Maps a category to its place in out. Categories come in the order they are first met while
    // names are walked in byte order: "a" in Math, then "b" in Basic and Math, gives Math with a
    // and b, then Basic with b.
    std::map<t_symbol *, size_t> index;
    std::vector<dataview::ObjectDataCategory> out;
    for (auto &[name, e] : all) {
        const t_symbol *digest = e.item.digest && *e.item.digest->s_name ? e.item.digest : nullptr;
        // The filter gets null, not an empty symbol, for an item without a digest.
        if (filter && !filter(userData, e.item.name, const_cast<t_symbol *>(digest), e.item.flags)) continue;
        for (t_symbol *c : e.categories) {
            // out.size() is the place the new category will take, so the emplace has to come
            // before the push_back.
            auto [it, added] = index.emplace(c, out.size());
            if (added) out.push_back({c, {}});
            out[it->second].items.push_back(e.item);
        }
    }
    return out;
}

t_symbol *objdata_getbadge(t_symbol *) { return nullptr; }

} // namespace tessel::browser
