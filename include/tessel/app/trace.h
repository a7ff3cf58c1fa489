/* Trace mode, the message debugger: the state the tracer and the watchpoint
 * code share, leaving trace mode, and the process-wide object through which
 * diagnostic values are published while debugging is on. */
#ifndef TESSEL_APP_TRACE_H
#define TESSEL_APP_TRACE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Leaves trace mode; runs when the last watchpoint is freed. While the
 * tracer is stopped in a nested loop, the end waits until the stopped
 * message has unwound. Nothing while trace mode is off. */
TESSEL_API void trace_end(void);
/* True while the debugger holds execution at a step (on and paused). */
TESSEL_API int32_t trace_isheld(void);
/* True while tracing is on and a traced message may still be paused. */
TESSEL_API int32_t trace_canpause(void);

/* Publishes a named value (atoms made from the format, as atom_setformat
 * makes them) as an attribute of the `tesseldebug` object while its
 * "enabledebug" is on. The result of setting the attribute; 0 when
 * debugging is off or there is no object. */
TESSEL_API t_max_err tesseldebug_set(const char *name, const char *fmt, ...);
/* Registers the "tesseldebug" class (once). */
TESSEL_API void tesseldebug_initclass(void);

TESSEL_END_DECLS

#endif
