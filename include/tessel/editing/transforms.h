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

TESSEL_END_DECLS

#endif
