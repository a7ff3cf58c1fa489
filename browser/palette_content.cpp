// The palette's content from the registry and the plug-ins found.
#include "browser/palette_content.h"

#include <cstring>
#include <set>
#include <string>

#include "browser/object_data.h"
#include "files/plugin_loading.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::browser {

namespace {
namespace palette_known {

// Builds the palette's content dictionary from the classes registered at the time of the call.
// Plug-ins on the search path are loaded first, so that their classes are there when the object
// data is read; then up to six categories become dictionaries with a name, a colour and two class
// lists. The set of names already tried lasts as long as the program, so a later call attempts
// only names it has not met.
constexpr const char kPluginSuffix[] = ".tse64";
constexpr t_atom_long kInterfaceObject = 1;

// Light colours that stand out on the palette's dark grey, one per tab.
constexpr double kCategoryColours[kPaletteMostCategories][3] = {
    {0.55, 0.78, 0.98}, {0.98, 0.75, 0.45}, {0.62, 0.90, 0.60},
    {0.95, 0.62, 0.72}, {0.80, 0.70, 0.96}, {0.92, 0.90, 0.55},
};

// Each plug-in file on the search path is loaded once (as making a box of
// its class would), so the box classes it brings are registered; a file
// that brings none is not tried again.
void loadFoundPlugins() {
    // Holds class names, not paths: a file of the same name in a second folder counts as tried.
    static std::set<std::string> tried;
    t_pathnode **list = path_searchlist();
    for (t_pathnode *node = list ? *list : nullptr; node; node = node->next) {
        t_pathfolder *folder = path_openfolder(node->id);
        if (!folder) continue;
        t_fourcc type = 0;
        char name[MAX_PATH_CHARS];
        while (path_foldernextfile(folder, &type, name, 0)) {
            const size_t n = std::strlen(name), suffix = sizeof kPluginSuffix - 1;
            // The match is on the exact case, and a file named by the suffix alone is skipped.
            // "foo.tse64" has 9 characters, 6 of them suffix, which leaves the class name "foo".
            if (n <= suffix || std::strcmp(name + n - suffix, kPluginSuffix) != 0) continue;
            const std::string classname(name, n - suffix);
            // The name is recorded before the load, so a failed load is not repeated either.
            if (!tried.insert(classname).second) continue;
            if (!class_findbyname(gensym("box"), gensym(classname.c_str())))
                files::boxClassAvailable(classname.c_str());
        }
        path_closefolder(folder);
    }
}

void appendNames(t_dictionary *d, const char *key, const std::vector<t_symbol *> &names) {
    std::vector<t_atom> atoms(names.size());
    for (size_t i = 0; i < names.size(); ++i) atom_setsym(&atoms[i], names[i]);
    dictionary_appendatoms(d, gensym(key), t_atom_long(atoms.size()), atoms.data());
}

t_dictionary *knownContent() {
    loadFoundPlugins();
    t_dictionary *content = dictionary_new();
    if (!content) return nullptr;
    std::vector<t_atom> categories;
    for (const dataview::ObjectDataCategory &c : objdata_filter(nullptr, nullptr, 0, 0, nullptr)) {
        // Counts the dictionaries made so far, which also keeps the colour index below within the
        // table. A category whose dictionary could not be made uses up neither a place nor a
        // colour.
        if (int(categories.size()) == kPaletteMostCategories) break;
        std::vector<t_symbol *> primary, secondary;
        for (const dataview::ObjectDataItem &item : c.items)
            (item.flags & kInterfaceObject ? primary : secondary).push_back(item.name);
        t_dictionary *d = dictionary_new();
        if (!d) continue;
        dictionary_appendsym(d, gensym("name"), c.name);
        const double *rgb = kCategoryColours[categories.size()];
        t_atom colour[4];
        for (int i = 0; i < 3; ++i) atom_setfloat(colour + i, rgb[i]);
        atom_setfloat(colour + 3, 1.0);
        dictionary_appendatoms(d, gensym("color"), 4, colour);
        appendNames(d, "primary_classes", primary);
        appendNames(d, "secondary_classes", secondary);
        t_atom a;
        atom_setobj(&a, d);
        categories.push_back(a);
    }
    dictionary_appendatoms(content, gensym("categories"), t_atom_long(categories.size()), categories.data());
    return content;
}

} // namespace palette_known
} // namespace


t_dictionary *palette_knowncontent() { return palette_known::knownContent(); }

} // namespace tessel::browser
