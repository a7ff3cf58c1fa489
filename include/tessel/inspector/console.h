/* The console's entry point: every posted text arrives here, from any
 * thread, already formatted. */
#ifndef TESSEL_INSPECTOR_CONSOLE_H
#define TESSEL_INSPECTOR_CONSOLE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API void object_poststring(t_object *x, int32_t kind, int32_t flags, const char *text);
TESSEL_API void postwindow_show(void);

TESSEL_END_DECLS

#endif
