// Inside view of the obex: the teardown that freeing runs, the record flags
// that deferred work marks, and the copy of instance attributes for clones.
#pragma once

#include "tessel/object/obex.h"

// The head of an inlet record, shared by inlets and the obex container
// that stands in for an object's first inlet: header-only objects whose
// last field is the owner's obex when the owner keeps it in its inlet chain.
struct InletHead {
    t_messlist *o_messlist;
    uint64_t o_magic;
    void *receiver;
    t_object *owner;
    t_symbol *type;
    method fn;
    void *next;      // the owner's next inlet
    void *connected; // the outlets connected to this inlet
    uint8_t flags;
    int16_t offset;
    t_obex *obex;
};

namespace tessel::object {

// Where an inlet keeps its owner's obex.
t_obex **inletObexSlot(void *inlet);
// The entry of the object's own method object for a selector (its obex
// "methods" table), or null.
t_messlist *objectOwnMethodEntryFromObex(t_object *x, t_symbol *s);

// Whether the object's class gives it a place for an obex (a field, or the
// head of its inlet chain).
bool obexHasPlace(t_object *x);
// Asks for the cache lines of a live object's obex: the table and the
// record in its block. A hint for a walk over objects that lie apart; the
// object's header and the place of its obex (the field, or the head of its
// inlet chain) are read, so they should have come in already.
void obexPrefetch(t_object *x);
// object_obex_getreginfo of an object the caller knows to be live (one it
// is freeing): the same record, without asking the registry again.
t_obex_record *obexRecordOfLiveObject(t_object *x);
// The table of instance attributes of an object the caller knows to be
// live (its obex "attributes"), or null: what object_obex_lookup gives for
// that key (deferred attributes made), read from the record directly,
// since every attribute lookup asks it.
t_object *obexAttributeTable(t_object *x);
// The same table as it stands, deferred attributes not made (*deferred,
// unless null, says whether there are any), for a caller that needs none
// of them.
t_object *obexAttributeTableAsItStands(t_object *x, bool *deferred = nullptr);
// Whether looking each of the names up (obexAttributeTableFor) would leave
// the table as it stands: none of them is null or makes the deferred
// attributes. *table is then that table, or null.
bool obexAttributeTableStandsFor(t_object *x, t_symbol *const *names, int count, t_object **table);

// Instance attributes made only when they are first looked for: an upper
// layer that defers an object's own attributes marks its record, and the
// object-model service makeDeferredAttributes makes them (in the order
// they would have been made, before any other) the first time anything
// looks at the object's attribute table as a whole, adds or removes one,
// or asks for one that defersAttributeNamed names. Until then the object
// answers every other name as it would with them made. A deferral the
// object is freed with goes to dropDeferredAttributes.
bool obexDeferAttributes(t_object *x);
// Whether the object has deferred attributes not made yet.
bool obexDefersAttributes(t_object *x);
// Whether a live object has an attribute table of its own or attributes
// deferred, without making them: a look that finds neither asks no more.
bool obexMayHoldAttributes(t_object *x);
// object_obex_getnotifymethod of an object whose record (or null, for an
// object without one) the caller has just read.
method notifyMethodOf(t_object *x, t_obex_record *r);
// Makes the deferred attributes now, when there are any.
void obexMakeDeferredAttributes(t_object *x);
// Unmarks the object's deferred attributes without making them: true when
// it had some (the caller then owns what was deferred).
bool obexTakeDeferredAttributes(t_object *x);
// obexAttributeTable for a lookup of one name: the deferred attributes are
// made only when that name is one of them.
t_object *obexAttributeTableFor(t_object *x, t_symbol *name);

// obexAttributeTableFor, for a caller that keeps answers that the table
// lacks a name (the attribute lookups keep them under the attribute state
// counter): *relied is the object's record, marked as relied on, when such
// an answer may be kept, else null. It may not without a table (the look
// is cheap then), while attributes are deferred, or once the table was
// handed out through object_obex_lookup, whose holder may store into it
// unseen. Once a record is marked, every change that can give the table a
// name moves the counter: an instance attribute added
// (obexOwnAttributesChanged), the table stored, deferred attributes made,
// the table handed out, the obex replaced or torn down (its object's
// address may become another's). The caller reads the counter after this
// and the table again after that (obexAttributeTableOfRecord).
t_object *obexAttributeTableFor(t_object *x, t_symbol *name, t_obex_record **relied);
// obexAttributeTableFor of a live object whose record the caller has just
// read.
t_object *obexAttributeTableOfRecord(t_object *x, t_obex_record *r, t_symbol *name);
// After a name was added to a live object's own attribute table.
void obexOwnAttributesChanged(t_object *x);

// object_obex_enforce and object_obex_storeflags of an object the caller
// knows to be live (one it has just made): the same, without asking the
// registry again.
t_obex *obexEnforceOfLive(t_object *x);
// The record of the object's obex, the obex made when missing (without its
// table, which only object_obex_enforce itself makes): null for an invalid
// object or a class without a place. For the callers that only need the
// record (the registry, the flag marks).
t_obex_record *obexEnforceRecord(void *x);
t_max_err obexStoreOfLive(t_object *x, t_symbol *key, void *val, int32_t flags = 0);

// Frees the object's obex (after its class's free functions ran).
void obexTeardown(t_object *x);
// Sets record flags (made with the obex when the object has none yet).
void obexMarkFlags(t_object *x, uint32_t flags);
// Gives the copy a clone of each instance attribute of the source.
void cloneInstanceAttributes(t_object *src, t_object *copy);

} // namespace tessel::object
