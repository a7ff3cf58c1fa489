/* The obex: an object's own store of named values (instance attributes,
 * its patcher and box, its scheduler, its registration), a small hash table
 * with a fixed record for the values the kernel reads on every message. */
#ifndef TESSEL_OBJECT_OBEX_H
#define TESSEL_OBJECT_OBEX_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _obex t_obex;

/* Flags of the obex record. */
enum {
    OBEX_FLAG_ATTACHED_TO_SELF = 0x1,
    OBEX_FLAG_REGISTERED = 0x2,
    OBEX_FLAG_HAS_CLIENTS = 0x4,
    OBEX_FLAG_OWNS_CLOCKS = 0x10,
    OBEX_FLAG_DEFERRED_CALLS = 0x20,
    OBEX_FLAG_CONSOLE_REF = 0x40
};

/* The record kept with every obex, fields in order. */
typedef struct _obex_record {
    uint32_t flags;
    t_symbol *reg_namespace;
    t_symbol *reg_name;
    method notify_method; /* (method)74 until looked up, null when there is none */
    t_object *attributes;
    t_object *patcher;
    t_object *box;
    t_object *time;
    int32_t retain_count;
    t_object *scheduler;
    int32_t attached_count;
    void *attached_to; /* the one registered object, or a t_linklist of them */
    void *reg_record;
} t_obex_record;

TESSEL_API t_obex *object_obex_get(void *x);
TESSEL_API t_max_err object_obex_set(void *x, t_obex *obex);
TESSEL_API t_obex *object_obex_enforce(void *x);
TESSEL_API t_max_err object_obex_lookup(void *x, t_symbol *key, void *val);
TESSEL_API t_max_err object_obex_lookupsym(void *x, t_symbol *key, t_symbol **val);
TESSEL_API t_max_err object_obex_lookuplong(void *x, t_symbol *key, t_atom_long *val);
TESSEL_API t_max_err object_obex_store(void *x, t_symbol *key, void *val);
TESSEL_API t_max_err object_obex_storeflags(void *x, t_symbol *key, void *val, int32_t flags);
TESSEL_API t_max_err object_obex_storesym(void *x, t_symbol *key, t_symbol *val);
TESSEL_API t_max_err object_obex_storelong(void *x, t_symbol *key, t_atom_long val);
TESSEL_API t_max_err object_obex_chuck(void *x, t_symbol *key);
TESSEL_API t_max_err object_obex_dumpout(void *x, t_symbol *s, int32_t argc, t_atom *argv);
TESSEL_API void object_obex_free(void *x);
TESSEL_API void object_obex_quickref(void *x, int32_t *numitems, t_symbol **items);
TESSEL_API t_max_err object_obex_set_sneaky(void *x, t_obex *obex);
TESSEL_API t_max_err object_sticky(t_object *x, t_symbol *category, t_symbol *name, t_object *value);
TESSEL_API t_max_err object_sticky_clear(t_object *x, t_symbol *category, t_symbol *name);

/* The record accessors of the registry. */
TESSEL_API t_obex_record *object_obex_getreginfo(void *x);
TESSEL_API uint32_t object_obex_getregflags(void *x);
TESSEL_API t_max_err object_obex_getregname(void *x, t_symbol **name_space, t_symbol **name);
TESSEL_API t_max_err object_obex_setregname(void *x, t_symbol *name_space, t_symbol *name);
TESSEL_API t_max_err object_obex_setregistered(void *x, int32_t on);
TESSEL_API t_max_err object_obex_setattached(void *x, int32_t on);
TESSEL_API t_max_err object_obex_setconsoleref(void *x);
TESSEL_API method object_obex_getnotifymethod(void *x);

/* One notification as the registry hands it to each client. */
typedef struct _obex_notification {
    t_symbol *sender_name;
    t_symbol *msg;
    void *sender;
    void *data;
} t_obex_notification;
TESSEL_API t_max_err obex_notify_client(t_object *client, t_obex_notification *n);

TESSEL_END_DECLS

#endif
