/* Rectangles and colours in object attributes: a rectangle is four float
 * values (x, y, width, height), a colour four (red, green, blue, alpha). */
#ifndef TESSEL_PATCHER_GEOMETRY_ATTRIBUTES_H
#define TESSEL_PATCHER_GEOMETRY_ATTRIBUTES_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* -1 when an argument is null or the attribute does not hold exactly four
 * values, the read's error when it fails (the output is then unchanged),
 * else 0. */
TESSEL_API t_max_err object_attr_get_rect(t_object *o, t_symbol *name, t_rect *rect);
TESSEL_API t_max_err object_attr_getcolor(t_object *o, t_symbol *name, t_jrgba *color);

TESSEL_END_DECLS

#endif
