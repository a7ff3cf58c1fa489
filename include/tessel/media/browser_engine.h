/* The browser engine's binding and start-up. The engine is found once per
 * process (the first of these calls looks for it); without it there are no
 * web views and everything else runs. Main thread. */
#ifndef TESSEL_MEDIA_BROWSER_ENGINE_H
#define TESSEL_MEDIA_BROWSER_ENGINE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Looks for the engine once; later calls do nothing. */
TESSEL_API void cef_loadlibrary(void);
/* True when the engine was found and can make views. */
TESSEL_API bool cef_isavailable(void);
/* The engine's start-up, first thing in the program: -1 lets the program
 * start normally (engine present or not); 0 or more, the exit code of an
 * engine sub-process that has run, tells it to quit at once. */
TESSEL_API int32_t cef_startup(void);
/* Ends the engine when it was started; 0. */
TESSEL_API long cef_shutdown_if_loaded(void);

TESSEL_END_DECLS

#endif
