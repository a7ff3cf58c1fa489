/* Named shared memory between processes, made for the current user only. A
 * record belongs to its caller, who releases it with sysshmem_close. */
#ifndef TESSEL_RUNTIME_SYSSHMEM_H
#define TESSEL_RUNTIME_SYSSHMEM_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _sysshmem t_sysshmem;

/* Flag: map the region for reading only. */
#define SYSSHMEM_FLAGS_READONLY 0x1

/* With a size, makes the named region (or opens it when it exists, growing
 * it to the size); with size 0, opens an existing one. 0 with *x set, or -1
 * with *x null. */
TESSEL_API t_max_err sysshmem_alloc(t_sysshmem **x, const char *name, int32_t size, int32_t flags);
TESSEL_API t_max_err sysshmem_open(t_sysshmem **x, const char *name, int32_t flags);
TESSEL_API void *sysshmem_getptr(t_sysshmem *x);
/* The size asked for, or for an opened region its mapped size (whole pages). */
TESSEL_API uint32_t sysshmem_getsize(t_sysshmem *x);
/* Unmaps, closes and frees the record: 0, or -1 when a step failed (the
 * record is freed all the same). */
TESSEL_API t_max_err sysshmem_close(t_sysshmem *x);

TESSEL_END_DECLS

#endif
