/* Menus of the system: menus of items (text, command id, check mark,
 * enabled state, submenu), each with an owner record (id, title, reference
 * object); the one application menu bar that every window's menu bar
 * copies; popup menus that return the chosen command id. Item numbers are
 * 1-based. Item texts keep "&" as the mnemonic marker ("&&" shows one "&"). */
#ifndef TESSEL_RUNTIME_SYSMENU_H
#define TESSEL_RUNTIME_SYSMENU_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _sysmenu t_sysmenu;

/* Largest command id, and the size of the text buffer of processitemtext. */
#define SYSMENU_MAXID 65535
#define SYSMENU_TEXTSIZE 512

TESSEL_API t_sysmenu *sysmenu_new(int32_t id, const char *title);
TESSEL_API void sysmenu_dispose(t_sysmenu *menu);
TESSEL_API int16_t sysmenu_getid(t_sysmenu *menu);
TESSEL_API int32_t sysmenu_gettitle(t_sysmenu *menu, char *title);
TESSEL_API void sysmenu_setreference(t_sysmenu *menu, void *unused, t_object *reference);
TESSEL_API t_object *sysmenu_getowner(t_sysmenu *menu);

/* A text of 2 or more bytes whose next-to-last byte is "/" and whose first
 * is no digit is appended as it stands; any other is shown as written. */
TESSEL_API void sysmenu_appenditem(t_sysmenu *menu, const char *text);
TESSEL_API void sysmenu_appendrawitem(t_sysmenu *menu, const char *text);
TESSEL_API void sysmenu_appendseparator(t_sysmenu *menu);
/* Shows the text as written: each "&" is doubled, at most 511 bytes kept. */
TESSEL_API void sysmenu_settext(t_sysmenu *menu, int16_t item, const char *text);
TESSEL_API void sysmenu_processitemtext(t_sysmenu *menu, int16_t item, char *text);
/* The item's text as stored; text holds 1,534 bytes. */
TESSEL_API void sysmenu_gettext(t_sysmenu *menu, int16_t item, char *text);
TESSEL_API void sysmenu_checkitem(t_sysmenu *menu, int16_t item, int16_t flag);
TESSEL_API int16_t sysmenu_getcheck(t_sysmenu *menu, int16_t item, int16_t *flag);
TESSEL_API void sysmenu_setitem(t_sysmenu *menu, int16_t item, int16_t flag);
TESSEL_API int32_t sysmenu_cmdid_set(t_sysmenu *menu, int16_t item, int32_t id);
TESSEL_API void sysmenu_assignsubmenu(t_sysmenu *menu, int16_t item, t_sysmenu *submenu);
TESSEL_API void sysmenu_deleteitem(t_sysmenu *menu, int16_t item);
TESSEL_API void sysmenu_deleteallitems(t_sysmenu *menu);
TESSEL_API int16_t sysmenu_itemcount(t_sysmenu *menu);
TESSEL_API void sysmenu_copyitems(t_sysmenu *source, int16_t first, int16_t count, t_sysmenu *destination,
                                  int16_t after);
TESSEL_API void sysmenu_copyallitems(t_sysmenu *source, t_sysmenu *destination);
TESSEL_API void sysmenu_destroy(t_sysmenu *menu);

/* The application menu bar. */
TESSEL_API void sysmenu_appmenu_create(void);
/* Inserts the menu, titled with its owner record's title: at the end for
 * position 0, else before the menu whose id is the position. */
TESSEL_API void sysmenu_insert(t_sysmenu *menu, int16_t position);
TESSEL_API void sysmenu_updatewindowmenubars(void);
TESSEL_API void sysmenu_rebuildmenubar(void);
TESSEL_API int32_t sysmenu_gethelp(t_sysmenu **menu);

/* The chosen command id, 0 when nothing was chosen. */
TESSEL_API int32_t sysmenu_cmdid_popup(t_sysmenu *menu, int16_t top, int16_t left, int16_t defaultitem);

/* Kept for older plug-ins. */
TESSEL_API void sysmenu_setshortcut(t_sysmenu *menu, int16_t item, int16_t key);
TESSEL_API void sysmenu_delete(int16_t id);
TESSEL_API void sysmenu_insertsubmenu(t_sysmenu *menu);
TESSEL_API int32_t sysmenu_deletemh(t_sysmenu *menu);
TESSEL_API void sysmenu_setfont(t_sysmenu *menu, int16_t font, int16_t size);
TESSEL_API int16_t sysmenu_popup(t_sysmenu *menu, int16_t top, int16_t left, int16_t item);
TESSEL_API t_sysmenu *sysmenu_menufromid(int16_t id);

TESSEL_END_DECLS

#endif
