/* What happens to a container's entries once its directory is read: the
 * copy-out passes (libraries into the global container temporary folder,
 * marked entries into the container's own folder) and the load passes (the
 * run options of the "init*" text entries, then the entries flagged to open
 * at load, the main patcher among them). */
#ifndef TESSEL_FILES_CONTAINER_LOAD_H
#define TESSEL_FILES_CONTAINER_LOAD_H

#include "tessel/files/container.h"

TESSEL_BEGIN_DECLS

/* The global container temporary folder: the user's temporary folder, then
 * the program's name followed by "64". It is made private to the user
 * (mode 0700, checked to be a real folder owned by this user before every
 * use); only then is it appended to PATH. */
TESSEL_API void xpcoll_tempfolder_init(void);
TESSEL_API void xpcoll_tempfolder_addtopath(void);
/* Deletes the files directly in the folder, then the folder when empty. */
TESSEL_API void xpcoll_tempfolder_clear(void);
TESSEL_API void xpcoll_tempfolder_create(void);

/* The three copy-out passes. */
TESSEL_API void xpcoll_copyouts(t_xpcoll *x);
/* The copy-outs, then the run options, then the entries flagged to open. */
TESSEL_API t_max_err xpcoll_load(t_xpcoll *x, int16_t argc, t_atom *argv);
/* A client sees every entry the load passes load, with what it gave. */
TESSEL_API void xpcoll_setclientcallback(t_xpcoll *x, t_object *client, t_xpcoll_clientfn callback);
TESSEL_API void xpcoll_loadentry(t_xpcoll *x, t_xpcentry *e);
/* Writes an entry into the global folder under its lower-cased name. */
TESSEL_API void xpcoll_copylibrary(t_xpcoll *x, t_xpcentry *e);
/* Writes an entry into the container's own folder under its stored name;
 * 0 or -1. */
TESSEL_API int16_t xpcoll_copytotemp(t_xpcoll *x, t_xpcentry *e);

TESSEL_END_DECLS

#endif
