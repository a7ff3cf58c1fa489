// Saved searches run through the installed runner, read back row by row.
#include "browser/saved_search.h"

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::browser {

namespace {
SavedSearchRunner installed = nullptr;

// A string value of a row dictionary, or null when it has none.
const char *rowText(t_dictionary *row, const char *key) {
    t_atom a;
    if (dictionary_getatom(row, gensym(key), &a) != KERNEL_ERR_NONE) return nullptr;
    if (atom_gettype(&a) == ATOMTYPE_SYM) return atom_getsym(&a)->s_name;
    const char *s = nullptr;
    return dictionary_getstring(row, gensym(key), &s) == KERNEL_ERR_NONE ? s : nullptr;
}
} // namespace

void setSavedSearchRunner(SavedSearchRunner runner) { installed = runner; }

std::vector<std::pair<std::string, std::string>> savedSearchRows(const char *text) {
    std::vector<std::pair<std::string, std::string>> rows;
    if (!installed || !text) return rows;
    t_dictionary *result = dictionary_new();
    installed(text, result);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(result, gensym("sqlresult"), &ac, &av) == KERNEL_ERR_NONE) {
        for (t_atom_long i = 0; i < ac; ++i) {
            auto *row = reinterpret_cast<t_dictionary *>(atom_getobj(av + i));
            if (!row || object_classname(row) != gensym("dictionary")) continue;
            const char *name = rowText(row, "_filename");
            if (!name) continue;
            const char *folder = rowText(row, "_path");
            rows.emplace_back(name, folder ? folder : "");
        }
    }
    object_free(result);
    return rows;
}

} // namespace tessel::browser
