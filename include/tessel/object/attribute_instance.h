/* Instance attributes: attributes an object carries in its own table (obex
 * "attributes"), found before its class's; attributes of attributes (the
 * instance attributes of an attribute object: "label", "save", "disabled",
 * ...), added to an object's own copy of an attribute or to a class
 * attribute shared by every instance; and the per-object disabled state. */
#ifndef TESSEL_OBJECT_ATTRIBUTE_INSTANCE_H
#define TESSEL_OBJECT_ATTRIBUTE_INSTANCE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Stores the attribute (owned) under its name, replacing one of that name,
 * and notifies "attr_added"; -2 for null arguments or a nameless attribute,
 * -1 when the table cannot be made. */
TESSEL_API t_max_err object_addattr(void *x, t_object *attr);
/* Make an "attribute" object holding the value given and add it; -1 when
 * none could be made. */
TESSEL_API t_max_err object_addattr_atoms(void *x, const char *attrname, t_symbol *type, int32_t flags,
                                          t_atom_long ac, t_atom *av);
TESSEL_API t_max_err object_addattr_format(void *x, const char *attrname, t_symbol *type, int32_t flags,
                                           const char *fmt, ...);
TESSEL_API t_max_err object_addattr_parse(void *x, const char *attrname, t_symbol *type, int32_t flags,
                                          const char *parsestr);
/* Notifies "attr_deleted" (the attribute is still readable then), removes
 * the attribute and frees it; chuck removes without freeing. 0; -1 when the
 * object has no table; -2 for null arguments. */
TESSEL_API t_max_err object_deleteattr(void *x, t_symbol *attrname);
TESSEL_API t_max_err object_chuckattr(void *x, t_symbol *attrname);
/* Gives the object its own copy of an attribute it takes from its class. */
TESSEL_API t_max_err object_attr_enforcelocal(void *x, t_symbol *attrname);

/* Attributes of attributes. The object forms first give the object its own
 * copy of the attribute, so the change stays with this object; the class
 * forms change the class attribute that every instance shares. */
TESSEL_API t_max_err object_attr_addattr(void *x, t_symbol *attrname, t_object *attr);
TESSEL_API t_max_err object_attr_addattr_atoms(void *x, const char *attrname, const char *attrname2, t_symbol *type,
                                               int32_t flags, t_atom_long ac, t_atom *av);
TESSEL_API t_max_err object_attr_addattr_format(void *x, const char *attrname, const char *attrname2,
                                                t_symbol *type, int32_t flags, const char *fmt, ...);
TESSEL_API t_max_err object_attr_addattr_parse(void *x, const char *attrname, const char *attrname2, t_symbol *type,
                                               int32_t flags, const char *parsestr);
TESSEL_API t_max_err class_attr_addattr(t_class *c, t_symbol *attrname, t_object *attr);
TESSEL_API t_max_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *attrname2,
                                              t_symbol *type, int32_t flags, t_atom_long ac, t_atom *av);
TESSEL_API t_max_err class_attr_addattr_format(t_class *c, const char *attrname, const char *attrname2,
                                               t_symbol *type, int32_t flags, const char *fmt, ...);
TESSEL_API t_max_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *attrname2,
                                              t_symbol *type, int32_t flags, const char *parsestr);
/* Class attributes of the class "attribute" holding the value given. */
TESSEL_API t_max_err class_addattr_atoms(t_class *c, const char *attrname, t_symbol *type, int32_t flags,
                                         t_atom_long ac, t_atom *av);
TESSEL_API t_max_err class_addattr_format(t_class *c, const char *attrname, t_symbol *type, int32_t flags,
                                          const char *fmt, ...);
TESSEL_API t_max_err class_addattr_parse(t_class *c, const char *attrname, t_symbol *type, int32_t flags,
                                         const char *parsestr);
/* The attribute's attribute object, or null. */
TESSEL_API t_object *object_attr_attr_get(void *x, t_symbol *attrname, t_symbol *attrname2);
TESSEL_API t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *attrname2);
/* Values of an attribute's attribute (the object's own copy when it has
 * one, else the class attribute; no copy is made). -1 when missing. */
TESSEL_API t_max_err object_attr_attr_getvalueof(void *x, t_symbol *attrname, t_symbol *attrname2, t_atom_long *ac,
                                                 t_atom **av);
TESSEL_API t_max_err object_attr_attr_setvalueof(void *x, t_symbol *attrname, t_symbol *attrname2, t_atom_long ac,
                                                 t_atom *av);
TESSEL_API t_max_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *attrname2,
                                                t_atom_long *ac, t_atom **av);
TESSEL_API t_max_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *attrname2,
                                                t_atom_long ac, t_atom *av);

/* Per-object disabled state. setdisabled needs the attribute to exist (-1
 * else) and notifies "attr_setdisabled". getdisabled: the object's own
 * state, for a user-interface object without one its box's object's, else
 * the attribute's own attribute "disabled". */
TESSEL_API t_max_err object_attr_setdisabled(void *x, t_symbol *attrname, int32_t flag);
TESSEL_API t_atom_long object_attr_getdisabled(void *x, t_symbol *attrname);
/* The attribute's answer to "usercanget", 0 when there is no attribute. */
TESSEL_API t_atom_long object_attr_usercanget(void *x, t_symbol *attrname);

TESSEL_END_DECLS

#endif
