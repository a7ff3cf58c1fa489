// Object properties of plug-ins and the version check of the maker's own
// ones. A plug-in carries a JSON object of properties and its product
// version in sections of its file, read from disk without loading it. Each
// file's properties are read once per run; versions are compared field by
// field, so 7.2.16 is older than 7.3.0.
#include <cstdint>
#include <cstring>
#include <string>

#include "files/fourcc.h"
#include "files/locatefile_internal.h"
#include "files/project_lookup.h"
#include "platform/module_sections.h"
#include "tessel/files/plugin.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"

namespace {

// The runtime version the maker's plug-ins are built for.
constexpr uint32_t kRuntimeMajor = 7, kRuntimeMinor = 3, kRuntimePatch = 5;

// Null until the first property lookup makes it; objectproperties_get fills it with one inner
// table per file name, and the cache holds those tables from then on.
t_hashtab *propertyCache = nullptr; // file-name symbol -> its property table

constexpr t_fourcc kPluginFileType = tessel::files::fourcc("ts64");

// Takes only ids of zero or below: load_external_dll hands positive ids to the container loader,
// and such a plug-in has no file here whose sections could be read. The output is written only on
// success.
bool fullPath(const char *filename, t_pathid path, std::string *out) {
    char full[MAX_PATH_CHARS];
    if (!filename || path > 0 || path_topathname(path, filename, full) != 0) return false;
    *out = full;
    return true;
}

struct Version {
    uint32_t major = 0, minor = 0, third = 0;
};

// Without a readable version record a plug-in counts as 0.0.0.
Version productVersion(const std::string &path) {
    std::string bytes;
    Version v;
    // The size is tested before the copy below, which takes 12 bytes; a missing or shorter section
    // leaves 0.0.0.
    if (tessel::platform::readModuleSection(path, TESSEL_PRODUCT_VERSION_SECTION, &bytes) != 0 ||
        bytes.size() < 3 * sizeof(uint32_t))
        return v;
    uint32_t words[3];
    // Copied rather than cast, since the string's bytes need not be aligned for 32-bit words.
    std::memcpy(words, bytes.data(), sizeof words);
    if (words[0] != TESSEL_PRODUCT_VERSION_SIGNATURE) return v;
    // Each number fills half a word: 0x00070003 gives major 7 and minor 3, and 0x00050000 in the
    // next word gives third 5. The low half of that last word is ignored.
    v.major = words[1] >> 16;
    v.minor = words[1] & 0xffff;
    v.third = words[2] >> 16;
    return v;
}

// The first differing field decides and later ones are not looked at: 7.10.0 against 7.3.5 gives
// 1, because 10 is compared with 3 as a number, not as text.
int compareToRuntime(const Version &v) {
    const uint32_t mine[] = {v.major, v.minor, v.third};
    const uint32_t runtime[] = {kRuntimeMajor, kRuntimeMinor, kRuntimePatch};
    for (int i = 0; i < 3; ++i)
        if (mine[i] != runtime[i]) return mine[i] > runtime[i] ? 1 : -1;
    return 0;
}

} // namespace

// Returns 0 on every path, so the result does not tell whether anything was read; without readable
// properties the table simply gains no entries.
int16_t objectproperties_readfromdll(const char *filename, t_pathid path, t_hashtab *table) {
    std::string full, bytes;
    if (!table || !fullPath(filename, path, &full)) return 0;
    if (tessel::platform::readModuleSection(full, TESSEL_OBJECT_PROPERTIES_SECTION, &bytes) != 0) return 0;
    // The section holds the text and its terminator.
    while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
    t_jsonreader *reader = jsonreader_new();
    if (!reader) return 0;
    t_atom result;
    // Preset to a number, so that a parse that leaves the result untouched fails the object test
    // below.
    atom_setlong(&result, 0);
    t_max_err err = jsonreader_parse(reader, bytes.data(), t_atom_long(bytes.size()), &result);
    object_free(reader);
    if (err || atom_gettype(&result) != ATOMTYPE_OBJ || !atom_getobj(&result)) return 0;
    auto *parsed = static_cast<t_object *>(atom_getobj(&result));
    // Valid JSON need not be a dictionary; another kind of object adds nothing but is still freed
    // at the end.
    if (object_classname(parsed) == gensym("dictionary")) {
        auto *d = reinterpret_cast<t_dictionary *>(parsed);
        t_atom_long count = 0;
        t_symbol **keys = nullptr;
        if (dictionary_getkeys(d, &count, &keys) == KERNEL_ERR_NONE) {
            for (t_atom_long i = 0; i < count; ++i) {
                t_atom value;
                // Values that are not symbols are skipped, so a property given as a number later
                // reads as missing.
                if (dictionary_getatom(d, keys[i], &value) == KERNEL_ERR_NONE && atom_gettype(&value) == ATOMTYPE_SYM)
                    hashtab_storesym(table, keys[i], atom_getsym(&value));
            }
            dictionary_freekeys(d, count, keys);
        }
    }
    object_free(parsed);
    return 0;
}

