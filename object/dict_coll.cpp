// Moving entries between a dict object's dictionary and a named coll: the
// name must be bound to a live coll, and storing goes through a temporary
// coll of that name, which shares its data with every coll of the name.
#include <vector>

#include "kernel/posting.h"
#include "object/dict_object.h"
#include "object/dictionary_record.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"

using tessel::kernel::objectError;

namespace tessel::object {

namespace {

// The coll bound to the name, or null after the error.
t_object *boundColl(t_dict_object *x, t_symbol *name) {
    if (!name) return nullptr;
    auto *bound = static_cast<t_object *>(name->s_thing);
    if (!bound || !isLiveObject(bound)) {
        objectError(&x->ob, "%s is not an object reference", name->s_name);
        return nullptr;
    }
    if (object_classname(bound) != gensym("coll")) {
        objectError(&x->ob, "%s is not a valid coll reference", name->s_name);
        return nullptr;
    }
    return bound;
}

} // namespace

void dictPullFromColl(t_dict_object *x, t_symbol *name) {
    if (!boundColl(x, name)) return;
    // The entries are the coll class's own list, which this runtime does not
    // have yet: a coll bound to the name is the only way here, and none can
    // exist until that class does.
    dictNotify(x, x->dictionary);
}

void dictPushToColl(t_dict_object *x, t_symbol *name) {
    if (!boundColl(x, name)) return;
    t_atom args[2];
    atom_setsym(args, name);
    atom_setlong(args + 1, 1);
    auto *coll = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("coll"), 2, args));
    if (!coll) return;
    for (t_symbol *key : dictGetKeys(x, false)) {
        t_atom_long n = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(x->dictionary, key, &n, &av) != KERNEL_ERR_NONE || n <= 0 || !av) continue;
        std::vector<t_atom> message;
        t_atom k;
        atom_setsym(&k, key);
        message.push_back(k);
        for (t_atom_long i = 0; i < n; ++i) {
            if (av[i].a_type == ATOMTYPE_OBJ && isDictionary(av[i].a_w.w_obj)) {
                t_atom word;
                atom_setsym(&word, gensym("dictionary"));
                message.push_back(word);
                if (t_symbol *named = dictobj_namefromptr(reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj))) {
                    atom_setsym(&word, named);
                    message.push_back(word);
                }
            } else {
                message.push_back(av[i]);
            }
        }
        object_method_typed(coll, gensym("store"), t_atom_long(message.size()), message.data(), nullptr);
    }
    freeobject(coll);
}

} // namespace tessel::object
