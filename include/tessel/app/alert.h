/* Alerts of the application: a text the user must acknowledge. */
#ifndef TESSEL_APP_ALERT_H
#define TESSEL_APP_ALERT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Formats the text and shows it as an alert. Safe from any thread. */
TESSEL_API void ouchstring(const char *fmt, ...) TESSEL_PRINTF(1, 2);

TESSEL_END_DECLS

#endif
