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

/* 1 when the method or attribute object is not documented for its owner:
 * marked "undocumented" or "obsolete", or naming the owner's help name among
 * the first 32 of its "undocumentedfor"; else 0. */
TESSEL_API char object_refpage_method_is_undocumented(t_object *owner, t_object *item);
/* 1 when the item's "groupreference" is set; the owner is not read. */
TESSEL_API char object_refpage_method_is_groupreference(t_object *owner, t_object *item);
/* The page name of a class: the reference bar, the help and the plug-ins
 * map class names through it. */
TESSEL_API t_symbol *refpage_classname_resolve(t_symbol *classname);

TESSEL_END_DECLS

#endif
