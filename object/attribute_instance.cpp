// Instance attributes: an object's own attribute table in its obex; the
// local copy of a class attribute that an object makes before it changes
// the attribute's own attributes, so the change stays with that object;
// attributes of class attributes; and the per-object disabled state.
#include <cstdarg>

#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/symbol.h"
#include "object/class_record.h"
#include "object/format.h"
#include "object/attribute.h"
#include "object/liveness.h"
#include "object/obex.h"
#include "object/object_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/typed_call_family.h"

using tessel::kernel::interned;
using tessel::kernel::objectError;

using namespace tessel::object;

namespace {

// Lets an object carry attributes of its own beside those of its class. Its attribute table and
// its table of disabled flags sit in the obex under symbol keys, are created on the first write
// and are reached through tableIn. Adding to an object ends in addInstanceAttribute, which stores,
// then marks kept lookup answers as outdated, then notifies; the atoms, format and parse variants
// differ only in how the attribute's value is built. An attribute is an object too, so the same
// calls put attributes on attributes, either on one object's local copy or on the one the class
// shares.
constexpr int32_t kInstanceSlots = 3;

t_hashtab *tableIn(void *x, t_symbol *key, bool make) {
    void *t = nullptr;
    // The own table is read as the attribute lookups read it, not handed
    // out through object_obex_lookup: what is stored into it here moves
    // the attribute state counter when answers about it are kept.
    if (key == interned<"attributes">()) t = isLiveObject(x) ? obexAttributeTable(static_cast<t_object *>(x)) : nullptr;
    else object_obex_lookup(x, key, &t);
    // Without make, null simply means that there is no table yet, so a read never creates one.
    if (t || !make) return static_cast<t_hashtab *>(t);
    t_hashtab *fresh = hashtab_new(kInstanceSlots);
    if (!fresh) return nullptr;
    // Until the store succeeds the obex does not hold the new table, so a failure leaves it to be
    // freed here.
    if (object_obex_store(x, key, fresh) != KERNEL_ERR_NONE) {
        freeobject(reinterpret_cast<t_object *>(fresh));
        return nullptr;
    }
    return fresh;
}

t_hashtab *ownTable(void *x, bool make) { return tableIn(x, interned<"attributes">(), make); }
// This table maps names to longs while the other maps them to attribute objects, so the two must
// keep separate keys.
t_hashtab *disabledTable(void *x, bool make) { return tableIn(x, interned<"disabledattrs">(), make); }

// The new attribute from its atoms, freed again when adding it fails.
template <typename Add> t_max_err addMade(t_object *attr, Add add) {
    // Null means the attribute could not be made, so there is nothing to add or free.
    if (!attr) return KERNEL_ERR_GENERIC;
    t_max_err err = add(attr);
    if (err != KERNEL_ERR_NONE) freeobject(attr);
    return err;
}

// With freeIt the attribute is announced and destroyed. Without it only the key goes and the
// attribute lives on, so whoever calls object_chuckattr should already hold a pointer to it.
t_max_err removeAttr(void *x, t_symbol *name, bool freeIt) {
    if (!x || !name) return KERNEL_ERR_INVALID_PTR;
    t_hashtab *t = ownTable(x, false);
    if (!t) return KERNEL_ERR_GENERIC;
    t_object *attr = nullptr;
    // A name the table does not hold counts as already removed and succeeds; an object with no
    // table of its own is reported as an error.
    if (hashtab_lookup(t, name, &attr) != KERNEL_ERR_NONE || !attr) return KERNEL_ERR_NONE;
    // Told first: listeners may still read the attribute.
    if (freeIt) object_notify(x, interned<"attr_deleted">(), attr);
    if (freeIt) hashtab_delete(t, name);
    else hashtab_chuckkey(t, name);
    // This comes after the table has changed, so that an answer looked up before the removal is
    // not taken for a current one.
    attributeChangedIfReliedOn(static_cast<t_object *>(x));
    return KERNEL_ERR_NONE;
}

} // namespace

