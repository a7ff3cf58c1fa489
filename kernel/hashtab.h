// Inside view of hash tables: the table and entry records, and the entry
// operations the table's iterations and the linked lists' key search use.
#pragma once

#include "tessel/kernel/types.h"

struct _hashtab {
    t_object ob;
    int32_t slotcount; // odd, at least 1
    t_linklist **slots; // a slot's list is made on its first store and kept; read with acquire order
    int32_t readonly;
    int32_t flags;  // COLLFLAG bits for every value, plus COLLFLAG_NONOTIFY
    void *reserved; // never read by the table; the per-object store keeps its record here
};

struct _hashtab_entry {
    t_object ob;
    t_symbol *key; // a symbol or a 64-bit integer, compared whole
    t_object *value;
    int32_t flags;
    t_hashtab *owner; // null until stored
};
