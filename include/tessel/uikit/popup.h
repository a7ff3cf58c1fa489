/* Popups for objects: a bubble with a text shown beside an object's box in
 * a patcher view. A handle keeps one bubble and reuses it for every show
 * until the bubble hides itself; the next show makes a new one. Main
 * thread only. */
#ifndef TESSEL_UIKIT_POPUP_H
#define TESSEL_UIKIT_POPUP_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _popup t_popup;

/* A new handle, without a bubble yet. */
TESSEL_API t_popup *popup_new(void);
/* Shows the text beside the box in the view (the object asked for its
 * canvas with "patchercomponent"); nothing when the view has no canvas or
 * the box no component there. */
TESSEL_API void popup_show(t_popup *popup, t_object *box, t_object *view, const char *text);
/* Deletes the bubble when it still exists, then the handle; null is
 * allowed. */
TESSEL_API void popup_free(t_popup *popup);

TESSEL_END_DECLS

#endif
