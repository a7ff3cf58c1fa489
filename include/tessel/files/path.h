/* Files by folder and name: opening, creating and deleting the files behind
 * t_sysfile. A path identifier of 0 or less names a folder of the operating
 * system (0 the default folder); positive identifiers name open containers. */
#ifndef TESSEL_FILES_PATH_H
#define TESSEL_FILES_PATH_H

#include "tessel/kernel/types.h"
#include "tessel/runtime/sysfile.h"

TESSEL_BEGIN_DECLS

/* Permissions of path_opensysfile. */
enum { PATH_READ_PERM = 1, PATH_WRITE_PERM = 2, PATH_RW_PERM = 3 };

/* 0 with the file open at its start; otherwise nonzero (the system's error
 * number, or -1) with *f null. */
TESSEL_API int16_t path_opensysfile(const char *name, t_pathid path, t_sysfile **f, int16_t perm);
/* 0 with the file open for reading and writing; a missing file is made, an
 * existing one keeps its bytes (a writer that writes less ends the file at
 * its position afterwards). -1 with *f null on failure. The type is not
 * used. */
TESSEL_API t_max_err path_createsysfile(const char *name, t_pathid path, t_fourcc type, t_sysfile **f);
/* 0, or the system's error number (or -1). */
TESSEL_API t_max_err path_deletefile(const char *name, t_pathid path);

TESSEL_END_DECLS

#endif
