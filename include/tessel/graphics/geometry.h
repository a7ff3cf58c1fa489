/* The value types of the drawing layer that cross every interface: a
 * rectangle, a point, a size (doubles in patcher coordinates) and a colour
 * (four doubles in 0..1). */
#ifndef TESSEL_GRAPHICS_GEOMETRY_H
#define TESSEL_GRAPHICS_GEOMETRY_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _rect {
    double x, y, width, height;
} t_rect;

typedef struct _pt {
    double x, y;
} t_pt;

typedef struct _size {
    double width, height;
} t_size;

typedef struct _jrgba {
    double red, green, blue, alpha;
} t_jrgba;

TESSEL_END_DECLS

#endif
