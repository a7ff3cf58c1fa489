/* The registry: objects registered under a name in a namespace, found by
 * name or by pointer, shared through retain counts, and the clients attached
 * to them (by name, by pointer, or by a subscription that waits for the
 * name to be registered). Names can be drawn from a pool of unique names. */
#ifndef TESSEL_OBJECT_REGISTRY_H
#define TESSEL_OBJECT_REGISTRY_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The registry record of a named object (class "reg_object"). */
typedef struct _reg_object {
    t_object ob;
    t_symbol *name;     /* the name it is registered under */
    void *object;       /* the registered object (the server) */
    int32_t count;      /* registrations; the attribute "refcount" */
    t_hashtab *clients; /* client -> client, references; made at the first attach */
} t_reg_object;

/* Registers the object; returns the object now registered under the name
 * (an object of the same class already there, in which case the one given is
 * freed), or null (then the object given is left as it was). A null name
 * takes a unique name, a null namespace is "nobox", the empty name
 * unregisters. */
TESSEL_API void *object_register(t_symbol *name_space, t_symbol *s, void *x);
/* Drops one registration reference: 0 when the registration ended (or the
 * object was not registered), -1 when it goes on. */
TESSEL_API t_max_err object_unregister(void *x);
/* The object registered under the name in the namespace, or null. Names of
 * the form "obj:namespace:name" are read as that pair. */
TESSEL_API void *object_findregistered(t_symbol *name_space, t_symbol *s);
/* 0 and the pair the object is registered under; -1 (and nulls) when it is
 * not registered, or when the name out or the object is null. */
TESSEL_API t_max_err object_findregisteredbyptr(t_symbol **name_space, t_symbol **s, void *x);
/* The names registered in the namespace, in a new block the caller frees. */
TESSEL_API t_max_err object_register_getnames(t_symbol *name_space, int32_t *namecount, t_symbol ***names);

/* The namespace's table when it exists (never made here), or null. */
TESSEL_API t_hashtab *reg_object_namespace_lookup(t_symbol *name_space);
/* The registry record under the name (the namespace table is made when
 * missing), or null. */
TESSEL_API t_reg_object *reg_object_findregistered(t_symbol *name_space, t_symbol *s);
/* The namespace's table, made when missing; null for null or "". */
TESSEL_API t_hashtab *reg_object_namespace_findorcreate(t_symbol *name_space);
/* Splits "obj:namespace:name": 0 when that pair is registered, else -1 with
 * both outs null. */
TESSEL_API t_max_err reg_object_parse_objname(t_symbol *objname, t_symbol **name_space, t_symbol **s);
/* "obj:namespace:name" of a registered pair, or null. */
TESSEL_API t_symbol *reg_object_objname(t_symbol *name_space, t_symbol *s);

/* Attaching clients. A client's "notify" method is called as
 * notify(client, sender name, message, sender, data). */
TESSEL_API void *object_attach(t_symbol *name_space, t_symbol *s, void *x);
TESSEL_API t_max_err object_detach(t_symbol *name_space, t_symbol *s, void *x);
TESSEL_API t_max_err object_attach_byptr(void *x, void *registeredobject);
TESSEL_API t_max_err object_attach_byptr_register(void *x, void *object_to_attach, t_symbol *reg_name_space);
TESSEL_API t_max_err object_detach_byptr(void *x, void *registeredobject);
/* Attaches now when something is registered there (and returns it), else
 * whenever an object whose class name passes the filter (null or "" takes
 * any) is registered there later. */
TESSEL_API void *object_subscribe(t_symbol *name_space, t_symbol *s, t_symbol *classname, void *x);
TESSEL_API t_max_err object_unsubscribe(t_symbol *name_space, t_symbol *s, t_symbol *classname, void *x);

/* Retain counts: a retained object survives that many more free requests. */
TESSEL_API t_max_err object_retain(t_object *x);
TESSEL_API t_max_err object_release(t_object *x);

/* A name of "u" and nine or more digits, unused at the time. */
TESSEL_API t_symbol *symbol_unique(void);
/* Sorts the symbols by their text in ascending byte order. */
TESSEL_API t_max_err symbolarray_sort(t_atom_long ac, t_symbol **av);

TESSEL_END_DECLS

#endif
