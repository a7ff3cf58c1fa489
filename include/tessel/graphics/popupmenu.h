/* Popup menus: built, styled and shown modally at a point, beside a
 * rectangle or next to a box in a patcher view. Showing returns the chosen
 * item id, 0 when the menu is dismissed. Coordinates are screen pixels. */
#ifndef TESSEL_GRAPHICS_POPUPMENU_H
#define TESSEL_GRAPHICS_POPUPMENU_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API t_jpopupmenu *jpopupmenu_create(void);
TESSEL_API void jpopupmenu_destroy(t_jpopupmenu *menu);
/* textcolor and icon may be null; the item is enabled when disabled is 0. */
TESSEL_API void jpopupmenu_additem(t_jpopupmenu *menu, int itemid, const char *utf8text, const t_jrgba *textcolor,
                                   int checked, int disabled, t_jsurface *icon);
/* The submenu is copied: the caller keeps and destroys its own. */
TESSEL_API void jpopupmenu_addsubmenu(t_jpopupmenu *menu, const char *utf8name, t_jpopupmenu *submenu, int disabled);
TESSEL_API void jpopupmenu_addseperator(t_jpopupmenu *menu);
TESSEL_API void jpopupmenu_addownerdrawitem(t_jpopupmenu *menu, int itemid, t_object *owner);
TESSEL_API void jpopupmenu_clear(t_jpopupmenu *menu);
TESSEL_API void jpopupmenu_setfont(t_jpopupmenu *menu, t_jfont *font);
/* A colour whose alpha is 0 leaves that setting alone. */
TESSEL_API void jpopupmenu_setcolors(t_jpopupmenu *menu, t_jrgba text, t_jrgba bg, t_jrgba highlightedtext,
                                     t_jrgba highlightedbg);
/* Style 1 is the only style. */
TESSEL_API void jpopupmenu_setstandardstyle(t_jpopupmenu *menu, long style, double fontsize, long margin);

TESSEL_API int jpopupmenu_popup(t_jpopupmenu *menu, t_pt screen, int defitemid);
TESSEL_API int jpopupmenu_popup_belowrect(t_jpopupmenu *menu, t_rect screen, int defitemid);
TESSEL_API int jpopupmenu_popup_leftofpt(t_jpopupmenu *menu, t_pt screen, int defitemid, int compact);
TESSEL_API int jpopupmenu_popup_nearbox(t_jpopupmenu *menu, t_object *box, t_object *view, int defitemid);
TESSEL_API int jpopupmenu_popup_abovebox(t_jpopupmenu *menu, t_object *box, t_object *view, int offset,
                                         int defitemid);
/* Dismisses every open popup menu; 1 when any was open. */
TESSEL_API int jpopupmenu_closeall(void);

TESSEL_END_DECLS

#endif
