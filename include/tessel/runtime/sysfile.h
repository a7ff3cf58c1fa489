/* System files: the one file handle of the runtime. A t_sysfile stands for a
 * file of the operating system (opened by path_opensysfile or
 * path_createsysfile), a block of the caller's memory, a growable memory
 * handle, or a byte range (view) of any of them. Results are 0 on success;
 * for files of the operating system the system's error number (or -1); -1
 * for a refused operation; SYSFILE_ERR_EOF when a read of a view starts at
 * or past its end. */
#ifndef TESSEL_RUNTIME_SYSFILE_H
#define TESSEL_RUNTIME_SYSFILE_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _sysfile t_sysfile;

/* Flags of a file. */
enum {
    SYSFILE_VIEW = 0x001,         /* restricted to the view set by sysfile_setview */
    SYSFILE_NOFREE = 0x004,       /* never free the memory at close */
    SYSFILE_HANDLE = 0x020,       /* memory comes from a caller's handle */
    SYSFILE_POINTER = 0x040,      /* memory comes from a caller's block */
    SYSFILE_WRITABLE = 0x080,     /* memory files: writes allowed */
    SYSFILE_GROWABLE = 0x100,     /* memory files: writes past the end extend it */
    SYSFILE_FREEHANDLE = 0x200,   /* free the caller's handle at close */
    SYSFILE_LEAVEMEMORY = 0x400   /* leave the memory alone at close */
};

/* Modes of sysfile_setpos. */
enum { SYSFILE_FROMSTART = 1, SYSFILE_FROMEOF = 2, SYSFILE_FROMMARK = 3 };

/* Text flags of sysfile_readtextfile and sysfile_writetextfile: the line
 * ending (none of the four bits: unchanged; a combination that names none
 * of CR or LF alone: CR LF), the character-set step and the terminator. */
enum {
    SYSFILE_TEXT_CRLF = 0x001,
    SYSFILE_TEXT_CR = 0x002,
    SYSFILE_TEXT_PC = 0x004, /* CR LF as well */
    SYSFILE_TEXT_LF = 0x008,
    SYSFILE_TEXT_KEEPCHARSET = 0x100, /* no detection or conversion to UTF-8 */
    SYSFILE_TEXT_NULLTERMINATE = 0x200
};

#define SYSFILE_ERR_EOF (-39)

TESSEL_API t_max_err sysfile_openhandle(t_handle h, uint32_t flags, t_sysfile **f);
TESSEL_API t_max_err sysfile_openptrsize(char *p, uint64_t size, uint32_t flags, t_sysfile **f);
TESSEL_API void sysfile_setobject(t_sysfile *f, t_object *owner);
TESSEL_API t_max_err sysfile_close(t_sysfile *f);

TESSEL_API t_max_err sysfile_read(t_sysfile *f, uint64_t *count, void *dst);
TESSEL_API t_max_err sysfile_write(t_sysfile *f, uint64_t *count, const void *src);
TESSEL_API t_max_err sysfile_readdirect(t_sysfile *f, uint64_t *count, void *dst);
TESSEL_API t_max_err sysfile_writedirect(t_sysfile *f, uint64_t *count, const void *src);

TESSEL_API t_max_err sysfile_getpos(t_sysfile *f, uint64_t *pos);
TESSEL_API t_max_err sysfile_setpos(t_sysfile *f, int32_t mode, int64_t offset);
TESSEL_API t_max_err sysfile_seek(t_sysfile *f, uint64_t offset);
TESSEL_API t_max_err sysfile_geteof(t_sysfile *f, uint64_t *length);
TESSEL_API t_max_err sysfile_seteof(t_sysfile *f, uint64_t length);
TESSEL_API t_max_err sysfile_setview(t_sysfile *f, uint64_t start, uint64_t length);

TESSEL_API t_max_err sysfile_readtohandle(t_sysfile *f, t_handle *h);
TESSEL_API t_max_err sysfile_readtoptr(t_sysfile *f, char **p);
TESSEL_API t_max_err sysfile_readtextfile(t_sysfile *f, t_handle h, uint64_t maxlen, uint32_t flags);
TESSEL_API t_max_err sysfile_writetextfile(t_sysfile *f, t_handle h, uint32_t flags);
TESSEL_API t_max_err sysfile_spoolcopy(t_sysfile *src, t_sysfile *dst, uint64_t count);

TESSEL_END_DECLS

#endif
