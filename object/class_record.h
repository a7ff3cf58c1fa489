// Inside view of a class: the class record and the start of the object
// system, shared by the class, object and dispatch code.
#pragma once

#include "tessel/object/class.h"

struct _class {
    t_symbol *name;
    method free_method;
    int64_t instance_size;
    uint8_t header_only; // instances hold only o_messlist and o_magic
    uint8_t no_inlet;
    t_symbol *file_name;
    t_messlist *constructor;
    method menu_method;
    uint32_t flags;
    int32_t message_count; // counts the header entry and the terminator
    t_messlist *messages;
    t_hashtab *attributes;
    t_hashtab *extras;
    int32_t obex_offset;
    t_hashtab *method_table;
    method attr_get_cache;
    method attr_getnames_cache;
    t_class *superclass;
};

namespace tessel::object {

// The 'obex' marker in the type bytes of entry 0 of a new-style class.
constexpr uint64_t kObexMarker = 0x6F626578;

// The class of an object, read through the entry before its message pointer.
inline t_class *classOf(const t_object *x) {
    return reinterpret_cast<t_class *>((x->o_messlist - 1)->m_sym);
}

// Whether the object system has finished its start-up.
bool objectSystemReady();
// The object system's start-up, once (a second call returns at once).
void objectSystemInit();

} // namespace tessel::object
