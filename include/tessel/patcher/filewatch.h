/* Watching patcher files: every patcher showing one file joins one manager
 * of that file, whose single system watcher tells each of them when the
 * file changed on disk, once per burst of changes. A patcher pauses the
 * watch while it writes the file itself. */
#ifndef TESSEL_PATCHER_FILEWATCH_H
#define TESSEL_PATCHER_FILEWATCH_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A client of the manager of the file `name` in the folder `path` (made on
 * the first client), owned by the patcher `owner`; free it with object_free. */
TESSEL_API t_object *filewatcherclient_new(t_object *owner, t_pathid path, const char *name);
/* Stops the shared system watcher before the patcher writes its file. */
TESSEL_API void jpatcher_filewatch_suspend(t_object *p);
/* Starts it again after the write; the written file is its new state. */
TESSEL_API void jpatcher_filewatch_resume(t_object *p);
/* Tells every other patcher showing the file that it changed. */
TESSEL_API void jpatcher_filewatch_notifyothers(t_object *p);

TESSEL_END_DECLS

#endif
