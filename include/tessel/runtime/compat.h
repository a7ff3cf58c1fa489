/* The older handle calls, the load-bang suppression switch, the inlet
 * information and assistance calls of the older object interface, and the
 * calls kept only for plug-ins built against older versions (each reports
 * that it is unsupported). The shared random-number generator is in
 * tessel/runtime/random.h. */
#ifndef TESSEL_RUNTIME_COMPAT_H
#define TESSEL_RUNTIME_COMPAT_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Handles. */
TESSEL_API t_handle newhandle(int32_t size);
TESSEL_API void disposhandle(t_handle h);
/* 0, or -1 for a null handle or when the data block could not be resized. */
TESSEL_API int16_t growhandle(t_handle h, int32_t size);

/* While 0, a "loadbang" does not fire when Ctrl and Shift are held as its
 * patcher loads; non-zero turns that suppression off. */
TESSEL_API int32_t noloadbangdisable_get(void);
TESSEL_API int32_t noloadbangdisable_set(int32_t value);

/* Older object interface. */
TESSEL_API void stdinletinfo(t_object *x, void *b, int32_t index, char *t);
TESSEL_API int16_t assist_string(int16_t rsrc, int32_t msg, int32_t arg, int16_t firstin, int16_t firstout,
                                 char *dst, ...);
TESSEL_API void appbuilder_keyword(void);
TESSEL_API void appbuilder_register(void);

/* Unsupported calls. */
TESSEL_API void plug_setloopfun(void *x, method fn);
TESSEL_API void drawstr(const char *s);
TESSEL_API void GWorldFromPict(void *pict, void *gworld);
TESSEL_API void CopyFromGWorld(void *gworld, void *dst);
TESSEL_API int16_t handle2tempfile(t_handle h, void *name, void *path);
TESSEL_API void *qti_extra_new(void);
TESSEL_API void qti_extra_free(void *extra);
TESSEL_API t_max_err qti_extra_flags_set(void *extra, int32_t flags);
TESSEL_API t_max_err qti_extra_flags_get(void *extra, int32_t *flags);
TESSEL_API t_max_err qti_extra_time_set(void *extra, double t);
TESSEL_API t_max_err qti_extra_time_get(void *extra, double *t);
TESSEL_API t_max_err qti_extra_scalemode_set(void *extra, int32_t mode);
TESSEL_API t_max_err qti_extra_scalemode_get(void *extra, int32_t *mode);
TESSEL_API t_max_err qti_extra_rect_set(void *extra, const void *rect);
TESSEL_API t_max_err qti_extra_rect_get(void *extra, void *rect);
TESSEL_API t_max_err qti_extra_pixelformat_set(void *extra, int32_t format);
TESSEL_API t_max_err qti_extra_pixelformat_get(void *extra, int32_t *format);
TESSEL_API t_max_err qti_extra_matrix_set(void *extra, const void *matrix);
TESSEL_API t_max_err qti_extra_matrix_get(void *extra, void *matrix);
TESSEL_API t_max_err qtimage_open(const char *name, int16_t path, void **image, void *extra);
TESSEL_API t_max_err qtimage_getrect(void *image, void *rect);

TESSEL_END_DECLS

#endif
