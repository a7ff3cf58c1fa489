// The parameter hub of a hub holder (a patcher), kept in the holder's
// extension table under "_parameter_hub" beside the holder's name tables:
// the name table (long name -> parameter object, registered in the
// namespace "parameter" in double quotes under the holder's hash name) and
// the reverse table (parameter object -> long name, bound to that name).
#include <vector>

#include "object/liveness.h"
#include "object/method_cast.h"
#include "params/param_object.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/params/hub.h"

using tessel::M;

namespace tessel::params {

namespace {

struct t_param_hub {
    t_object ob;
    void *obex;
    t_object *patcher;              // the holder, not owned
    t_dictionary *cachedParameters; // the patcher's "parameters" as read; owned
};

t_class *s_hubClass = nullptr;

void *newHub(t_object *patcher) {
    if (!s_hubClass) return nullptr;
    auto *h = static_cast<t_param_hub *>(object_alloc(s_hubClass));
    if (h) h->patcher = patcher;
    return h;
}

void freeHub(t_param_hub *h) {
    if (h->cachedParameters) object_free(h->cachedParameters);
    h->cachedParameters = nullptr;
}

t_hashtab *namesOfHub(t_param_hub *h) {
    return h->patcher ? static_cast<t_hashtab *>(object_findregistered(gensym("\"parameter\""), param_hashname(h->patcher)))
                      : nullptr;
}

// Every parameter object of the holder's name table.
std::vector<t_param_object *> parametersOf(t_param_hub *h) {
    std::vector<t_param_object *> out;
    t_hashtab *names = namesOfHub(h);
    int32_t n = 0;
    t_symbol **keys = nullptr;
    if (!names || hashtab_getkeys(names, &n, &keys) != KERNEL_ERR_NONE) return out;
    for (int32_t i = 0; i < n; ++i) {
        t_object *o = nullptr;
        if (hashtab_lookup(names, keys[i], &o) == KERNEL_ERR_NONE && isParamObject(o))
            out.push_back(reinterpret_cast<t_param_object *>(o));
    }
    if (keys) sysmem_freeptr(keys);
    return out;
}

// The patcher's "parameters": per box path the long name, short name and
// order of its parameter. Stale parameters have no box and are left out.
t_max_err appendToDictionary(t_param_hub *h, t_dictionary *d) {
    if (!d) return KERNEL_ERR_GENERIC;
    std::vector<t_param_object *> params = parametersOf(h);
    t_dictionary *out = nullptr;
    for (t_param_object *p : params) {
        t_object *valueof = p->owner ? static_cast<t_object *>(object_attr_get(p->owner, psym().valueof)) : nullptr;
        if (!valueof) continue;
        t_symbol *path = object_attr_getsym(valueof, psym().parameter_path);
        if (!path || path == psym().empty) continue;
        t_atom three[3];
        atom_setsym(three, p->parameter_longname);
        atom_setsym(three + 1, p->parameter_shortname);
        atom_setlong(three + 2, p->parameter_order);
        if (!out) out = dictionary_new();
        if (out) dictionary_appendatoms(out, path, 3, three);
        if (p->parameter_index >= 0) object_attr_setlong(p, psym().parameter_dirty, 0);
    }
    if (out) dictionary_appenddictionary(d, psym().parameters, reinterpret_cast<t_object *>(out));
    return KERNEL_ERR_NONE;
}

t_dictionary *restoreFromDictionary(t_param_hub *h, t_dictionary *d) {
    if (h->cachedParameters) object_free(h->cachedParameters);
    h->cachedParameters = d ? dictionary_clone(d) : nullptr;
    return h->cachedParameters;
}

// The names a box saved under its path, taken once; else what a stale
// parameter that last stood at the path kept.
t_atomarray *cachedValsForBoxpath(t_param_hub *h, t_symbol *path) {
    if (!path) return nullptr;
    if (h->cachedParameters && dictionary_hasentry(h->cachedParameters, path)) {
        t_atomarray *out = nullptr;
        t_object *o = nullptr;
        if (dictionary_entryisatomarray(h->cachedParameters, path) &&
            dictionary_getatomarray(h->cachedParameters, path, &o) == KERNEL_ERR_NONE && o) {
            // Names as symbols: the file's texts come as string objects.
            int32_t n = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &av);
            std::vector<t_atom> atoms(av, av + n);
            for (t_atom &a : atoms)
                if (atom_gettype(&a) == ATOMTYPE_OBJ && object_classname(atom_getobj(&a)) == psym().stringClass)
                    param_atom_normalize(&a, &a, 0);
            out = atomarray_new(t_atom_long(atoms.size()), atoms.data());
        } else {
            t_atom a;
            if (dictionary_getatom(h->cachedParameters, path, &a) == KERNEL_ERR_NONE) {
                param_atom_normalize(&a, &a, 0);
                out = atomarray_new(1, &a);
            }
        }
        dictionary_deleteentry(h->cachedParameters, path);
        return out;
    }
    for (t_param_object *p : parametersOf(h)) {
        if (p->last_boxpath != path || (p->parameter_bogus != kParamStale && p->parameter_bogus != kParamReplaced))
            continue;
        t_atom atoms[4];
        atom_setsym(atoms, p->parameter_longname);
        atom_setsym(atoms + 1, p->parameter_shortname);
        atom_setlong(atoms + 2, p->parameter_order);
        t_atom_long n = 3;
        if (p->cached_count > 0 && p->cached_value)
            if (t_atomarray *value = atomarray_new(p->cached_count, p->cached_value)) {
                atom_setobj(atoms + 3, value);
                n = 4;
            }
        return atomarray_new(n, atoms);
    }
    return nullptr;
}

// The holder's name tables, made on first demand.
void makeNameTables(t_object *patcher) {
    t_symbol *h = param_hashname(patcher);
    t_symbol *ns = gensym("\"parameter\"");
    if (object_findregistered(ns, h)) return;
    t_hashtab *names = hashtab_new(0);
    if (!names) return;
    // The table refers to parameter objects; it owns none of them.
    hashtab_flags(names, COLLFLAG_REF);
    object_register(ns, h, names);
    object_obex_storeflags(patcher, psym()._parameter_hash, names, 0);
    t_hashtab *reverse = hashtab_new(0);
    if (reverse) hashtab_flags(reverse, COLLFLAG_DATA);
    h->s_thing = reinterpret_cast<t_object *>(reverse);
}

} // namespace

