/* Per-object methods: methods an object carries of its own (obex
 * "methods", selector to method object). Adding one makes every object of
 * the class look for its own methods first, then the class's. */
#ifndef TESSEL_OBJECT_OBJECT_METHODS_H
#define TESSEL_OBJECT_OBJECT_METHODS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Argument types: a zero-ended list of ATOMTYPE codes, at most 7 kept.
 * 0, -2 for a null object, -1 when the method cannot be stored. */
TESSEL_API t_max_err object_addmethod(void *x, method m, const char *name, ...);
/* Remove the method object (delete frees it); 0, -1 when the object has
 * no table, -2 for null arguments. */
TESSEL_API t_max_err object_deletemethod(void *x, t_symbol *s);
TESSEL_API t_max_err object_chuckmethod(void *x, t_symbol *s);

TESSEL_END_DECLS

#endif
