/* What start-up loads from its folders: the patchers and plug-ins of the
 * "init" and "extensions" folders of the application and the packages, and
 * the private fonts of the application's "fonts" folder. Also the key
 * listeners that the patcher views report key presses to. */
#ifndef TESSEL_APP_STARTUP_FOLDERS_H
#define TESSEL_APP_STARTUP_FOLDERS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API void startupfolder_walk(t_pathid folder);
TESSEL_API void startupfolder_loadpackages(const char *name);
TESSEL_API void startupfile_load(t_fourcc type, const char *name, t_pathid folder);
/* The application's folder of that name, then the packages' ones. */
TESSEL_API void startupfolders_load(const char *name);
TESSEL_API void fonts_install(void);

/* Key presses and releases from the patcher views: 1 when a listener got
 * the event, else 0. */
TESSEL_API long tessel_unicodekeydown(int32_t character, int32_t keycode, int32_t modifiers, int32_t keynum);
TESSEL_API long tessel_unicodekeyup(int32_t character, int32_t keycode, int32_t modifiers, int32_t keynum);
/* Fills or clears (null) one of the four outlets of the key-down (up 0) or
 * key-up (up 1) listeners. */
TESSEL_API void tessel_setkeylistener(int32_t up, int32_t slot, t_outlet *outlet);

TESSEL_API void tfl_init(void);
TESSEL_API void tfl_idle(void);
TESSEL_API void plug_init(void);
TESSEL_API void plug_free(void);

TESSEL_END_DECLS

#endif
