/* Starting and stopping the runtime: the application, a host program, a
 * plug-in test or a benchmark runs the start-up order and the shutdown order. */
#ifndef TESSEL_APP_RUNTIME_H
#define TESSEL_APP_RUNTIME_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Runs the start-up order on the calling thread, which becomes the main
 * thread; a step that fails is reported by its subsystem and start-up goes
 * on. Returns 0 in every case. A second call does nothing. */
TESSEL_API int runtime_startup(void);
/* Runs the shutdown order. */
TESSEL_API void runtime_shutdown(void);
/* Asks the application to quit: refused while the debugger holds execution,
 * abandoned when a window refuses to close; otherwise every window closes
 * and the message loop ends. A request made while one runs does nothing.
 * Main thread only. */
TESSEL_API void application_tryquit(void);

/* The program entry of TesselRT: runs the application until it quits and
 * returns the process exit code. */
TESSEL_API int tessel_application_main(int argc, const char *argv[]);

TESSEL_END_DECLS

#endif
