/* File watchers: objects of the nobox class "filewatcher" that name one file
 * or folder and an owner. While a watcher is started, a change in the
 * watched folder makes it look again one second after the last change of a
 * burst; a file watcher whose file has a new modification date, and a folder
 * watcher at every look, call the owner's "filechanged" method (name, path)
 * on the main thread. Watchers of one folder share one system watch. */
#ifndef TESSEL_FILES_FILEWATCHER_H
#define TESSEL_FILES_FILEWATCHER_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A watcher of the file `name` in the folder `path`, or of the folder itself
 * when `name` is empty or names a folder there; null when that folder has
 * no identifier. Free it with object_free. */
TESSEL_API t_object *filewatcher_new(t_object *owner, t_pathid path, const char *name);
/* 0, or -1 for a container volume or a file whose date cannot be read. A
 * started watcher is restarted. */
TESSEL_API t_max_err filewatcher_start(t_object *watcher);
TESSEL_API void filewatcher_stop(t_object *watcher);

/* The shared system watch of a folder. */
TESSEL_API t_max_err folderwatcher_begin(t_pathid path, t_object *watcher);
TESSEL_API t_max_err folderwatcher_end(t_pathid path, t_object *watcher);

TESSEL_END_DECLS

#endif
