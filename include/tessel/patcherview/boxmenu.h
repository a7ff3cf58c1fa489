/* The popup pieces of a box in a patcher view: its inlet menu and its
 * modify menu, built from the interface file's menus "boxinletmenu" and
 * "modifymenu" with the choices the view gives for the box, and the round
 * button a box shows beside it to open its modify menu. The component
 * arguments are the box's component in that view and the view's canvas. */
#ifndef TESSEL_PATCHERVIEW_BOXMENU_H
#define TESSEL_PATCHERVIEW_BOXMENU_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* The round button in a 14 by 14 square: a filled circle in the interface
 * colour "patcher_circle_fill" with a triangle in "patcher_circle_outline",
 * darkened while the mouse is over it or it is pressed. */
TESSEL_API void circlebutton_paint(t_jgraphics *g, long mouseover, long buttondown);
/* Show the menu over the box and send the choice to its command's target. */
TESSEL_API void boxcomponent_popup_inletmenu(void *boxcomponent, t_object *view);
TESSEL_API void boxmenu_popupmodify(void *boxcomponent, void *canvas);

TESSEL_END_DECLS

#endif
