// Checking a dictionary against a template: every key of the template must
// be present with a value, equal to the template's unless the template
// says "*". Nested dictionaries are checked the same way, level by level.
#include <cstring>

#include "object/dictionary_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictobj.h"

using tessel::object::isDictionary;

namespace {

// The text of a symbol or string atom (a string read through a typed
// getter has become a symbol), or null.
const char *textOf(const t_atom &a) {
    if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym) return a.a_w.w_sym->s_name;
    if (atomisstring(&a)) return string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj));
    return nullptr;
}

bool sameAtom(const t_atom &want, const t_atom &have) {
    const char *wt = textOf(want), *ht = textOf(have);
    if (wt || ht) return wt && ht && std::strcmp(wt, ht) == 0;
    if (want.a_type != have.a_type) return false;
    if (want.a_type == ATOMTYPE_LONG) return want.a_w.w_long == have.a_w.w_long;
    if (want.a_type == ATOMTYPE_FLOAT) return want.a_w.w_float == have.a_w.w_float;
    if (want.a_type != ATOMTYPE_OBJ) return want.a_w.w_sym == have.a_w.w_sym;
    t_object *w = want.a_w.w_obj, *h = have.a_w.w_obj;
    if (w == h) return true;
    if (isDictionary(w) && isDictionary(h))
        return dictobj_validate(reinterpret_cast<t_dictionary *>(w), reinterpret_cast<t_dictionary *>(h)) != 0;
    return false;
}

} // namespace

t_atom_long dictobj_validate(t_dictionary *templatedict, t_dictionary *d) {
    if (!templatedict || !d) return 0;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(templatedict, &n, &keys) != KERNEL_ERR_NONE) return 0;
    t_atom_long ok = 1;
    for (t_atom_long i = 0; i < n && ok; ++i) {
        t_atom_long wc = 0, hc = 0;
        t_atom *wv = nullptr, *hv = nullptr;
        // Values are read without turning strings into symbols.
        if (dictionary_getatoms_ext(d, keys[i], 0, &hc, &hv) != KERNEL_ERR_NONE || hc <= 0 || !hv) {
            ok = 0;
            break;
        }
        if (dictionary_getatoms_ext(templatedict, keys[i], 0, &wc, &wv) != KERNEL_ERR_NONE || wc <= 0 || !wv) {
            ok = 0;
            break;
        }
        const char *first = textOf(wv[0]);
        if (first && std::strcmp(first, "*") == 0) continue;
        // Every atom counts, and so does their number.
        if (wc != hc) {
            ok = 0;
            break;
        }
        for (t_atom_long j = 0; j < wc && ok; ++j)
            if (!sameAtom(wv[j], hv[j])) ok = 0;
    }
    if (keys) dictionary_freekeys(templatedict, n, keys);
    return ok;
}
