// Inside view of the through relay: the record that the bus objects of the
// built-in classes read (the atoms a value bus keeps on its relay).
#pragma once

#include "tessel/kernel/thread.h"
#include "tessel/object/through.h"

struct _through {
    t_object ob; // its outlet word holds the relay's one outlet
    t_symbol *name;
    int32_t refcount; // changed with atomic instructions
    t_atom *atoms;
    int16_t atom_count;
    t_object *scheduler; // null for the main relay
    t_critical pending_lock;
    t_linklist *pending; // queued message copies; made on first use
    t_clock *clock;
    t_systhread_rwlock peers_lock;
    t_linklist *peers; // peer relays, not owned
};
