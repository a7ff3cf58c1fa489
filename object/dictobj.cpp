// Named dictionaries: registration in the "dictionary" namespace, lookups
// that retain, release, and the symbols that stand for object atoms when
// atoms leave an object (a dictionary's reference "obj:dictionary:name",
// placeholders for what cannot be named).
//
// Every user of a name holds one registration count, taken by registering the
// name again or by dictobj_findregistered_retain (find and retain under one
// hold of the global lock) and given back with freeobject. A dictionary
// leaving an outlet goes as "dictionary" and its name; an unnamed one is
// registered under a unique name first and stays registered while its owner
// keeps it.
#include "object/dictobj_internal.h"

#include <string>

#include "kernel/posting.h"
#include "kernel/thread_state.h"
#include "object/dictionary_record.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using tessel::kernel::postError;

namespace tessel::object {

t_symbol *dictionaryNamespace() {
    static t_symbol *const s = gensym("dictionary");
    return s;
}

const DictobjSymbols &dictobjSymbols() {
    static const DictobjSymbols s{gensym("<dictionary-object>"), gensym("<atomarray-object>"),
                                  gensym("<string-object>"), gensym("<other-object>")};
    return s;
}

t_symbol *dictionaryReference(t_symbol *name) {
    if (!name) return nullptr;
    if (t_symbol *ref = reg_object_objname(dictionaryNamespace(), name)) return ref;
    postError("could not create registered object single symbol for %s", name->s_name);
    return gensym((std::string("obj:dictionary:") + name->s_name).c_str());
}

t_symbol *objectAtomSymbol(t_object *o, bool registering) {
    const DictobjSymbols &p = dictobjSymbols();
    if (isDictionary(o)) {
        auto *d = reinterpret_cast<t_dictionary *>(o);
        // A name given out here takes no count: nothing would give it back.
        if (t_symbol *name = dictobj_namefromptr(d)) return dictionaryReference(name);
        if (!registering) return p.dictionary;
        t_symbol *name = nullptr;
        t_dictionary *registered = dictobj_register(d, &name);
        if (registered != d) return p.dictionary;
        return dictionaryReference(name);
    }
    if (isAtomArray(o)) return p.atomarray;
    if (isStringObject(o)) return p.string;
    return p.other;
}

} // namespace tessel::object

using namespace tessel::object;

t_dictionary *dictobj_register(t_dictionary *d, t_symbol **name) {
    if (!d || !name) return nullptr;
    if (!*name || !(*name)->s_name[0]) *name = symbol_unique();
    return static_cast<t_dictionary *>(object_register(dictionaryNamespace(), *name, d));
}

t_max_err dictobj_unregister(t_dictionary *d) { return object_unregister(d); }

t_dictionary *dictobj_findregistered_retain(t_symbol *name) {
    if (!name) return nullptr;
    // Found and retained in one hold of the registry's lock, so the last
    // release elsewhere cannot free it in between.
    std::lock_guard<tessel::platform::RecursiveMutex> g(tessel::kernel::globalLock());
    auto *d = static_cast<t_object *>(object_findregistered(dictionaryNamespace(), name));
    if (!d || !isDictionary(d)) return nullptr;
    object_retain(d);
    return reinterpret_cast<t_dictionary *>(d);
}

t_dictionary *dictobj_findregistered_clone(t_symbol *name) {
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d) return nullptr;
    auto *copy = reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(d)));
    dictobj_release(d);
    return copy;
}

t_max_err dictobj_release(t_dictionary *d) {
    if (d) freeobject(reinterpret_cast<t_object *>(d));
    return KERNEL_ERR_NONE;
}

t_symbol *dictobj_namefromptr(t_dictionary *d) {
    t_symbol *ns = nullptr, *name = nullptr;
    if (!d || object_findregisteredbyptr(&ns, &name, d) != KERNEL_ERR_NONE) return nullptr;
    return ns == dictionaryNamespace() ? name : nullptr;
}

t_atom_long dictobj_atom_safety(t_atom *a) {
    if (!a || a->a_type != ATOMTYPE_OBJ) return 0;
    atom_setsym(a, objectAtomSymbol(a->a_w.w_obj, false));
    return 1;
}
