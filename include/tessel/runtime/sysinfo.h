/* The system and the application: the operating system's description for
 * support information, the kernel's version numbers, and the application's
 * file and display names (also published as the thing of the symbol
 * "__#appname#__"). */
#ifndef TESSEL_RUNTIME_SYSINFO_H
#define TESSEL_RUNTIME_SYSINFO_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The running kernel's version; returns the build number. Values that
 * cannot be read are left as they are. */
TESSEL_API int32_t sysinfo_getosversion(int32_t *major, int32_t *minor, int32_t *build);
/* Fills the system-information text: 1, or 0 when the system cannot be
 * described (the text is then unchanged). */
TESSEL_API int32_t sysinfo_osdescription(void);
/* No longer supported: posts so and returns -1. */
TESSEL_API t_max_err sysinfo_query(void *unused);
/* Fills the application's file and display names, once. */
TESSEL_API void appname_init(void);

TESSEL_END_DECLS

#endif
