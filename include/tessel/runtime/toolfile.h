/* Tool files: small buffered byte streams over a system file or a memory
 * handle, read and written through one 512-byte buffer, so that callers
 * working a byte at a time cost one system call per 512 bytes. Freed with
 * freeobject, which flushes pending writes and closes the file. Used by one
 * thread at a time. */
#ifndef TESSEL_RUNTIME_TOOLFILE_H
#define TESSEL_RUNTIME_TOOLFILE_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _toolfile t_toolfile;

/* Type 0 opens the file for reading; another type creates it (or truncates
 * it) for writing. Null when the file cannot be opened or created. */
TESSEL_API t_toolfile *toolfile_new(const char *filename, t_pathid path, t_fourcc type);
/* Reads the first length bytes of the handle, which stays the caller's and
 * is locked while the tool file lives. */
TESSEL_API t_toolfile *toolfile_new_fromhandle(t_handle h, t_atom_long length);
/* The next byte (0 to 255), or -1 at the end. */
TESSEL_API int32_t toolfile_getc(t_toolfile *x);
TESSEL_API t_atom_long toolfile_fread(t_toolfile *x, void *buffer, t_atom_long count);
/* 0, or -1 when flushing the full buffer failed. */
TESSEL_API int32_t toolfile_putc(t_toolfile *x, int32_t byte);
/* count, or the number appended before a flush failed. */
TESSEL_API t_atom_long toolfile_fwrite(t_toolfile *x, const void *bytes, t_atom_long count);
TESSEL_API void toolfile_rewind(t_toolfile *x);
TESSEL_API t_max_err toolfile_readtohandle(t_toolfile *x);
TESSEL_API int32_t toolfile_getlength(t_toolfile *x);

TESSEL_END_DECLS

#endif
