// Inside view of attribute objects: the common record of every attribute
// class, the class-specific records, the value types and their widths, and
// the direct forms of the messages the object interface sends most.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/mutex.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"

namespace tessel::object {

// The value types an attribute's type symbol names (see attrTypeOf).
// Unknown is zero: a record no type was given to reads as a null type does.
enum class AttrType : uint8_t { Unknown, Char, Long, Int32, AtomLong, Float32, Float64, Symbol, Object, Pointer, Atom, Filepath };

// The common part of every attribute object.
struct AttrCommon {
    t_object ob;
    t_symbol *name;
    t_symbol *type;
    // attrTypeOf(type), kept with it wherever type is written: every value
    // set and got converts by it.
    AttrType kind;
    int32_t flags; // changed through atomics: a class attribute is shared by every instance
    method get;
    method set;
    t_object *filterget;
    t_object *filterset;
    // Nonzero once a cache of answers relies on what this attribute holds
    // or which attributes it has (see attributeStateGeneration): only then
    // does a change to it move the counter. Atomic: set on the main thread,
    // read by any thread that changes the attribute.
    int32_t reliedOn;
};

struct AttrOffset {
    AttrCommon a;
    int32_t offset;
};

struct AttrOffsetArray {
    AttrCommon a;
    int32_t offset;
    int32_t size;
    int32_t countoffset; // 0: none
};

// "attribute": the value lives in the attribute itself, guarded by its lock.
// The lock is the attribute's own (lock points at ownLock): start-up makes
// thousands of these, and a lock of the heap apiece was a search and a block
// each.
struct AttrValue {
    AttrCommon a;
    char *data;
    int32_t count;
    t_critical lock;
    tessel::platform::RecursiveMutex ownLock;
};

struct AttrThreadSpecific {
    AttrCommon a;
    t_object *defaultValue;
    t_systhread_key *slot; // a kernel block holding the key; null when none could be had
};

// object_addattr, telling the object's listeners ("attr_added") or not:
// deferred attributes are added untold, as nobody could hear of them when
// they were due.
t_max_err addInstanceAttribute(void *x, t_object *attr, bool tell);

// Makes the attribute, filter and attribute-lock classes (object-system
// start-up, "attribute" slot).
void attributeClassesInit();
void attributeFilterClassesInit();
void attributeLockClassInit();

// Whether the object is an instance of one of the attribute classes here.
bool isKernelAttribute(const t_object *x);
// A kernel "attribute" whose value lives in itself, read by the default
// getter without a filter: what it answers changes only through its setter.
bool attributeHoldsPlainValue(const t_object *x);
// Whether the live kernel attribute x (the caller knows it to be one) is an
// offset attribute holding a value of that type at that offset of its
// target, read by the default getter without a filter: what it answers is
// that value as it stands in the target's record.
bool attributeReadsOffset(const t_object *x, t_symbol *type, int32_t offset);
// The same for an offset array attribute of `size` values without a count
// of its own (it answers all of them, from `offset` on).
bool attributeReadsOffsetArray(const t_object *x, t_symbol *type, int32_t offset, int32_t size);

// A counter of the changes that can change an attribute-attribute answer a
// cache relies on: of an attribute relied on, a value stored in it, its
// getter, setter or filter replaced, an attribute added to or removed from
// its own table, or it freed (its address may come back); and an attribute
// added to any class. A cache of answers holds while the counter stays where
// it was when they were asked. A table changed behind these calls (hashtab
// calls on an obex's "attributes" table) is not counted.
namespace detail {
extern std::atomic<uint64_t> attributeStateCounter;
}
inline uint64_t attributeStateGeneration() { return detail::attributeStateCounter.load(std::memory_order_acquire); }
void attributeStateChanged();
// Moves the counter when x is an attribute some cache relies on.
void attributeChangedIfReliedOn(const t_object *x);
// Whether object_attr_getvalueof(attr, name) answers from state whose every
// change moves the counter: attr is a kernel attribute (no "attr_get", no
// "attr_gettarget" of its class), and `name` is in its own table as a plain
// value, or in no table at all. Marks attr, and the attribute-attribute
// found, as relied on first: read the counter before asking this, then ask
// the value, and keep the answer only if the counter has not moved.
bool attributeAttrAnswerIsStable(t_object *attr, t_symbol *name);
// The names of x's class attributes, in the order object_attr_getnames lists
// them before the object's own (the caller frees the block); false when the
// class lists its names itself ("attr_getnames") or lists none.
bool classAttributeNamesOf(t_object *x, t_atom_long *count, t_symbol ***names);
// object_attr_getvalueof(x, name) for the attribute object_attr_get(x, name)
// gave: the same target and getter, without finding it again.
t_max_err attributeValueOf(t_object *x, t_object *attr, t_symbol *name, t_atom_long *ac, t_atom **av);
// object_attr_getlong(x, name) for a question asked again and again (a save
// asks its patcher's "imprint", which the patcher lacks, at every box and
// cord): a name x was found to lack altogether on this thread answers 0 at
// once while the attribute state counter stays put.
t_atom_long attributeLongAskedOften(t_object *x, t_symbol *name);
// Its first value into *out, as object_attr_getlong and the other typed
// reads take it (a one-atom buffer of the caller's offered to the getter):
// whether one came.
bool attributeFirstValueOf(t_object *x, t_object *attr, t_symbol *name, t_atom *out);
// Whether object_attr_getvalueof(x, name) of the live x (the caller asked)
// reads its class's attribute of that name with x itself as the target: x
// has no attribute of its own of the name (its table asked as that call
// asks it, so deferred attributes are made just the same) and its class has
// no "attr_gettarget".
bool readsClassAttributeOf(t_object *x, t_symbol *name);
// readsClassAttributeOf for each of the names, answered as the calls in
// turn answer: the own table is read once when asking the names would not
// make the deferred attributes (a save asks every box's font names).
bool readsClassAttributesOf(t_object *x, t_symbol *const *names, int count);
// Marks a kernel attribute as relied on by a cache (see above).
void attributeMarkReliedOn(t_object *attr);
// A class's kernel attribute of one name as a cache last found it, kept
// while the attribute state counter stays where it was then.
struct KeptClassAttribute {
    t_class *c = nullptr;
    uint64_t generation = 0;
    t_object *attr = nullptr;
};
// class_attr_get(c, name) as K keeps it, found again (and marked as relied
// on, so a getter or filter put on it, its freeing, or an attribute added to
// the class moves the counter) when K holds another class or the counter
// moved. Null when the class has no kernel attribute of the name, or when
// the counter moved while it was found (K is left as it was): the caller
// then asks the getter.
t_object *keptClassAttribute(KeptClassAttribute &k, t_class *c, t_symbol *name);
// The attribute's "getmethod" answer for "get" (getter) or "set": read from
// the record for the classes here, asked by message for any other.
method attributeAccessor(t_object *attr, bool getter);
// "usercanget" / "usercanset".
bool attributeUserCan(t_object *attr, bool getter);
// "getname" / "gettype".
t_symbol *attributeName(t_object *attr);
t_symbol *attributeType(t_object *attr);
// The attribute's setter as attributeAccessor(attr, false) answers it, and
// whether attr is a live kernel attribute whose setter is its class's own
// (no filter): that setter writes the value and calls out to nothing, so
// the attribute and the object set are as live after it as before.
struct AttributeSetter {
    method set;
    bool plain;
};
AttributeSetter attributeSetterOf(t_object *attr);
// Marks the attribute as set since creation, or clears the mark.
void attributeMarkSet(t_object *attr);
// attributeMarkSet of an attribute attributeSetterOf called plain, after its
// setter ran.
void attributeMarkSetPlain(t_object *attr);
void attributeClearSet(t_object *attr);

// Value types: their symbols and the width of one stored element (0 and the
// unknown-type post for anything else).
AttrType attrTypeOf(t_symbol *type);
size_t attrTypeWidth(t_symbol *type);

// The getter protocol for getters of their own: with a count and atoms
// given, at most that many are written; otherwise exactly `have` atoms are
// allocated. Sets *n to the number to write.
t_max_err attrGetterOut(t_atom_long have, t_atom_long *ac, t_atom **av, t_atom_long *n);

} // namespace tessel::object
