/* Other processes: launching a program, finding a running one by its
 * executable file, testing whether a process runs or suits this build's
 * architecture, bringing its window to the front, and watching it on a
 * thread of its own until it ends. Processes are named by their ids; paths
 * are UTF-8. */
#ifndef TESSEL_RUNTIME_SYSPROCESS_H
#define TESSEL_RUNTIME_SYSPROCESS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _sysprocesswatcher t_sysprocesswatcher;
typedef void (*t_sysprocesswatcher_callback)(void *data);

/* Starts the program with the arguments of the text, split as a command
 * line is (blanks separate; double quotes group; a backslash before a
 * quote makes it literal). The program gets them as they are: no shell
 * reads them. The process id, or 0 when it could not be started. */
TESSEL_API int32_t sysprocess_launch(const char *path, const char *arguments);
/* The first running process (lowest id) whose executable is that file, or
 * 0. */
TESSEL_API int32_t sysprocess_getid(const char *path);
TESSEL_API int32_t sysprocess_getcurrentid(void);
TESSEL_API int32_t sysprocess_isrunning(int32_t pid);
/* 0 after bringing the process's first titled window to the front; -1 when
 * it has none or the system refuses. */
TESSEL_API t_max_err sysprocess_activate(int32_t pid);
/* 1 when the process's executable is a program of this build's kind (tried
 * for up to five seconds while the process is starting), else 0. */
TESSEL_API int32_t sysprocess_fitsarch(int32_t pid);
/* The full path of the process's executable in a new kernel block the
 * caller frees with sysmem_freeptr: 0, or -1. */
TESSEL_API t_max_err sysprocess_getpath(int32_t pid, char **path);

/* A watcher (nobox class "sysprocesswatcher", attribute "pid") calls the
 * callback with the data, on its own thread, once the process has ended;
 * freed first (object_free), it never calls. */
TESSEL_API t_sysprocesswatcher *sysprocesswatcher_new(int32_t pid, t_sysprocesswatcher_callback callback, void *data);

TESSEL_END_DECLS

#endif
