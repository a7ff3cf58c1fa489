// Inside view of attribute objects: the common record of every attribute
// class, the class-specific records, the value types and their widths, and
// the direct forms of the messages the object interface sends most.
#pragma once

#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"

namespace tessel::object {

// The common part of every attribute object.
struct AttrCommon {
    t_object ob;
    t_symbol *name;
    t_symbol *type;
    int32_t flags; // changed through atomics: a class attribute is shared by every instance
    method get;
    method set;
    t_object *filterget;
    t_object *filterset;
    void *reserved;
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
struct AttrValue {
    AttrCommon a;
    char *data;
    int32_t count;
    t_critical lock;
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
// The attribute's "getmethod" answer for "get" (getter) or "set": read from
// the record for the classes here, asked by message for any other.
method attributeAccessor(t_object *attr, bool getter);
// "usercanget" / "usercanset".
bool attributeUserCan(t_object *attr, bool getter);
// "getname" / "gettype".
t_symbol *attributeName(t_object *attr);
t_symbol *attributeType(t_object *attr);
// Marks the attribute as set since creation, or clears the mark.
void attributeMarkSet(t_object *attr);
void attributeClearSet(t_object *attr);

// Value types: their symbols and the width of one stored element (0 and the
// unknown-type post for anything else).
enum class AttrType { Char, Long, Int32, AtomLong, Float32, Float64, Symbol, Object, Pointer, Atom, Filepath, Unknown };
AttrType attrTypeOf(t_symbol *type);
size_t attrTypeWidth(t_symbol *type);

// The getter protocol for getters of their own: with a count and atoms
// given, at most that many are written; otherwise exactly `have` atoms are
// allocated. Sets *n to the number to write.
t_max_err attrGetterOut(t_atom_long have, t_atom_long *ac, t_atom **av, t_atom_long *n);

} // namespace tessel::object
