/* What a plug-in may ask of the program: its own path and name, its command
 * line, the window of the active patcher and the program's module. */
#ifndef TESSEL_APP_MAIN_H
#define TESSEL_APP_MAIN_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The executable's full path in UTF-8, computed once. */
TESSEL_API const char *main_get_appfilename(void);
/* The application's display name ("Tessel"). */
TESSEL_API const char *main_get_appdisplayname(void);
/* The process command line in UTF-8 (the program first), computed once. */
TESSEL_API const char *main_get_commandline(void);
/* The native window of the active top-level patcher window, or null when
 * the active window is none. main_get_client answers the same. */
TESSEL_API void *main_get_frame(void);
TESSEL_API void *main_get_client(void);
/* The module handle of the executable. */
TESSEL_API void *main_get_instance(void);
/* The application's own container name: the executable's file name without
 * its application suffix, with the container suffix (".tsf"); name holds
 * MAX_PATH_CHARS bytes. */
TESSEL_API void main_get_appcollectivename(char *name);
/* Nonzero when a file of that name lies in the application folder. */
TESSEL_API int16_t main_appcollective_exists(void);
/* The screen's scale: its logical pixels per inch against 96. */
TESSEL_API float main_get_screenscale(void);
/* Makes the application object with its main-thread pump and event window
 * (the application calls it once, after start-up). */
TESSEL_API void main_createappobject(void);

TESSEL_END_DECLS

#endif
