/* Patcher views: one view of one patcher (class "patcherview"), binding the
 * patcher to its editing canvas and to the window that shows it. Main
 * thread only. */
#ifndef TESSEL_PATCHERVIEW_PATCHERVIEW_H
#define TESSEL_PATCHERVIEW_PATCHERVIEW_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* The view of the first canvas found at the screen point (the component
 * there or one of its parents), else null. */
TESSEL_API t_object *patcherview_findpatcherview(int x, int y);
/* The drawing context of the paint in progress in the view: box and cord
 * components set it while they paint, and an object's "paint" reads it.
 * Setting: -1 for a null view, else 0. */
TESSEL_API t_max_err patcherview_set_jgraphics(t_object *view, t_jgraphics *g);
TESSEL_API t_jgraphics *patcherview_get_jgraphics(t_object *view);
/* Makes the view's root view visible and selects the tab that shows the
 * view: 0, or -1 without a window, frame or such a tab. */
TESSEL_API t_max_err patcherview_revealintab(t_object *view);

TESSEL_END_DECLS

#endif
