/* Entries of older facilities (a patcher in a box, a text editor window,
 * off-screen drawing) kept so that plug-ins importing them still load. Each
 * ignores its arguments and says it is no longer supported. */
#ifndef TESSEL_BUILTINS_RETIRED_H
#define TESSEL_BUILTINS_RETIRED_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Null, after "patchbox: no longer supported!". */
TESSEL_API void *patchbox(void *p, ...);
/* Null, after "ed_new: no longer supported". */
TESSEL_API void *ed_new(void *owner, ...);
TESSEL_API void ed_vis(void *ed, ...);
TESSEL_API void ed_settext(void *ed, ...);
/* Null, after "off_new: not supported". */
TESSEL_API void *off_new(void *p, ...);
TESSEL_API void off_free(void *off, ...);
TESSEL_API void off_copy(void *off, ...);
TESSEL_API void off_copyrect(void *off, ...);
TESSEL_API void off_tooff(void *off, ...);
TESSEL_API void off_maxrect(void *off, ...);
TESSEL_API void off_size(void *off, ...);

TESSEL_END_DECLS

#endif
