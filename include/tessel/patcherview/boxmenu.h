/* The popup pieces of a box in a patcher view: the round button a box
 * shows beside it to open its modify menu. */
#ifndef TESSEL_PATCHERVIEW_BOXMENU_H
#define TESSEL_PATCHERVIEW_BOXMENU_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* The round button in a 14 by 14 square: a filled circle in the interface
 * colour "patcher_circle_fill" with a triangle in "patcher_circle_outline",
 * darkened while the mouse is over it or it is pressed. */
TESSEL_API void circlebutton_paint(t_jgraphics *g, long mouseover, long buttondown);

TESSEL_END_DECLS

#endif
