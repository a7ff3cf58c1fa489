/* Reference pages: what the documentation says of an object class. The
 * runtime keeps no class reference information, so both queries answer
 * null (no information) and their callers carry on without it. */
#ifndef TESSEL_BROWSER_REFPAGE_H
#define TESSEL_BROWSER_REFPAGE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The class reference dictionary of an object's class, or of the class of
 * that name; a dictionary would be the caller's to free. */
TESSEL_API t_dictionary *object_refpage_get_class_info(t_object *x);
TESSEL_API t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *classname);

TESSEL_END_DECLS

#endif
