/* Attribute arguments: among an object's creation arguments, a symbol that
 * begins with "@" names an attribute and the atoms after it, up to the next
 * such symbol, are its values. Constructors apply them at their end with
 * attr_args_process; boxes carry them in their dictionary instead. Counts
 * are read as signed 16-bit numbers. */
#ifndef TESSEL_OBJECT_ATTR_ARGS_H
#define TESSEL_OBJECT_ATTR_ARGS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The index of the first "@" symbol, or the count. */
TESSEL_API int32_t attr_args_offset(int16_t ac, t_atom *av);
/* Sends each group to the object as the message named after its attribute;
 * a group naming no attribute users may set is reported and skipped. */
TESSEL_API void attr_args_process(void *x, int16_t ac, t_atom *av);
/* Stores each group in the dictionary under its name: one value as that
 * atom, several as an atom array; a group without values stores nothing. */
TESSEL_API void attr_args_dictionary(t_dictionary *d, int16_t ac, t_atom *av);
/* Applies a box dictionary: its "style" first, then every entry that names
 * an attribute of the object that is not a box attribute; then clears the
 * set-since-creation marks. */
TESSEL_API void attr_dictionary_process(void *x, t_dictionary *d);
/* Reports "invalid attribute %s" for each key (other than "#P") that is not
 * an attribute of the object, or is a box attribute. */
TESSEL_API void attr_dictionary_check(void *x, t_dictionary *d);
/* Clears the set-since-creation mark of every attribute of the object. */
TESSEL_API void object_attr_clearsetflags(void *x);

TESSEL_END_DECLS

#endif
