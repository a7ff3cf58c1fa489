/* Small services of the application: the shortcut list, the Window menu's
 * window items and index, the reference availability of the active window,
 * and marking every open patcher as changed. */
#ifndef TESSEL_APP_APP_MESSAGES_H
#define TESSEL_APP_APP_MESSAGES_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Appends {the first atom, the other atoms' texts joined by blanks, at most
 * 1,023 characters} to the shortcut list. */
TESSEL_API void shortcut_add(t_atom_long argc, t_atom *argv);
/* Sets "windowmenuindex" of the object bound to "menubar" to the position
 * of the command's menu item; nothing when either is missing. */
TESSEL_API void menubar_setwindowmenuindex(long command);
/* The active window's answer to "reference_enable"; 1 without one. */
TESSEL_API t_atom_long reference_enable(void);
/* Sets "dirty" of the patcher of every listed window. */
TESSEL_API void windowlist_markalldirty(void);
/* Appends a window item ("windowitem": the window, no data) for each
 * listed, visible window, sorted by title, to the list, which owns them. */
TESSEL_API void windowlist_collect(t_linklist *items);

TESSEL_END_DECLS

#endif
