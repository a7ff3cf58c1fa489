/* The console: its entry point, where every posted text arrives from any
 * thread, already formatted, and the calls that take the user from an
 * object to the patcher window where it stands. */
#ifndef TESSEL_INSPECTOR_CONSOLE_H
#define TESSEL_INSPECTOR_CONSOLE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Appends the text as one console entry of the kind (0 post, 1 error,
 * 2 warning, 3 bug) for the object (may be null). The flags tell how the
 * entry joins the row being built: 1 end the row first, 2 append the text
 * after a blank, 4 emit the row now (left open for further appends), 8 end
 * the row when the object changes; every posting call passes 7, one row
 * per post. Any thread; the text is copied. */
TESSEL_API void object_poststring(t_object *x, int32_t kind, int32_t flags, const char *text);
/* Makes the console on first use and opens its window. Main thread. */
TESSEL_API void postwindow_show(void);

/* The patcher view that shows the object's patcher, or null. With open set
 * the view is brought on screen (a patcher shown only inside a "bpatcher"
 * box gets a window of its own). Main thread. */
TESSEL_API t_object *object_reveal(t_object *x, t_atom_long open);
/* Reveals the first object and highlights the boxes of the objects in its
 * view; the annotation is null or an atom holding a string object. At most
 * 256 objects are marked. */
TESSEL_API void object_show(long count, t_object **objects, t_atom *annotation);
/* Highlights the objects' boxes in the view ("tinge"). */
TESSEL_API void patcherview_tingeboxes(t_object *view, long count, t_object **objects, t_atom *annotation);
/* Opens the inspector on the boxes of the objects in the view that
 * reveals the first one; objects without a box are left out. */
TESSEL_API void object_inspect(long count, t_object **objects);
/* The console has no position of its own: both 0, and 0. */
TESSEL_API int16_t post_getpos(int16_t *x, int16_t *y);

TESSEL_END_DECLS

#endif
