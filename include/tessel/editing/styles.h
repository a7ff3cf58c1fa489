/* The style menu: the styles an object can take (none, the local styles of
 * its patcher, the library's and the factory's), and the style a chosen
 * item names. Main thread only. */
#ifndef TESSEL_EDITING_STYLES_H
#define TESSEL_EDITING_STYLES_H

#include "tessel/graphics/types.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A new popup menu for the object (null without one), each item's id
 * combined with `base` by bitwise or: "No Style" (1), then under their
 * headers the local styles (2000 + i), the library styles (4000 + i) and
 * the factory styles (6000 + i), sorted by name; a style based on another
 * reads "name (based on parent)". *row is the row of the current style
 * (-1 when it is not listed) counting every item, separator and header,
 * *section the section it is in. The caller shows and destroys the menu. */
TESSEL_API t_jpopupmenu *style_getmenu(t_object *context, t_symbol *current, long base, long *row, long *section);
/* The style name of a chosen item (its id without the base): the empty
 * symbol for "No Style", a library style first copied into the object's
 * patcher under the name it has there; null for an id past its list. */
TESSEL_API void style_handlemenu(t_object *context, long id, t_symbol **name);

TESSEL_END_DECLS

#endif
