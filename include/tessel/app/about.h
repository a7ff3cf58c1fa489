/* The about box: a small fixed window with the version text, a button that
 * copies the support information to the clipboard, and the notice. */
#ifndef TESSEL_APP_ABOUT_H
#define TESSEL_APP_ABOUT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Shows the about box, building it on the first request and again after
 * the user has closed it; a second request brings the one window to the
 * front. Main thread. */
TESSEL_API void sysabout_show(void);
/* The version text as the about box shows it, cut to the buffer. */
TESSEL_API void sysabout_versionstring(char *buffer, long size);

TESSEL_END_DECLS

#endif