void param_hub_initclass() {
    if (s_hubClass) return;
    t_class *c = class_new("param_hub", M(newHub), M(freeHub), int32_t(sizeof(t_param_hub)), nullptr, ATOMTYPE_CANT, 0);
    if (!c) return;
    class_obexoffset_set(c, int32_t(offsetof(t_param_hub, obex)));
    class_addmethod(c, M(appendToDictionary), "appendtodictionary", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(restoreFromDictionary), "restorefromdictionary", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(cachedValsForBoxpath), "getcachedvalsforboxpath", ATOMTYPE_CANT, 0);
    if (class_register(psym().nobox, c) == KERNEL_ERR_NONE) s_hubClass = c;
}

} // namespace tessel::params

using namespace tessel::params;

t_object *param_hub_get(t_object *patcher, t_atom_long create) {
    if (!patcher) return nullptr;
    t_symbol *key = psym()._parameter_hub;
    t_object *hub = nullptr;
    if (object_obex_lookup(patcher, key, &hub) == KERNEL_ERR_NONE && hub) return hub;
    if (!create) return nullptr;
    makeNameTables(patcher);
    hub = static_cast<t_object *>(object_new(psym().nobox, psym().param_hub, patcher));
    if (!hub) return nullptr;
    if (object_obex_storeflags(patcher, key, hub, 0) != KERNEL_ERR_NONE) {
        object_free(hub); // the patcher could not take it
        return nullptr;
    }
    object_attach_byptr_register(patcher, hub, psym().nobox);
    return hub;
}
