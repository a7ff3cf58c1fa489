/* Kernel memory blocks and handles. Every block carries a 16-byte header in
 * front of the address handed out (its size and a live mark), so blocks are
 * freed without a table and bad frees are caught. Whatever a plug-in
 * allocates here is freed here. */
#ifndef TESSEL_KERNEL_MEMORY_H
#define TESSEL_KERNEL_MEMORY_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A handle: *h is its data block. The record behind it also holds its size,
 * capacity and lock flag. */
typedef char **t_handle;
typedef char *t_ptr;

TESSEL_API t_ptr sysmem_newptr(uint64_t size);
TESSEL_API t_ptr sysmem_newptrclear(uint64_t size);
TESSEL_API void sysmem_freeptr(void *ptr);
TESSEL_API t_ptr sysmem_resizeptr(void *ptr, uint64_t newsize);
TESSEL_API t_ptr sysmem_resizeptrclear(void *ptr, uint64_t newsize);
TESSEL_API uint64_t sysmem_ptrsize(void *ptr);
TESSEL_API void sysmem_copyptr(const void *src, void *dst, uint64_t bytes);

TESSEL_API t_handle sysmem_newhandle(uint64_t size);
TESSEL_API t_handle sysmem_newhandleclear(uint64_t size);
TESSEL_API void sysmem_freehandle(t_handle h);
TESSEL_API uint64_t sysmem_handlesize(t_handle h);
TESSEL_API t_max_err sysmem_resizehandle(t_handle h, uint64_t newsize);
TESSEL_API int32_t sysmem_lockhandle(t_handle h, int32_t lock);
TESSEL_API t_max_err sysmem_ptrandhand(const void *p, t_handle h, uint64_t size);
TESSEL_API t_max_err sysmem_ptrbeforehand(const void *p, t_handle h, uint64_t size);
TESSEL_API t_max_err sysmem_nullterminatehandle(t_handle h);
TESSEL_API t_max_err sysmem_strandhand(const char *s, t_handle h);

TESSEL_END_DECLS

#endif
