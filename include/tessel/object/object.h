/* Objects: allocated for a class, made by class name, called by selector
 * and freed in a fixed order. */
#ifndef TESSEL_OBJECT_OBJECT_H
#define TESSEL_OBJECT_OBJECT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API void *object_alloc(t_class *c);
TESSEL_API void *object_new(t_symbol *name_space, t_symbol *classname, ...);
TESSEL_API void freeobject(t_object *x);
TESSEL_API t_max_err object_free(void *x);

TESSEL_API void *object_method(void *x, t_symbol *s, ...);
TESSEL_API void *object_method_imp(void *x, void *sym, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                                   void *p7, void *p8);
TESSEL_API t_class *object_class(void *x);
TESSEL_API t_symbol *object_classname(void *x);
TESSEL_API t_messlist *object_mess(t_object *x, t_symbol *s);

TESSEL_API void *method_true(void *x);
TESSEL_API void *method_false(void *x);

TESSEL_END_DECLS

#endif
