// Typed attributes of commands: a command of enumerated items may carry
// attributes (a tempo, a zoom, a font) that other code sets; setting one
// moves the check mark from the items matching the old value to those
// matching the new one, matched by position, by number or by name.
#include <cstdlib>
#include <string>

#include "app/menu_registry.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysmenu.h"

using namespace tessel::app;

namespace {

// Users never see or set these attributes; only code does.
constexpr int32_t kCommandAttrFlags =
    ATTR_FLAG_NO_GET | ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_GET | ATTR_FLAG_USER_NO_SET;

bool matches(t_jmenu *menu, t_jmenuitem *item, long index, t_symbol *kind, const t_atom *value) {
    if (kind == gensym("index")) return atom_gettype(value) != ATOMTYPE_SYM && index == long(atom_getlong(value));
    char raw[1536] = "";
    sysmenu_gettext(menu->native, item->position, raw);
    std::string text = plainItemText(raw);
    if (kind == gensym("number")) {
        if (atom_gettype(value) == ATOMTYPE_SYM) return false;
        char *end = nullptr;
        double n = std::strtod(text.c_str(), &end);
        return end != text.c_str() && n == atom_getfloat(value);
    }
    if (kind == gensym("name")) {
        t_symbol *s = atom_getsym(value);
        return s && *s->s_name && text == s->s_name;
    }
    return false;
}

// The filter sees the new value before it is stored: the old one is still
// the attribute's.
template <const char *Kind> t_max_err checkFilter(void *target, t_object *attr, t_atom_long ac, t_atom *av) {
    auto *c = static_cast<t_jcommand *>(target);
    auto *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    if (!c || !name) return 0;
    t_symbol *kind = gensym(Kind);
    t_atom_long oldc = 0;
    t_atom *oldv = nullptr;
    if (object_attr_getvalueof(c, name, &oldc, &oldv) == 0 && oldc > 0) jcommand_checkitems(c, kind, oldv, 0);
    sysmem_freeptr(oldv);
    if (ac > 0 && av) jcommand_checkitems(c, kind, av, 1);
    return 0;
}
constexpr char kIndex[] = "index";
constexpr char kNumber[] = "number";
constexpr char kName[] = "name";

} // namespace

void jcommand_checkitems(t_jcommand *c, t_symbol *kind, const t_atom *value, long state) {
    if (!c || !kind || !value) return;
    forEachItemInMenusOf(c, [&](t_jmenu *menu, t_jmenuitem *item, long index) {
        if (matches(menu, item, index, kind, value)) sysmenu_checkitem(menu->native, item->position, state ? 1 : 0);
    });
}

void jcommand_addattribute(t_jcommand *c, t_dictionary *d) {
    if (!c || !d) return;
    t_symbol *name = nullptr, *type = nullptr;
    if (dictionary_getsym(d, gensym("name"), &name) != 0 || !name || !*name->s_name) return;
    dictionary_getsym(d, gensym("type"), &type);
    t_atom zero;
    atom_setlong(&zero, 0);
    if (object_addattr_atoms(c, name->s_name, gensym("atom"), kCommandAttrFlags, 1, &zero) != 0) return;
    auto *attr = static_cast<t_object *>(object_attr_get(c, name));
    if (!attr) return;
    if (type == gensym(kIndex))
        attr_addfilterset_proc(attr, reinterpret_cast<method>(checkFilter<kIndex>));
    else if (type == gensym(kNumber))
        attr_addfilterset_proc(attr, reinterpret_cast<method>(checkFilter<kNumber>));
    else if (type == gensym(kName))
        attr_addfilterset_proc(attr, reinterpret_cast<method>(checkFilter<kName>));
}
