// The element-name table: category -> (identifier -> translated label),
// read once at start-up and only read afterwards (main thread). Readers of
// the file skip what does not have the expected shape and post nothing.
#include "tessel/uikit/elements.h"
#include "uikit/elements.h"

#include "tessel/app/translation.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

namespace {

t_hashtab *table = nullptr;
const char *const kFileName = "tesselelements.json";

// The atoms of an array entry, or none.
bool arrayOf(t_dictionary *d, const char *key, t_atom_long *ac, t_atom **av) {
    t_object *array = nullptr;
    if (dictionary_getatomarray(d, gensym(key), &array) != KERNEL_ERR_NONE || !array) return false;
    int32_t n = 0;
    if (atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &n, av) != KERNEL_ERR_NONE) return false;
    *ac = n;
    return true;
}

t_dictionary *dictionaryAtom(const t_atom &a) {
    if (a.a_type != ATOMTYPE_OBJ || !a.a_w.w_obj || object_classname(a.a_w.w_obj) != gensym("dictionary"))
        return nullptr;
    return reinterpret_cast<t_dictionary *>(a.a_w.w_obj);
}

} // namespace

void elements_addcategory(t_dictionary *category) {
    t_symbol *name = nullptr;
    if (!table || dictionary_getsym(category, gensym("class"), &name) != KERNEL_ERR_NONE || !name) return;
    t_hashtab *entries = hashtab_new(0);
    if (!entries) return;
    hashtab_flags(entries, COLLFLAG_DATA);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (arrayOf(category, "elements", &ac, &av))
        for (t_atom_long i = 0; i < ac; ++i) {
            t_dictionary *entry = dictionaryAtom(av[i]);
            t_symbol *id = nullptr, *label = nullptr;
            if (!entry || dictionary_getsym(entry, gensym("id"), &id) != KERNEL_ERR_NONE || !id) continue;
            if (dictionary_getsym(entry, gensym("label"), &label) != KERNEL_ERR_NONE || !label) continue;
            hashtab_storeflags(entries, id, reinterpret_cast<t_object *>(symbol_tr(label)), COLLFLAG_DATA);
        }
    // A later category of the name replaces the earlier one whole.
    hashtab_delete(table, name);
    hashtab_store(table, name, reinterpret_cast<t_object *>(entries));
}

t_max_err elements_parse(const char *filename, t_pathid folder) {
    t_dictionary *d = nullptr;
    const t_max_err err = dictionary_read(filename, folder, &d);
    if (err != KERNEL_ERR_NONE) return err;
    if (!d) return KERNEL_ERR_GENERIC;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (arrayOf(d, "tesselelements", &ac, &av))
        for (t_atom_long i = 0; i < ac; ++i)
            if (t_dictionary *category = dictionaryAtom(av[i])) elements_addcategory(category);
    object_free(d);
    return KERNEL_ERR_NONE;
}

// The file of a folder, or the entry of the open container a positive path
// identifier names; the path layer looks in either.
t_max_err elements_read(t_pathid folder) {
    if (!table) table = hashtab_new(0);
    if (!table) return KERNEL_ERR_GENERIC;
    t_fileinfo info;
    if (path_fileinfo(kFileName, folder, &info) != 0) return KERNEL_ERR_GENERIC;
    return elements_parse(kFileName, folder);
}

void elements_init(void) {
    t_pathid folder = 0;
    if (path_sysnameinpath("interfaces", &folder) != 0) return;
    if (!table) table = hashtab_new(0);
    elements_read(folder);
}

t_max_err elements_lookup(t_symbol *category, t_symbol *id, const char **text) {
    if (!text) return KERNEL_ERR_GENERIC;
    *text = id ? id->s_name : "";
    t_object *entries = nullptr;
    t_symbol *label = nullptr;
    if (!table || !category || !id || hashtab_lookup(table, category, &entries) != KERNEL_ERR_NONE || !entries ||
        hashtab_lookupsym(reinterpret_cast<t_hashtab *>(entries), id, &label) != KERNEL_ERR_NONE || !label)
        return KERNEL_ERR_GENERIC;
    *text = label->s_name;
    return KERNEL_ERR_NONE;
}
