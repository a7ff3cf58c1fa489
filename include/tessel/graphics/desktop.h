/* Floating desktop windows of boxes, the mouse, the keyboard's modifier
 * state and the monitors. Program modifier bits: 1 command, 2 shift,
 * 4 control, 8 alt, 16/32/64 the left, right and middle buttons, 128 popup
 * (right button), 256 caps lock. */
#ifndef TESSEL_GRAPHICS_DESKTOP_H
#define TESSEL_GRAPHICS_DESKTOP_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

enum {
    eCommandKey = 1,
    eShiftKey = 2,
    eControlKey = 4,
    eAltKey = 8,
    eLeftButton = 16,
    eRightButton = 32,
    eMiddleButton = 64,
    ePopupMenu = 128,
    eCapsLock = 256
};

/* Special keys in the program's key codes. */
enum {
    JKEY_SPACEBAR = -2,
    JKEY_ESC = -3,
    JKEY_RETURN = -4,
    JKEY_TAB = -5,
    JKEY_DELETE = -6,
    JKEY_BACKSPACE = -7,
    JKEY_INSERT = -8,
    JKEY_UPARROW = -9,
    JKEY_DOWNARROW = -10,
    JKEY_LEFTARROW = -11,
    JKEY_RIGHTARROW = -12,
    JKEY_PAGEUP = -13,
    JKEY_PAGEDOWN = -14,
    JKEY_HOME = -15,
    JKEY_END = -16,
    JKEY_F1 = -17,
    JKEY_F16 = -32,
    JKEY_NUMPAD0 = -33,
    JKEY_NUMPAD9 = -42
};

/* Desktop windows: the owner's "paint", "hittest" and mouse methods are
 * called by name. Null windows are ignored. */
TESSEL_API t_jdesktopui *jdesktopui_new(t_object *owner, long flags, t_rect *rect);
TESSEL_API void jdesktopui_destroy(t_jdesktopui *w);
TESSEL_API void jdesktopui_setvisible(t_jdesktopui *w, long visible);
TESSEL_API void jdesktopui_setalwaysontop(t_jdesktopui *w, long ontop);
TESSEL_API void jdesktopui_setrect(t_jdesktopui *w, t_rect *rect);
TESSEL_API void jdesktopui_getrect(t_jdesktopui *w, t_rect *rect);
TESSEL_API void jdesktopui_setposition(t_jdesktopui *w, t_pt pt);
TESSEL_API void jdesktopui_setfadetimes(t_jdesktopui *w, int fade_in_ms, int fade_out_ms);
/* The paint context while the owner's "paint" runs, else null. */
TESSEL_API t_jgraphics *jdesktopui_get_jgraphics(t_jdesktopui *w);
TESSEL_API void jdesktopui_redraw(t_jdesktopui *w);
TESSEL_API void jdesktopui_redrawrect(t_jdesktopui *w, t_rect *rect);

TESSEL_API long jkeyboard_getcurrentmodifiers(void);

/* Cursor types 0 and 2 to 18 are the toolkit's standard cursors; any other
 * shows the arrow (2). */
TESSEL_API void jmouse_setcursor(t_object *patcherview, t_object *box, long type);
TESSEL_API void jmouse_setcursor_surface(t_object *patcherview, t_object *box, t_jsurface *surface, int xHotSpot,
                                         int yHotSpot);
TESSEL_API void jmouse_getposition_global(int *x, int *y);
TESSEL_API void jmouse_setposition_global(int x, int y);
/* (x, y) from the box's top-left corner in that view. */
TESSEL_API void jmouse_setposition_box(t_object *patcherview, t_object *box, double x, double y);
TESSEL_API void jmouse_setposition_view(t_object *patcherview, double x, double y);

/* Areas in screen pixels; the work area when workarea is not 0. */
TESSEL_API void jmonitor_getdisplayrect(long workarea, long displayindex, t_rect *rect);
TESSEL_API void jmonitor_getdisplayrect_forpoint(long workarea, t_pt pt, t_rect *rect);
TESSEL_API void jmonitor_getdisplayrect_foralldisplays(long workarea, t_rect *rect);
TESSEL_API long jmonitor_getnumdisplays(void);

TESSEL_END_DECLS

#endif
