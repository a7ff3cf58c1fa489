// The Object Defaults window is the single-object inspector over the global
// defaults object: the object answers the inspector's questions about the
// window's title, colour, size, tab bar, toolbar and common tab, and fills
// the menu of the skins that "loadskin" reads.
#include "editing/object_defaults.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tessel/app/jmenu.h"
#include "tessel/app/translation.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/atom.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::editing {

namespace {

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

void *title(t_object *, t_symbol **out) {
    if (out) *out = gensym(str_tr("Object Defaults"));
    return nullptr;
}

void *colour(t_object *, double *r, double *g, double *b, double *a) {
    for (double *c : {r, g, b})
        if (c) *c = 0.9;
    if (a) *a = 1.0;
    return nullptr;
}

// The size only: the window keeps the position it is given.
void *rect(t_object *, double *, double *, double *w, double *h) {
    if (w) *w = 500;
    if (h) *h = 400;
    return nullptr;
}

void *clueclass(t_object *, t_symbol **out) {
    if (out) *out = gensym("defaults");
    return nullptr;
}

void *tabheight(t_object *, double *out) {
    if (out) *out = 30;
    return nullptr;
}

void *tabextras(t_object *, const char **out) {
    static const char extras[] = "@scrollmode 1 @tabcolor 0.9 0.9 0.9 1.";
    if (out) *out = extras;
    return nullptr;
}

void *toolbarid(t_object *, t_symbol **out) {
    if (out) *out = gensym("defaultswindow");
    return nullptr;
}

void *customize(t_object *, t_object *inspector) {
    if (inspector) object_attr_setfloat(inspector, gensym("name_width"), 240.0);
    return nullptr;
}

// Its common tab shows the patchers' own defaults (their category).
void *commontabname(t_object *, t_symbol **out) {
    if (out) *out = gensym(str_tr("Patcher"));
    return nullptr;
}

// The filter of its common tab: the rows of the patchers' own defaults.
bool patcherDefaultRow(t_object *row) {
    t_symbol *name = nullptr;
    t_object *defaults = nullptr;
    object_method(row, gensym("getname"), &name);
    object_method(row, gensym("getfirstobject"), &defaults);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (!name || !defaults ||
        object_attr_attr_getvalueof(defaults, name, gensym("category"), &ac, &av) != KERNEL_ERR_NONE)
        return false;
    const bool patcher = ac >= 1 && av && atom_getsym(av) == gensym("Patcher");
    sysmem_freeptr(av);
    return patcher;
}

void *commontabfilter(t_object *, bool (**out)(t_object *)) {
    if (out) *out = patcherDefaultRow;
    return nullptr;
}

// The skins of the settings folder, by name, for the "loadskin" menu: the
// chosen item's text is the name "loadskin" reads.
void *listskinfiles(t_object *, t_jmenu *menu, t_jcommand *command) {
    if (!command) return nullptr;
    jmenu_clearenums(menu, command);
    const t_pathid folder = defaults_settingsfolder();
    if (!menu || !folder) return nullptr;
    t_pathfolder *walk = path_openfolder(folder);
    if (!walk) return nullptr;
    static const std::string suffix = ".tesseldefaults";
    std::vector<std::string> names;
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(walk, &type, name, 0)) {
        const std::string file = name;
        if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    path_closefolder(walk);
    std::sort(names.begin(), names.end());
    for (const std::string &skin : names) jmenu_addenum(menu, command, skin.c_str());
    return nullptr;
}

} // namespace

void defaults_addwindowmethods(t_class *c) {
    class_addmethod(c, fn(title), "inspector_title", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(colour), "inspector_color", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(rect), "inspector_rect", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(clueclass), "inspector_clueclass", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(tabheight), "inspector_tabheight", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(tabextras), "inspector_tabextras", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(toolbarid), "inspector_toolbarid", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(customize), "inspector_customize", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(commontabname), "inspector_getcommontabname", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(commontabfilter), "inspector_getcommontabfiltermethod", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(listskinfiles), "listskinfiles", ATOMTYPE_CANT, 0);
}

} // namespace tessel::editing
