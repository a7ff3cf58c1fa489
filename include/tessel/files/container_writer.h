/* Writing containers in one pass: a placeholder header, each entry's bytes
 * appended as it is added, then the directory and the final header. Every
 * write is checked: a failed add records nothing and reports the error, and
 * finishing reports any failure of the whole write. */
#ifndef TESSEL_FILES_CONTAINER_WRITER_H
#define TESSEL_FILES_CONTAINER_WRITER_H

#include "tessel/files/container.h"

TESSEL_BEGIN_DECLS

/* Writes the payload of a chunk; 0, or the error of the first failed write. */
typedef t_max_err (*t_xpcoll_chunkwriter)(t_xpcoll *x, void *arg);

/* 0 with a new container (volume 0) over a new, empty file of type 'ts@c';
 * -1 with "%s: can't create file error %d" when the file can't be made. */
TESSEL_API int16_t xpcoll_create(const char *name, t_pathid path, t_xpcoll **out);
/* The same over a file already open (emptied first); the container owns the
 * file from then on, except on failure, when the caller keeps it. */
TESSEL_API int16_t xpcoll_createfromsysfile(const char *name, t_pathid path, t_sysfile *f, t_xpcoll **out);

/* Appends the handle's bytes (none for a null handle) and records the entry;
 * an entry with a resource type is hidden. Null when the bytes could not be
 * written (reported) or do not fit the format's 32-bit offsets and sizes. */
TESSEL_API t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, t_fourcc type, t_fourcc rsrctype,
                                        int16_t rsrcid, uint32_t flags, uint64_t date);
/* Appends the whole contents of an open file. */
TESSEL_API t_xpcentry *xpcoll_addsysfile(t_xpcoll *x, const char *name, t_sysfile *src, t_fourcc type, uint64_t date,
                                         uint32_t flags);
/* Adds an entry of another container, keeping its name, type, flags,
 * resource data and date. */
TESSEL_API t_xpcentry *xpcoll_copyentry(t_xpcentry *e, t_xpcoll *dest);
/* Writes the directory and the final header and closes the file. 0, or the
 * error of the first write that failed since the container was made. */
TESSEL_API t_max_err xpcoll_finishwrite(t_xpcoll *x);

/* The steps of finishing, for writers of their own. */
TESSEL_API t_max_err xpcoll_writedirectory(t_xpcoll *x);
TESSEL_API t_max_err xpcoll_writeheader(t_xpcoll *x, uint64_t offset);
TESSEL_API t_max_err xpcoll_writedire(t_xpcoll *x, t_xpcentry *e);
TESSEL_API t_max_err xpcoll_writechunk(t_xpcoll *x, t_fourcc tag, t_xpcoll_chunkwriter writer, void *arg);
TESSEL_API t_max_err xpcoll_writechunkheader(t_xpcoll *x, t_fourcc tag, uint32_t size);
TESSEL_API t_max_err xpcoll_writelongchunk(t_xpcoll *x, t_fourcc tag, uint32_t value);
TESSEL_API t_max_err xpcoll_writetextchunk(t_xpcoll *x, t_fourcc tag, const char *text);

TESSEL_END_DECLS

#endif
