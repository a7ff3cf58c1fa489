/* Console posting: printf-style texts formatted into 2,048 characters on the
 * caller's stack and handed, with a kind and the reporting object, to the
 * console entry point. Safe from any thread. cpost writes only to the
 * debugger output. */
#ifndef TESSEL_RUNTIME_POST_H
#define TESSEL_RUNTIME_POST_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Kinds of console entries. */
typedef enum { POSTKIND_POST = 0, POSTKIND_ERROR = 1, POSTKIND_WARNING = 2, POSTKIND_BUG = 3 } POSTKIND;

TESSEL_API void post(const char *fmt, ...) TESSEL_PRINTF(1, 2);
TESSEL_API void error(const char *fmt, ...) TESSEL_PRINTF(1, 2) TESSEL_COLD;
TESSEL_API void object_post(t_object *x, const char *fmt, ...) TESSEL_PRINTF(2, 3);
TESSEL_API void object_error(t_object *x, const char *fmt, ...) TESSEL_PRINTF(2, 3) TESSEL_COLD;
TESSEL_API void object_warn(t_object *x, const char *fmt, ...) TESSEL_PRINTF(2, 3) TESSEL_COLD;
TESSEL_API void object_bug(t_object *x, const char *fmt, ...) TESSEL_PRINTF(2, 3) TESSEL_COLD;
TESSEL_API void object_error_obtrusive(t_object *x, const char *fmt, ...) TESSEL_PRINTF(2, 3) TESSEL_COLD;
TESSEL_API void post_warning(const char *fmt, ...) TESSEL_PRINTF(1, 2);
TESSEL_API void post_bug(const char *fmt, ...) TESSEL_PRINTF(1, 2) TESSEL_COLD;
TESSEL_API void poststring(const char *s);
TESSEL_API void postatom(const t_atom *a);
TESSEL_API void xsetpost(void);
TESSEL_API void post_displayrecent(void);
TESSEL_API void cpost(const char *fmt, ...) TESSEL_PRINTF(1, 2);
TESSEL_API int32_t errorcount_get(void);
TESSEL_API void errorcount_set(int32_t count);

TESSEL_END_DECLS

#endif
