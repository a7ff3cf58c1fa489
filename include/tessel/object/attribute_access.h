/* Attribute access through objects: whether a selector names an attribute
 * getter ("get" and the name) or setter (the name) of an object, and its
 * accessor function. */
#ifndef TESSEL_OBJECT_ATTRIBUTE_ACCESS_H
#define TESSEL_OBJECT_ATTRIBUTE_ACCESS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The accessor for the selector, or null; *attr receives the attribute and
 * *get is 1 for a getter, 0 for a setter. */
TESSEL_API method object_attr_method(t_object *x, t_symbol *methodname, t_object **attr, int64_t *get);

TESSEL_END_DECLS

#endif
