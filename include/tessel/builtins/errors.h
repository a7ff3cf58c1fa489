/* Error subscribers: objects that receive the message "error" with the text
 * of every error posted through object_error. */
#ifndef TESSEL_BUILTINS_ERRORS_H
#define TESSEL_BUILTINS_ERRORS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API void error_subscribe(t_object *x);
TESSEL_API void error_unsubscribe(t_object *x);
TESSEL_API void error_notifysubscribers(t_object *x, const char *text);

TESSEL_END_DECLS

#endif
