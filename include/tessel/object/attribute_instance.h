/* Instance attributes: attributes an object carries in its own table (obex
 * "attributes"), found before its class's, and the attributes of attributes
 * an object adds to its own copy of an attribute. */
#ifndef TESSEL_OBJECT_ATTRIBUTE_INSTANCE_H
#define TESSEL_OBJECT_ATTRIBUTE_INSTANCE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Stores the attribute (owned) under its name, replacing one of that name,
 * and notifies "attr_added"; -2 for null arguments or a nameless attribute,
 * -1 when the table cannot be made. */
TESSEL_API t_max_err object_addattr(void *x, t_object *attr);
/* Gives the object its own copy of an attribute it takes from its class. */
TESSEL_API t_max_err object_attr_enforcelocal(void *x, t_symbol *attrname);
/* Adds an attribute to the object's own copy of one of its attributes. */
TESSEL_API t_max_err object_attr_addattr(void *x, t_symbol *attrname, t_object *attr);

TESSEL_END_DECLS

#endif
