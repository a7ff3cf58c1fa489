/* Box transforms: a method of a box class that gives the box dictionary of
 * a box to take a box's place, declared with a label for menus and an
 * optional enabler method. */
#ifndef TESSEL_EDITING_TRANSFORMS_H
#define TESSEL_EDITING_TRANSFORMS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Registers the method under the name (a direct call) and marks its method
 * object with "transformlabel" and, when given, "transformenabler". */
TESSEL_API void class_addtransform(t_class *c, method m, const char *name, const char *enabler, const char *label);

/* The default transform, registered for a transform declared without a
 * method: *result becomes the box dictionary that the text of its method
 * object's "transform" attribute describes, else null. */
TESSEL_API void transform_fromattribute(t_object *box, t_symbol *name, t_dictionary **result);

/* "Changed Attributes to Arguments": the box dictionary of an object box
 * whose text carries, as "@" arguments, the attributes of its object that
 * were set since it was made or are frozen. *result takes it (the caller
 * frees it), and it is returned; null when the box has no text. */
TESSEL_API t_dictionary *transform_changedattrs_apply(t_object *box, t_symbol *name, t_dictionary **result);

/* Declares that transform on a class, with its enabler's name and label. */
TESSEL_API void class_addtransform_changedattrs(t_class *c);

TESSEL_END_DECLS

#endif
