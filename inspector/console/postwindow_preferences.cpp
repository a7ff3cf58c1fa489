// The console's settings kept as preferences of `tessel` (category
// "Windows", not shown in the Preferences window): where its window stands,
// its font name and size; and its column widths, kept in a file of their
// own, "tesselwindow.tesselpref", one key per column of the list (0 for a
// hidden column). The values live in the console's settings; the
// preferences reach them through these accessors. Main thread only.
#include <algorithm>

#include "box/box_internal.h"
#include "inspector/console/postwindow.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::inspector {

namespace {

constexpr const char *kColumnWidthsFile = "tesselwindow.tesselpref";
constexpr double kSmallestWindowSide = 100;

t_symbol *sym(const char *s) { return gensym(s); }

// While the window is open its own rectangle is the answer.
t_max_err getRect(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom *a = box::getterAtoms(ac, av, 4);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    const ConsoleSettings &s = consoleSettings();
    double r[4] = {s.rect[0], s.rect[1], s.rect[2], s.rect[3]};
    if (s.visible && s.visibleview) {
        t_atom_long n = 0;
        t_atom *v = nullptr;
        if (object_attr_getvalueof(s.visibleview, sym("rect"), &n, &v) == KERNEL_ERR_NONE && n >= 4)
            for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(v + i);
        if (v) sysmem_freeptr(v);
    }
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, r[i]);
    return KERNEL_ERR_NONE;
}

t_max_err setRect(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 4 || !av) return KERNEL_ERR_NONE;
    double *r = consoleSettings().rect;
    for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(av + i);
    r[2] = std::max(r[2], kSmallestWindowSide);
    r[3] = std::max(r[3], kSmallestWindowSide);
    return KERNEL_ERR_NONE;
}

t_max_err getFontname(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom *a = box::getterAtoms(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setsym(a, consoleSettings().fontname);
    return KERNEL_ERR_NONE;
}

// A symbol or a string object; anything else makes the name empty.
t_max_err setFontname(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    t_symbol *name = sym("");
    if (ac > 0 && av) {
        if (av->a_type == ATOMTYPE_SYM && av->a_w.w_sym) name = av->a_w.w_sym;
        else if (av->a_type == ATOMTYPE_OBJ && av->a_w.w_obj && object_classname(av->a_w.w_obj) == sym("string"))
            name = gensym(string_getptr(reinterpret_cast<t_string *>(av->a_w.w_obj)));
    }
    consoleSettings().fontname = name;
    return KERNEL_ERR_NONE;
}

t_max_err getFontsize(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom *a = box::getterAtoms(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(a, t_atom_long(consoleSettings().fontsize));
    return KERNEL_ERR_NONE;
}

t_max_err setFontsize(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    if (ac > 0 && av) {
        const t_atom_long size = atom_getlong(av);
        if (size > 0) consoleSettings().fontsize = double(size);
    }
    return KERNEL_ERR_NONE;
}

} // namespace

void postwindow_definepreferences() {
    static bool defined = false;
    if (defined) return;
    defined = true;
    using M = method;
    preferences_define("tesselwindow_rect", "atom", "Tessel Window Location", "rect", "Windows", 0, M(getRect),
                       M(setRect), PREFERENCE_INVISIBLE);
    preferences_define("tesselwindow_fontname", "symbol", "Tessel Window Font Name", "font", "Windows", 0,
                       M(getFontname), M(setFontname), PREFERENCE_INVISIBLE);
    preferences_define("tesselwindow_fontsize", "long", "Tessel Window Font Size", nullptr, "Windows", 0,
                       M(getFontsize), M(setFontsize), PREFERENCE_INVISIBLE);
}

t_dictionary *postwindow_readcolumnwidths() {
    t_dictionary *d = nullptr;
    if (preferences_readdictionary(kColumnWidthsFile, &d) != KERNEL_ERR_NONE) return nullptr;
    return d;
}

void postwindow_writecolumnwidths(t_dictionary *widths) {
    if (widths) preferences_writedictionary(widths, kColumnWidthsFile);
}

} // namespace tessel::inspector
