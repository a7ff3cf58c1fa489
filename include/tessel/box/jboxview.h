/* Boxes that show a live patcher view inside their rectangle: the embedded
 * patcher box, and any box whose object answers "candisplayview" with true
 * (a class declared with JBOX_VIEWHOST). For each view of the box's patcher
 * the box's object gives an inner view ("getboxview"), which the box keeps
 * in step with that outer view: lock, scroll bars, zoom, presentation and
 * the contents offset. The box's record of this lives in its object
 * extension under "jboxview" and adds the eight view-host attributes
 * ("viewvisibility", "offset", "lockeddragscroll", "clickthrough",
 * "enablehscroll", "enablevscroll", "bgmode", "border") to the box.
 * Main thread only. */
#ifndef TESSEL_BOX_JBOXVIEW_H
#define TESSEL_BOX_JBOXVIEW_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Asks the box's object (the box when it holds none) "candisplayview"; the
 * first true answer gives the box its view-hosting record. */
TESSEL_API t_atom_long jbox_candisplayview(t_object *box);
/* Whether the box shows its view now ("viewvisibility"); 0 for a box that
 * cannot show one. */
TESSEL_API t_atom_long jbox_displaycontainingview(t_object *box);
/* The inner view the box shows in that outer patcher view, or null. */
TESSEL_API t_object *jboxview_getforview(t_object *box, t_object *patcherview);
/* Swaps the box's size between its own and the hosted view's as the view
 * is shown or hidden; the patcher view calls it when "viewvisibility"
 * changes. */
TESSEL_API void jboxview_updaterects(t_object *box);

TESSEL_END_DECLS

#endif
