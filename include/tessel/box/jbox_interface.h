/* Box questions the patcher, the canvas and plug-ins ask of one box beyond
 * the record's own functions: its path through the patchers that hold it,
 * and which of its corners lie above a line. */
#ifndef TESSEL_BOX_JBOX_INTERFACE_H
#define TESSEL_BOX_JBOX_INTERFACE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The ids of the boxes that hold the box's patcher, outermost first, each
 * followed by "::", then the box's own id ("obj-7::obj-3"); a level whose
 * patcher is one instance of several carries its index ("obj-7.2::obj-3").
 * Null for a null box. */
TESSEL_API t_symbol *jbox_get_boxpath(t_object *box);
/* How many of the rectangle's corners (0 to 4) lie above the line through
 * (x1, y1) and (x2, y2) on screen; 0 for a vertical line. */
TESSEL_API t_atom_long jbox_rect_linecrossings(t_object *box, t_symbol *rectattr, double x1, double y1, double x2,
                                               double y2);

TESSEL_END_DECLS

#endif