namespace tessel::object {

t_max_err addInstanceAttribute(void *x, t_object *attr, bool tell) {
    // Neither pointer is used before it is known to be a live object, since the name lookup and
    // the obex access both reach into them.
    if (!x || !attr || !isLiveObject(x) || !isLiveObject(attr)) return KERNEL_ERR_INVALID_PTR;
    t_symbol *name = attributeName(attr);
    if (!name) return KERNEL_ERR_INVALID_PTR;
    t_hashtab *t = ownTable(x, true);
    if (!t) return KERNEL_ERR_GENERIC;
    // On failure the attribute still belongs to the caller; addMade and object_attr_enforcelocal
    // free it for that reason.
    if (hashtab_store(t, name, attr) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    obexOwnAttributesChanged(static_cast<t_object *>(x));
    attributeChangedIfReliedOn(static_cast<t_object *>(x));
    // Listeners are told last, when a lookup of the name already finds the new attribute.
    if (tell) object_notify(x, interned<"attr_added">(), attr);
    return KERNEL_ERR_NONE;
}

} // namespace tessel::object

t_max_err object_addattr(void *x, t_object *attr) { return addInstanceAttribute(x, attr, true); }

// Makes sure the object has its own copy of the named attribute, so that later changes to it do
// not reach the class's. Repeated calls are harmless: an existing own attribute ends the work at
// once.
t_max_err object_attr_enforcelocal(void *x, t_symbol *name) {
    if (!x || !name || !isLiveObject(x)) return KERNEL_ERR_INVALID_PTR;
    t_object *own = nullptr;
    if (t_hashtab *t = ownTable(x, false); t && hashtab_lookup(t, name, &own) == KERNEL_ERR_NONE && own)
        return KERNEL_ERR_NONE;
    // Nothing of that name is in the object's own table, so what is found here belongs elsewhere
    // and must be cloned, not stored as it is.
    t_object *found = object_attr_get(x, name);
    t_object *copy = found ? object_clone(found) : nullptr;
    // Covers both an unknown name and an attribute that could not be cloned.
    if (!copy) {
        objectError(nullptr, "object_attr_enforcelocal: could not enforce %s in %s", name->s_name,
                    object_classname(x)->s_name);
        return KERNEL_ERR_GENERIC;
    }
    // The copy goes in through the public call, so listeners get "attr_added" even though the
    // object already answered to this name.
    if (object_addattr(x, copy) != KERNEL_ERR_NONE) {
        freeobject(copy);
        return KERNEL_ERR_GENERIC;
    }
    return KERNEL_ERR_NONE;
}

t_max_err object_attr_addattr(void *x, t_symbol *name, t_object *attr) {
    if (object_attr_enforcelocal(x, name) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    t_object *own = nullptr;
    t_hashtab *t = ownTable(x, false);
    // The search is repeated in the object's own table and not through object_attr_get, so the new
    // attribute can only land on the local copy.
    if (!t || hashtab_lookup(t, name, &own) != KERNEL_ERR_NONE || !own) return KERNEL_ERR_GENERIC;
    return object_addattr(own, attr) == KERNEL_ERR_NONE ? t_max_err(KERNEL_ERR_NONE) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err object_addattr_atoms(void *x, const char *name, t_symbol *type, int32_t flags, t_atom_long ac,
                               t_atom *av) {
    if (!x || !name) return KERNEL_ERR_INVALID_PTR;
    return addMade(attribute_new_atoms(name, type, flags, ac, av), [x](t_object *a) { return object_addattr(x, a); });
}

t_max_err object_addattr_format(void *x, const char *name, t_symbol *type, int32_t flags, const char *fmt, ...) {
    // The variable arguments are turned into atoms here and then take the same path as
    // object_addattr_atoms. The result stays in scope until that call returns, since its atoms are
    // passed by pointer.
    MadeAtoms m;
    va_list ap;
    va_start(ap, fmt);
    // The error is kept and tested only after va_end, which must run whether or not the format
    // could be read.
    m.err = atomSetFormatV(&m.ac, &m.av, fmt, ap);
    va_end(ap);
    return m.err == KERNEL_ERR_NONE ? object_addattr_atoms(x, name, type, flags, m.ac, m.av) : m.err;
}

t_max_err object_addattr_parse(void *x, const char *name, t_symbol *type, int32_t flags, const char *parsestr) {
    MadeAtoms m;
    m.parse(parsestr);
    return m.err == KERNEL_ERR_NONE ? object_addattr_atoms(x, name, type, flags, m.ac, m.av) : m.err;
}

t_max_err object_deleteattr(void *x, t_symbol *name) { return removeAttr(x, name, true); }
t_max_err object_chuckattr(void *x, t_symbol *name) { return removeAttr(x, name, false); }

t_max_err object_attr_addattr_atoms(void *x, const char *attrname, const char *attrname2, t_symbol *type,
                                    int32_t flags, t_atom_long ac, t_atom *av) {
    if (!x || !attrname || !attrname2) return KERNEL_ERR_INVALID_PTR;
    t_symbol *name = gensym(attrname);
    // The new attribute is freed if either step fails, making the local copy or adding to it.
    return addMade(attribute_new_atoms(attrname2, type, flags, ac, av),
                   [x, name](t_object *a) { return object_attr_addattr(x, name, a); });
}

t_max_err object_attr_addattr_format(void *x, const char *attrname, const char *attrname2, t_symbol *type,
                                     int32_t flags, const char *fmt, ...) {
    MadeAtoms m;
    va_list ap;
    va_start(ap, fmt);
    m.err = atomSetFormatV(&m.ac, &m.av, fmt, ap);
    va_end(ap);
    return m.err == KERNEL_ERR_NONE ? object_attr_addattr_atoms(x, attrname, attrname2, type, flags, m.ac, m.av)
                                    : m.err;
}

t_max_err object_attr_addattr_parse(void *x, const char *attrname, const char *attrname2, t_symbol *type,
                                    int32_t flags, const char *parsestr) {
    MadeAtoms m;
    m.parse(parsestr);
    return m.err == KERNEL_ERR_NONE ? object_attr_addattr_atoms(x, attrname, attrname2, type, flags, m.ac, m.av)
                                    : m.err;
}

// Changes the class's attribute itself, so the addition is shared by the objects that have no
// local copy. object_attr_addattr is the counterpart for a single object.
t_max_err class_attr_addattr(t_class *c, t_symbol *attrname, t_object *attr) {
    t_object *a = class_attr_get(c, attrname);
    if (!a) return KERNEL_ERR_GENERIC;
    return object_addattr(a, attr) == KERNEL_ERR_NONE ? t_max_err(KERNEL_ERR_NONE) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *attrname2, t_symbol *type,
                                   int32_t flags, t_atom_long ac, t_atom *av) {
    if (!c || !attrname || !attrname2) return KERNEL_ERR_INVALID_PTR;
    // The owner is looked up before anything is made, so an unknown name costs no allocation.
    t_object *owner = class_attr_get(c, gensym(attrname));
    if (!owner) return KERNEL_ERR_GENERIC;
    // Making the new attribute leaves the class's table alone: the owner
    // found above is the one class_attr_addattr would find.
    return addMade(attribute_new_atoms(attrname2, type, flags, ac, av), [owner](t_object *a) {
        return object_addattr(owner, a) == KERNEL_ERR_NONE ? t_max_err(KERNEL_ERR_NONE) : t_max_err(KERNEL_ERR_GENERIC);
    });
}

t_max_err class_attr_addattr_format(t_class *c, const char *attrname, const char *attrname2, t_symbol *type,
                                    int32_t flags, const char *fmt, ...) {
    MadeAtoms m;
    va_list ap;
    va_start(ap, fmt);
    m.err = atomSetFormatV(&m.ac, &m.av, fmt, ap);
    va_end(ap);
    return m.err == KERNEL_ERR_NONE ? class_attr_addattr_atoms(c, attrname, attrname2, type, flags, m.ac, m.av)
                                    : m.err;
}

t_max_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *attrname2, t_symbol *type,
                                   int32_t flags, const char *parsestr) {
    MadeAtoms m;
    m.parse(parsestr);
    return m.err == KERNEL_ERR_NONE ? class_attr_addattr_atoms(c, attrname, attrname2, type, flags, m.ac, m.av)
                                    : m.err;
}

t_max_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, int32_t flags, t_atom_long ac,
                              t_atom *av) {
    if (!c || !name) return KERNEL_ERR_INVALID_PTR;
    // This goes into the class's table through class_addattr, without an "attr_added" notice. It
    // belongs before class_register, which makes that table read-only.
    return addMade(attribute_new_atoms(name, type, flags, ac, av), [c](t_object *a) { return class_addattr(c, a); });
}

t_max_err class_addattr_format(t_class *c, const char *name, t_symbol *type, int32_t flags, const char *fmt, ...) {
    MadeAtoms m;
    va_list ap;
    va_start(ap, fmt);
    m.err = atomSetFormatV(&m.ac, &m.av, fmt, ap);
    va_end(ap);
    return m.err == KERNEL_ERR_NONE ? class_addattr_atoms(c, name, type, flags, m.ac, m.av) : m.err;
}

t_max_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, int32_t flags, const char *parsestr) {
    MadeAtoms m;
    m.parse(parsestr);
    return m.err == KERNEL_ERR_NONE ? class_addattr_atoms(c, name, type, flags, m.ac, m.av) : m.err;
}

