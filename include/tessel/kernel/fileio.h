/* Asynchronous file I/O: one I/O thread carries out file reads, writes,
 * closes and length changes for callers that must not block on the disk.
 * A request waits in a ring of 4096 entries; its completion callback runs
 * on the I/O thread. A synchronous request returns once it is done. */
#ifndef TESSEL_KERNEL_FILEIO_H
#define TESSEL_KERNEL_FILEIO_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _asyncfile {
    struct _sysfile *file; /* the t_sysfile of tessel/runtime/sysfile.h; null once closed */
    uint32_t value;  /* the caller's, not interpreted */
    int32_t permission;
} t_asyncfile;

enum {
    ASYNCFILE_READ = 1,
    ASYNCFILE_WRITE = 2,
    ASYNCFILE_CLOSE = 3,
    ASYNCFILE_GETEOF = 4,
    ASYNCFILE_SETEOF = 5,
    ASYNCFILE_STOP = 116
};

/* Request flags. */
enum { ASYNCFILE_FLAG_SYNC = 1 };

typedef struct _asyncfile_params {
    t_asyncfile *file;
    int32_t operation;
    uint32_t flags;
    uint64_t count;       /* bytes to read or write; then the bytes transferred */
    uint64_t transferred; /* a copy of the bytes transferred */
    void *buffer;
    int64_t position;     /* absolute file position; the length for the end-of-file operations */
    method callback;      /* callback(request), on the I/O thread */
    void *callervalue;
    t_max_err result;
} t_asyncfile_params;

TESSEL_API t_max_err asyncfile_init(void);
TESSEL_API int16_t asyncfile_create(const char *name, t_pathid path, int32_t permission, t_fourcc type,
                                    t_asyncfile **out, uint32_t value);
TESSEL_API t_max_err asyncfile_close(t_asyncfile *f);
/* 0 when queued (or, for a synchronous request, done); -1 when refused. */
TESSEL_API t_max_err asyncfile_read(t_asyncfile_params *p);
TESSEL_API t_max_err asyncfile_write(t_asyncfile_params *p);
TESSEL_API t_max_err asyncfile_geteof(t_asyncfile *f, uint64_t *length);
TESSEL_API t_max_err asyncfile_seteof(t_asyncfile *f, uint64_t length);
TESSEL_API t_asyncfile_params *asyncfile_params_new(void);
TESSEL_API void asyncfile_params_default(t_asyncfile_params *p);
TESSEL_API void asyncfile_params_free(t_asyncfile_params *p);
TESSEL_API method asyncfile_callback_new(method fn);
TESSEL_API void asyncfile_callback_free(method fn);

TESSEL_END_DECLS

#endif