// Path 0 means the folder is unknown and a search is made: the container first, then the current
// project or, without one, the path lists. Another path is used as given. Returns -1 only for a
// null name or a failed search.
int16_t objectproperties_locateandread(const char *filename, t_pathid path, t_hashtab *table) {
    if (!filename) return -1;
    char name[MAX_PATH_CHARS];
    // The lookups take a writable name, so they work on a copy; strncpy leaves a name that fills
    // the buffer unterminated, hence the next line.
    std::strncpy(name, filename, sizeof name - 1);
    name[sizeof name - 1] = 0;
    if (path == 0) {
        path_nfcnormalize(name);
        const t_fourcc types[] = {kPluginFileType};
        t_fourcc type = 0;
        bool found = xpcoll_locatefile(name, &path, &type, types, 1) == 0;
        if (!found) {
            t_object *project = tessel::files::currentProject();
            found = (project ? tessel::files::projectLocateFile(project, name, &path, &type, types, 1, 0)
                             : locatefile_pathlists(name, &path, &type, types, 1, 0)) == 0;
        }
        if (!found) return -1;
    }
    return objectproperties_readfromdll(name, path, table);
}

t_symbol *objectproperties_get(t_symbol *filename, t_pathid path, t_symbol *key) {
    if (!filename || !key) return nullptr;
    // When the table can't be made the pointer stays null, and the next call tries again.
    if (!propertyCache && !(propertyCache = hashtab_new(0))) return nullptr;
    t_object *found = nullptr;
    t_hashtab *table = nullptr;
    if (hashtab_lookup(propertyCache, filename, &found) == KERNEL_ERR_NONE) {
        table = reinterpret_cast<t_hashtab *>(found);
    } else {
        // Stored before reading: a file without properties is not read again.
        table = hashtab_new(0);
        if (!table) return nullptr;
        hashtab_flags(table, COLLFLAG_DATA);
        // Once stored, the table belongs to the cache; if storing fails nothing else refers to it,
        // so it is freed here.
        if (hashtab_store(propertyCache, filename, reinterpret_cast<t_object *>(table)) != KERNEL_ERR_NONE) {
            object_free(table);
            return nullptr;
        }
        objectproperties_locateandread(filename->s_name, path, table);
    }
    t_symbol *value = nullptr;
    return hashtab_lookupsym(table, key, &value) == KERNEL_ERR_NONE ? value : nullptr;
}

// Returns -1 for older, 0 for equal or not checked, 1 for newer. The post argument only controls
// the messages: xpcoll_loaddll_preferdisk passes 0 and uses -1 as its cue to look for another
// file.
int16_t factoryexternal_checkversion(const char *filename, t_pathid path, const char *displayname, int16_t post) {
    if (path == 0 || !filename) return 0;
    // Symbols are unique per text, so comparing pointers suffices; a missing property gives null,
    // which also differs from "yes".
    if (objectproperties_get(gensym(filename), path, gensym("h31factoryexternal")) != gensym("yes")) return 0;
    std::string full;
    Version v;
    // If no full path can be made, the version stays 0.0.0 and compares as older.
    if (fullPath(filename, path, &full)) v = productVersion(full);
    int order = compareToRuntime(v);
    if (order != 0 && post) {
        object_bug(nullptr, "You are using %s version of '%s' (%d.%d.%d) than was shipped with Tessel %d.%d.%d.",
                   order > 0 ? "a newer" : "an older", displayname ? displayname : filename, int(v.major),
                   int(v.minor), int(v.third), int(kRuntimeMajor), int(kRuntimeMinor), int(kRuntimePatch));
        object_bug(nullptr, "Please verify your installation and your search paths.");
    }
    return int16_t(order);
}
