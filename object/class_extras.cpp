// Class extras as the interface sees them: stores and lookups in a class's
// extras table, adornments of other subsystems, the folder a class's file
// was loaded from, and the generated "get" messages that dump attributes.
#include "tessel/object/class_extras.h"

#include <cstring>

#include "kernel/memory.h"
#include "object/class_record.h"
#include "object/class_tables.h"
#include "object/liveness.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::object;

namespace {

// Interned at the first call and then reused, so the store and the lookup of the adornments table
// use the same key pointer.
t_symbol *sAdornments() {
    static t_symbol *const s = gensym("adornments");
    return s;
}

t_symbol *sFilevolume() {
    static t_symbol *const s = gensym("filevolume");
    return s;
}

// The handler of the generated "get" messages: the selector names the
// attribute after its first three characters.
void *dumpAttribute(t_object *x, t_symbol *s, t_atom_long, t_atom *) {
    // A bare "get" is refused too, as it would leave no attribute name: "getcolor" has 8
    // characters and yields "color", while "get" has 3 and fails.
    if (!s || std::strlen(s->s_name) <= 3 || std::strncmp(s->s_name, "get", 3) != 0)
        return reinterpret_cast<void *>(intptr_t(KERNEL_ERR_GENERIC));
    t_symbol *name = gensym(s->s_name + 3);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, name, &ac, &av) != KERNEL_ERR_NONE) {
        sysmem_freeptr(av);
        return reinterpret_cast<void *>(intptr_t(KERNEL_ERR_GENERIC));
    }
    // The atom count travels as a pointer-sized argument. The atoms are freed right after this
    // call, so a receiver that needs them later has to copy them.
    object_method_imp(x, gensym("dumpout"), name, reinterpret_cast<void *>(intptr_t(ac)), av, nullptr, nullptr,
                      nullptr, nullptr, nullptr);
    sysmem_freeptr(av);
    return nullptr;
}

} // namespace

t_max_err class_extra_storeflags(t_class *c, t_symbol *s, t_object *o, int32_t flags) {
    if (!c || !s || !o) return KERNEL_ERR_INVALID_PTR;
    t_max_err err = classExtraStore(c, s, o, flags);
    // Callers here never see the out-of-memory code: a failure to make the extras table reaches
    // them as the generic error.
    return err == KERNEL_ERR_OUT_OF_MEM ? t_max_err(KERNEL_ERR_GENERIC) : err;
}

// Flags of 0 hand the object to the class, which frees it when the key is replaced or removed.
t_max_err class_extra_store(t_class *c, t_symbol *s, t_object *o) { return class_extra_storeflags(c, s, o, 0); }

void *class_extra_lookup(t_class *c, t_symbol *s) {
    if (!c || !s) return nullptr;
    return classExtraLookup(c, s);
}

t_max_err class_addadornment(t_class *c, t_object *o) {
    if (!c || !o) return KERNEL_ERR_INVALID_PTR;
    // The table is made by the first adornment; class_adornment_get only looks, so asking never
    // creates one.
    t_hashtab *table = classExtraTable(c, sAdornments());
    if (!table) return KERNEL_ERR_INVALID_PTR;
    t_symbol *name = object_classname(o);
    // The adornment stays the caller's when the table cannot take it.
    return hashtab_store(table, name ? name : gensym(""), o);
}

void *class_adornment_get(t_class *c, t_symbol *classname) {
    auto *table = c ? static_cast<t_hashtab *>(classExtraLookup(c, sAdornments())) : nullptr;
    t_object *o = nullptr;
    if (!table || !classname || hashtab_lookup(table, classname, &o) != KERNEL_ERR_NONE) return nullptr;
    return o;
}

t_max_err class_setpath(t_class *c, t_pathid path) {
    if (!c) return KERNEL_ERR_GENERIC;
    // The path id is stored in the pointer value itself. COLLFLAG_DATA keeps the table from
    // treating that number as an object to free.
    return classExtraStore(c, sFilevolume(), reinterpret_cast<void *>(intptr_t(path)), COLLFLAG_DATA);
}

t_pathid class_getpath(t_class *c) {
    // A class without the entry reads as 0, the same as a stored path of 0, and class_box_fromfile
    // counts both as not from a file.
    void *v = c ? classExtraLookup(c, sFilevolume()) : nullptr;
    return t_pathid(intptr_t(v));
}

int32_t class_box_fromfile(t_symbol *classname) {
    t_class *c = classname ? class_getifloaded(gensym("box"), classname) : nullptr;
    return c && class_getpath(c) != 0 ? 1 : 0;
}

// Attributes that are skipped, or whose selector cannot be allocated, do not change the result.
t_max_err class_dumpout_wrap(t_class *c) {
    if (!c || !c->attributes) return KERNEL_ERR_GENERIC;
    int32_t n = 0;
    t_symbol **names = nullptr;
    hashtab_getkeys(c->attributes, &n, &names);
    for (int32_t i = 0; i < n; ++i) {
        t_object *attr = class_attr_get(c, names[i]);
        if (!attr || !object_method(attr, gensym("usercanget"))) continue;
        size_t len = std::strlen(names[i]->s_name);
        // Three bytes for the prefix and one for the terminator: "color" has length 5, so 9 bytes
        // hold "getcolor" and its zero.
        char *sel = sysmem_newptr(len + 4);
        if (!sel) continue;
        std::memcpy(sel, "get", 3);
        std::memcpy(sel + 3, names[i]->s_name, len + 1);
        // One handler serves every attribute because ATOMTYPE_GIMME passes it the selector, from
        // which it recovers the name.
        class_addmethod(c, reinterpret_cast<method>(dumpAttribute), sel, ATOMTYPE_GIMME, 0);
        sysmem_freeptr(sel);
    }
    sysmem_freeptr(names);
    return KERNEL_ERR_NONE;
}
