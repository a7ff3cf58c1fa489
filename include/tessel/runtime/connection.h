/* Named connections: one server object and a chain of client objects under
 * a name, the server sending messages to every client; kept for plug-ins of
 * older versions. */
#ifndef TESSEL_RUNTIME_CONNECTION_H
#define TESSEL_RUNTIME_CONNECTION_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The clients' own chain: next(client, &link) returns the client after the
 * given one (null at the end) and stores the address of the given client's
 * next link through link. */
typedef void *(*t_connection_next)(void *client, void ***link);

TESSEL_API void connection_server(t_object *x, t_symbol *name);
/* The server (null when none yet), or (t_object *)-1 when the server is not
 * of the expected class; the client then does not join. */
TESSEL_API t_object *connection_client(t_object *x, t_symbol *name, t_symbol *classname, t_connection_next next);
TESSEL_API void connection_send(t_object *server, t_symbol *name, t_symbol *mess, void *arg);
TESSEL_API void connection_delete(t_object *x, t_symbol *name);

TESSEL_END_DECLS

#endif
