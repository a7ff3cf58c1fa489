// Pasting an attribute value from a dictionary of copied attributes: the
// entry of the attribute's own name wins; otherwise the first entry whose
// value has the shape of the attribute's current value (so a colour copied
// from one attribute pastes onto another colour attribute).
#include "object/liveness.h"
#include "object/object_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"

#include <cstring>

using tessel::object::isLiveObject;

namespace {

bool isNumber(const t_atom &a) { return a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT; }

// Whether the candidate atoms fit the current value under the style.
bool fits(t_atom_long n, const t_atom *av, t_atom_long cn, const t_atom *cv, t_symbol *style) {
    if (n != cn || n <= 0) return false;
    if (style == gensym("onoff") && n == 1) return av[0].a_type == ATOMTYPE_LONG && av[0].a_w.w_long <= 1;
    if (style == gensym("rgba") && n == 4) {
        if (av[0].a_type != ATOMTYPE_FLOAT) return false;
        for (t_atom_long i = 0; i < n; ++i)
            if (atom_getfloat(av + i) > 1.0) return false;
        return true;
    }
    for (t_atom_long i = 0; i < n; ++i) {
        if (av[i].a_type == cv[i].a_type) continue;
        if (isNumber(av[i]) && isNumber(cv[i])) continue;
        return false;
    }
    return true;
}

struct Keys {
    t_symbol **keys = nullptr;
    t_atom_long count = 0;
    ~Keys() {
        if (keys) sysmem_freeptr(keys);
    }
};

} // namespace

t_max_err dictionary_pasteattr(t_dictionary *d, t_object *obj, t_symbol *attrname) {
    if (!d || !attrname || !isLiveObject(obj)) return KERNEL_ERR_GENERIC;
    t_object *attr = object_attr_get(obj, attrname);
    bool fill = attr && object_attr_getlong(attr, gensym("fill")) != 0;
    Keys keys;
    dictionary_getkeys(d, &keys.count, &keys.keys);
    const size_t nameLength = std::strlen(attrname->s_name);
    for (t_atom_long i = 0; i < keys.count; ++i) {
        t_symbol *key = keys.keys[i];
        t_atom_long n = 0;
        t_atom *av = nullptr;
        if (key == attrname) {
            if (dictionary_getatoms(d, key, &n, &av) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
            return object_attr_setvalueof(obj, attrname, n, av);
        }
        // The parts of a fill ("bgfillcolor_color", ...) travel with it.
        if (fill && std::strncmp(key->s_name, attrname->s_name, nameLength) == 0 &&
            dictionary_getatoms(d, key, &n, &av) == KERNEL_ERR_NONE)
            object_attr_setvalueof(obj, key, n, av);
    }

    t_object *target = obj;
    if (!attr) {
        t_object *inner = tessel::object::heldObjectOf(obj);
        if (inner && isLiveObject(inner) && (attr = object_attr_get(inner, attrname))) target = inner;
    }
    if (!attr) return KERNEL_ERR_GENERIC;
    t_atom_long cn = 0;
    t_atom *cv = nullptr;
    if (object_attr_getvalueof(target, attrname, &cn, &cv) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    t_symbol *style = object_attr_getsym(attr, gensym("style"));
    t_max_err result = KERNEL_ERR_GENERIC;
    for (t_atom_long i = 0; i < keys.count; ++i) {
        t_atom_long n = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, keys.keys[i], &n, &av) != KERNEL_ERR_NONE) continue;
        if (!fits(n, av, cn, cv, style)) continue;
        result = object_attr_setvalueof(obj, attrname, n, av);
        break;
    }
    if (cv) sysmem_freeptr(cv);
    return result;
}