t_object *object_attr_attr_get(void *x, t_symbol *attrname, t_symbol *attrname2) {
    t_object *a = object_attr_get(x, attrname);
    return a ? object_attr_get(a, attrname2) : nullptr;
}

t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *attrname2) {
    t_object *a = class_attr_get(c, attrname);
    return a ? object_attr_get(a, attrname2) : nullptr;
}

t_max_err object_attr_attr_getvalueof(void *x, t_symbol *attrname, t_symbol *attrname2, t_atom_long *ac,
                                      t_atom **av) {
    t_object *a = object_attr_get(x, attrname);
    // When the outer attribute is unknown, the caller's count and pointer are left as they were.
    return a ? object_attr_getvalueof(a, attrname2, ac, av) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err object_attr_attr_setvalueof(void *x, t_symbol *attrname, t_symbol *attrname2, t_atom_long ac,
                                      t_atom *av) {
    t_object *a = object_attr_get(x, attrname);
    return a ? object_attr_setvalueof(a, attrname2, ac, av) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *attrname2, t_atom_long *ac,
                                     t_atom **av) {
    t_object *a = class_attr_get(c, attrname);
    return a ? object_attr_getvalueof(a, attrname2, ac, av) : t_max_err(KERNEL_ERR_GENERIC);
}

// Writes to the attribute the class shares, so the new value is not confined to one object.
t_max_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *attrname2, t_atom_long ac,
                                     t_atom *av) {
    t_object *a = class_attr_get(c, attrname);
    return a ? object_attr_setvalueof(a, attrname2, ac, av) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err object_attr_setdisabled(void *x, t_symbol *name, int32_t flag) {
    // The name must belong to a known attribute before the table is made, so flags do not pile up
    // for names that mean nothing.
    t_object *attr = object_attr_get(x, name);
    if (!attr) return KERNEL_ERR_GENERIC;
    t_hashtab *t = disabledTable(x, true);
    if (!t) return KERNEL_ERR_GENERIC;
    // Enabling stores a 0 and keeps the entry. That explicit 0 is what lets an object override an
    // attribute whose own "disabled" is set.
    hashtab_storelong(t, name, flag ? 1 : 0);
    object_notify(x, interned<"attr_setdisabled">(), attr);
    return KERNEL_ERR_NONE;
}

t_atom_long object_attr_getdisabled(void *x, t_symbol *name) {
    if (!isLiveObject(x) || !name) return 0;
    t_hashtab *t = disabledTable(x, false);
    // A UI object without flags of its own answers with those of the object it holds. The
    // comparison with x skips a second look at the same table when it holds itself.
    if (!t && (classOf(static_cast<t_object *>(x))->flags & CLASS_FLAG_UIOBJECT)) {
        t_object *boxed = heldObjectOf(static_cast<t_object *>(x));
        if (boxed && boxed != x) t = disabledTable(boxed, false);
    }
    // Once a table is found it decides alone: a name it lacks counts as enabled, and the
    // attribute's "disabled" is not consulted.
    if (t) {
        t_atom_long v = 0;
        return hashtab_lookuplong(t, name, &v) == KERNEL_ERR_NONE && v ? 1 : 0;
    }
    t_object *attr = object_attr_get(x, name);
    t_symbol *disabled = interned<"disabled">();
    // With no table at all, the attribute's own "disabled" attribute decides; its presence is
    // checked before its value is read, and absence means enabled.
    return attr && object_attr_get(attr, disabled) && object_attr_getlong(attr, disabled) ? 1 : 0;
}

t_atom_long object_attr_usercanget(void *x, t_symbol *name) {
    t_object *a = object_attr_get(x, name);
    // An unknown name is reported as not readable, the same answer as for an attribute the user
    // may not get.
    return a && attributeUserCan(a, true) ? 1 : 0;
}
