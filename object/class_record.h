// Inside view of a class: the class record and the helpers that the class,
// object, obex and dispatch code share.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstring>

#include "tessel/object/class.h"

struct _class {
    t_symbol *name;
    method free_method;
    int64_t instance_size;
    uint8_t header_only; // instances hold only o_messlist and o_magic
    uint8_t no_inlet;
    // Set (never cleared) before any instance's obex first holds an
    // attribute table of its own or deferred attributes: while it is clear,
    // no instance has either and its obex need not be read (see
    // obexMayHoldAttributes). A byte any thread may set, read and written
    // through std::atomic_ref.
    uint8_t instances_hold_attributes;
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
    method attr_gettarget_cache; // the same for "attr_gettarget"
    t_class *superclass;
};

// A method object: the object header and one message entry.
struct _method_object {
    t_object header;
    t_messlist entry;
};
using MethodObject = _method_object;

namespace tessel::object {

// The 'obex' marker in the type bytes of entry 0 of a new-style class, and
// the 'WFT!' mark of the optional video library's objects.
constexpr uint64_t kObexMarker = 0x6F626578;
constexpr uint32_t kVideoLibraryMarker = 0x57465421;

// Classes with more message entries than this use their hashed method table.
constexpr int32_t kLinearLookupLimit = 20;
inline bool looksUpThroughMethodTable(const t_class *c) {
    return c->method_table && c->message_count > kLinearLookupLimit;
}

// The entries of several selectors as class_messlist_lookup finds each (or
// null), found in one walk of the message list: false, with nothing
// written, for a class without messages or one whose lookup goes through
// its method table.
bool classMesslistLookupEach(t_class *c, t_symbol *const *selectors, int32_t count, t_messlist **found);

// The class of an object, read through the entry before its message pointer.
inline t_class *classOf(const t_object *x) {
    return reinterpret_cast<t_class *>((x->o_messlist - 1)->m_sym);
}

// The name of a live object's class (null for a class without one).
inline t_symbol *classNameOfLive(const void *x) {
    const t_class *c = classOf(static_cast<const t_object *>(x));
    return c ? c->name : nullptr;
}

inline uint64_t headerMark(const t_class *c) {
    uint64_t mark;
    std::memcpy(&mark, c->messages[0].m_type, sizeof mark);
    return mark;
}

// New-style classes carry the 'obex' marker in their header entry.
inline bool isNewStyle(const t_class *c) { return c && c->messages && headerMark(c) == kObexMarker; }
inline bool isVideoLibraryClass(const t_class *c) {
    return c && c->messages && uint32_t(headerMark(c)) == kVideoLibraryMarker;
}

// Bytes of the object header for instances of a class.
inline size_t headerBytes(const t_class *c) { return c->header_only ? 2 * sizeof(void *) : sizeof(t_object); }

namespace detail {
extern std::atomic<bool> objectSystemIsReady;
extern t_messlist staticFree;
extern t_messlist staticNonMethod;
} // namespace detail

// Whether the object system has finished its start-up. Asked at every
// object made, so it is read in place.
inline bool objectSystemReady() { return detail::objectSystemIsReady.load(std::memory_order_acquire); }
// The object system's start-up, once (a second call returns at once).
void objectSystemInit();

// Extras of a class (keyed values next to its record); null when absent.
void *classExtraLookup(t_class *c, t_symbol *key);

// The entry of the class's method object for a selector (its hashed method
// table), or null.
t_messlist *classMethodObjectEntry(t_class *c, t_symbol *s);
// The entry of an object's own method object (per-object methods), or null.
t_messlist *objectOwnMethodEntry(t_object *x, t_symbol *s);

// Loads the plug-in file that provides a class name: 0 when one was found
// and loaded. Installed by the file layer; without it nothing is loaded.
using ClassFileLoader = t_max_err (*)(t_symbol *classname);
void setClassFileLoader(ClassFileLoader loader);

// The class whose constructor runs while a superclass constructor makes
// the object (one slot per thread).
t_class *classUnderConstruction();
void setClassUnderConstruction(t_class *c);

// The "sendbox" method of box classes.
method classSendboxMethod();

// The static entries of every class: {"free", object_free} and
// {"nonmethod", method_false}.
inline t_messlist *freeEntry() { return &detail::staticFree; }
inline t_messlist *nonMethodEntry() { return &detail::staticNonMethod; }
void staticEntriesInit();

// Collects at most `max` type codes from a zero-ended list into a message
// entry's types; the result is always ended by 0. Returns whether codes
// were left over.
bool collectTypes(va_list ap, int8_t (&types)[8], int max);

} // namespace tessel::object
