/* Remote objects: objects of another process of the same user, looked up,
 * made and driven over a local connection, and the local object server that
 * lets such a process drive objects of this one. Each request opens a
 * connection of its own, writes one message and reads one response; only
 * processes of this user take part (a local socket checked for its peer's
 * user, or TCP on the loopback address with this session's token). */
#ifndef TESSEL_PARAMS_REMOTE_H
#define TESSEL_PARAMS_REMOTE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Request flag bit 0: serve the request only in the server's own pass on
 * the main thread, never while the main thread waits for a remote answer. */
#define TESSELREMOTE_FLAG_NOT_NESTED 1

/* The protocol. A message is one line, "remote " [flags] [content-length]
 * "message " selector [" " argument text NUL] CR LF, then the content and
 * CR LF when a length was announced. */

/* Writes one message on a connection object (one that answers "write"):
 * 0 when every byte was written, -1 otherwise (also, before writing
 * anything, for a line or content longer than the peer would read).
 * Content goes only with both its length and its bytes. Any thread. */
TESSEL_API t_max_err tesselremote_sendmessage(t_object *connection, t_symbol *s, t_atom_long argc, t_atom *argv,
                                              int32_t flags, int32_t contentlength, const char *content);
/* Reads one message from a connection object (one that answers "readline"
 * and "read"). Every out-parameter but s may be null; the arguments are
 * given only when both argc and argv are, in a new block (sysmem_freeptr);
 * the content is a new block too (zero-terminated, the terminator not
 * counted), freed at once when content is null. 0 on success, -1 (or the
 * connection's code) otherwise. On the main thread the local server keeps
 * serving its requests while the read waits. */
TESSEL_API t_max_err tesselremote_readmessage(t_object *connection, t_symbol **s, t_atom_long *argc, t_atom **argv,
                                              int32_t *flags, int32_t *contentlength, char **content);
/* A trace line to the debug output while the global object's "debugipc"
 * switch is on; never to the console. */
TESSEL_API void tesselremote_trace(int32_t level, const char *fmt, ...) TESSEL_PRINTF(2, 3);
/* Sets a content length and pointer to 0 and null. */
TESSEL_API void tesselremote_resetcontent(int32_t *contentlength, char **content);

/* The client. An address that holds "tesselremote://" is TCP
 * ("tesselremote://127.0.0.1:port"); any other text names a local socket.
 * A proxy is freed with object_free, which frees the remote object too.
 * Arrays handed out are freed with sysmem_freeptr; an object handed out in
 * a result atom belongs to the caller. Results: 0, the peer's error code,
 * or -1 when the peer cannot be reached or answers out of turn. */
TESSEL_API t_object *remote_object_get(const char *url, t_symbol *name);
TESSEL_API t_object *remote_object_get_flags(const char *url, t_symbol *name, int32_t flags, int32_t contentlength,
                                             const char *content);
TESSEL_API t_object *remote_object_new_typed(const char *url, t_symbol *name_space, t_symbol *classname,
                                             t_atom_long argc, t_atom *argv);
TESSEL_API t_object *remote_object_new_typed_flags(const char *url, t_symbol *name_space, t_symbol *classname,
                                                   t_atom_long argc, t_atom *argv, int32_t flags,
                                                   int32_t contentlength, const char *content);
TESSEL_API t_atom_long remote_object_method_typed(t_object *proxy, t_symbol *s, t_atom_long argc, t_atom *argv,
                                                  t_atom *rv);
TESSEL_API t_atom_long remote_object_method_typed_flags(t_object *proxy, t_symbol *s, t_atom_long argc, t_atom *argv,
                                                        t_atom *rv, int32_t flags, int32_t contentlength,
                                                        const char *content);
TESSEL_API t_atom_long remote_object_attr_setvalueof(t_object *proxy, t_symbol *attrname, t_atom_long argc,
                                                     t_atom *argv);
TESSEL_API t_atom_long remote_object_attr_setvalueof_flags(t_object *proxy, t_symbol *attrname, t_atom_long argc,
                                                           t_atom *argv, int32_t flags, int32_t contentlength,
                                                           const char *content);
TESSEL_API t_atom_long remote_object_attr_getvalueof(t_object *proxy, t_symbol *attrname, t_atom_long *argc,
                                                     t_atom **argv);
TESSEL_API t_atom_long remote_object_attr_getvalueof_flags(t_object *proxy, t_symbol *attrname, t_atom_long *argc,
                                                           t_atom **argv, int32_t flags, int32_t contentlength,
                                                           const char *content);

/* The local object server (made by the global object's
 * "starttesselserver"). The address of the peer process it works with:
 * the server's published address, or null without a server; with none yet
 * and "/sms" on the command line, the server is started from it first. */
TESSEL_API t_symbol *tesselserver_getremoteurl(void);
/* The content of the request being served (the bytes stay the request's):
 * 0; -1 with 0 and null outside a request, -1 for a null out-parameter. */
TESSEL_API t_max_err tesselserver_getcontent(int32_t *contentlength, char **content);

TESSEL_END_DECLS

#endif
