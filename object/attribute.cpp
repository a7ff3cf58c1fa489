// The attribute classes: the messages every attribute answers, values kept
// in the owner at an offset (one element or a counted array), in the
// attribute itself under its lock, or per thread; the default getters and
// setters that convert between atoms and stored elements; the filtered
// getter and setter; the value as text and as a list of dollar arguments.
//
// There are four classes (attr_offset, attr_offset_array, attribute,
// attribute_threadspecific) with a common record; their messages are direct
// calls, and the object interface reads the record of the kernel's own
// classes directly instead of sending "getmethod". Filters (attr_filter_clip,
// attr_filter_proc) are objects the attribute owns. object_attr_get looks in
// the object's own table, the class table, then the class's attr_get method,
// cached in the class record like attr_getnames and attr_gettarget; typed
// dispatch answers attribute selectors with object_attr_getdump and
// object_attr_setvalueof.
#include "object/attribute.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/static_symbols.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using tessel::kernel::postMessage;

using namespace tessel::object;

// Counts the changes that can change what an attribute-attribute answers
// (see attributeStateGeneration). Bumped from any thread; relaxed: a reader
// on another thread is as unordered with the change as its plain question
// would be.
std::atomic<uint64_t> tessel::object::detail::attributeStateCounter{0};

namespace {

// The size of the copy filteredSet keeps on its stack. Longer lists are cut: of 300 atoms the
// filter and the setter see the first 256.
constexpr int32_t kFilterCopyMost = 256;

// Null until attributeClassesInit has run; until then the constructors below return null. An
// attribute's kind of storage is told by comparing its class with these four pointers.
t_class *offsetClass = nullptr;
t_class *offsetArrayClass = nullptr;
t_class *valueClass = nullptr;
t_class *threadClass = nullptr;

// The attribute's memory comes from object_alloc or a byte copy, where no C++ constructor runs, so
// the mutex is constructed in place. valueFree has to destroy it by hand for the same reason.
void giveOwnLock(AttrValue *x) {
    new (&x->ownLock) tessel::platform::RecursiveMutex(200);
    x->lock = &x->ownLock;
}

struct Syms {
    t_symbol *get, *set, *filter, *usercanget, *usercanset, *getmethod, *getname, *gettype;
    t_symbol *tChar, *tLong, *tInt32, *tAtomLong, *tFloat32, *tFloat64, *tSymbol, *tObject, *tPointer, *tAtom,
        *tFilepath;
};
// The names are interned once, at the first call, and from then on compared as pointers.
const Syms &syms() {
    static const Syms s{gensym("get"),       gensym("set"),        gensym("filter"),    gensym("usercanget"),
                        gensym("usercanset"), gensym("getmethod"), gensym("getname"),   gensym("gettype"),
                        gensym("char"),      gensym("long"),       gensym("int32"),     gensym("atom_long"),
                        gensym("float32"),   gensym("float64"),    gensym("symbol"),    gensym("object"),
                        gensym("pointer"),   gensym("atom"),       gensym("filepath")};
    return s;
}

// A plain cast that checks nothing. Callers first make sure, with isKernelAttribute, that the
// object is one of the four classes.
AttrCommon *common(t_object *x) { return reinterpret_cast<AttrCommon *>(x); }

// The flags are an ordinary integer that several threads may change, so they are read through
// atomic_ref. Relaxed is enough, since no other data is published through them.
int32_t loadFlags(AttrCommon *a) { return std::atomic_ref<int32_t>(a->flags).load(std::memory_order_relaxed); }

// The width of one stored element of a known kind; 0 for Unknown.
size_t kindWidth(AttrType t) {
    // "long" takes 4 bytes here, the same as int32; the 8-byte integer is atom_long. The widths
    // must agree with what storeElement and loadElement copy, because array elements are found by
    // multiplying with them.
    switch (t) {
    case AttrType::Char: return 1;
    case AttrType::Long:
    case AttrType::Int32:
    case AttrType::Float32: return 4;
    case AttrType::AtomLong:
    case AttrType::Float64:
    case AttrType::Symbol:
    case AttrType::Object:
    case AttrType::Pointer: return 8;
    case AttrType::Atom: return sizeof(t_atom);
    case AttrType::Filepath: return 2;
    case AttrType::Unknown: break;
    }
    return 0;
}

// attrTypeWidth of the attribute's type from its kept kind: an unknown
// type is posted at each use, as attrTypeWidth posts it.
size_t widthOf(const AttrCommon *a) {
    return a->kind == AttrType::Unknown ? tessel::object::attrTypeWidth(a->type) : kindWidth(a->kind);
}

// Converts one atom into the element at p.
void storeElement(AttrType t, char *p, const t_atom *a) {
    // Elements are copied with memcpy, so the address need not be aligned for the type. Numbers
    // too large for the element lose their upper bits.
    switch (t) {
    case AttrType::Char: {
        // Keeps the low eight bits: 300 is stored as 44 and -1 as 255. loadElement reads the byte
        // as unsigned, so 255 comes back and not -1.
        auto v = uint8_t(atom_getlong(a));
        std::memcpy(p, &v, 1);
        break;
    }
    case AttrType::Long:
    case AttrType::Int32: {
        auto v = int32_t(atom_getlong(a));
        std::memcpy(p, &v, 4);
        break;
    }
    case AttrType::AtomLong: {
        t_atom_long v = atom_getlong(a);
        std::memcpy(p, &v, 8);
        break;
    }
    case AttrType::Float32: {
        auto v = float(atom_getfloat(a));
        std::memcpy(p, &v, 4);
        break;
    }
    case AttrType::Float64: {
        double v = atom_getfloat(a);
        std::memcpy(p, &v, 8);
        break;
    }
    case AttrType::Symbol: {
        t_symbol *v = atom_getsym(a);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case AttrType::Object:
    case AttrType::Pointer: {
        // Only an object atom yields a pointer. A number or a symbol stores null, so its bits are
        // never taken for an object.
        t_object *v = a->a_type == ATOMTYPE_OBJ ? a->a_w.w_obj : nullptr;
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case AttrType::Atom: std::memcpy(p, a, sizeof(t_atom)); break;
    case AttrType::Filepath: {
        // Two bytes with a sign: 70000 is stored as 4464.
        auto v = int16_t(atom_getlong(a));
        std::memcpy(p, &v, 2);
        break;
    }
    case AttrType::Unknown: break;
    }
}

// Reads the element at p as an atom.
void loadElement(AttrType t, const char *p, t_atom *a) {
    switch (t) {
    case AttrType::Char: atom_setlong(a, uint8_t(*p)); break;
    case AttrType::Long:
    case AttrType::Int32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        atom_setlong(a, v);
        break;
    }
    case AttrType::AtomLong: {
        t_atom_long v;
        std::memcpy(&v, p, 8);
        atom_setlong(a, v);
        break;
    }
    case AttrType::Float32: {
        float v;
        std::memcpy(&v, p, 4);
        atom_setfloat(a, v);
        break;
    }
    case AttrType::Float64: {
        double v;
        std::memcpy(&v, p, 8);
        atom_setfloat(a, v);
        break;
    }
    case AttrType::Symbol: {
        t_symbol *v;
        std::memcpy(&v, p, sizeof v);
        atom_setsym(a, v);
        break;
    }
    case AttrType::Object:
    case AttrType::Pointer: {
        t_object *v;
        std::memcpy(&v, p, sizeof v);
        atom_setobj(a, v);
        break;
    }
    case AttrType::Atom: std::memcpy(a, p, sizeof(t_atom)); break;
    case AttrType::Filepath: {
        int16_t v;
        std::memcpy(&v, p, 2);
        atom_setlong(a, v);
        break;
    }
    // Gives 0 without touching p, so the caller's atom is filled even for an unknown type.
    case AttrType::Unknown: atom_setlong(a, 0); break;
    }
}

// The getter protocol: with a count and atoms given, at most that many are
// written; otherwise exactly `have` atoms are allocated. Sets *n to the
// number to write.
t_max_err prepareOut(t_atom_long have, t_atom_long *ac, t_atom **av, t_atom_long *n) {
    if (!ac || !av) return KERNEL_ERR_INVALID_PTR;
    if (have < 0) have = 0;
    // The caller's own array. With room for 2 and 3 values to give, 2 are written and *ac becomes
    // 2. With a count of 0 or a null pointer an array of 3 is allocated instead, which the caller
    // has to free.
    if (*ac > 0 && *av) {
        *n = std::min(*ac, have);
        *ac = *n;
        return KERNEL_ERR_NONE;
    }
    *n = 0;
    // Having nothing to give is not an error: the caller gets a null pointer and the count 0.
    if (have == 0) {
        *ac = 0;
        *av = nullptr;
        return KERNEL_ERR_NONE;
    }
    *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(have)));
    // On failure the count is zeroed too, so a caller that looks only at the count reads no atoms.
    if (!*av) {
        *ac = 0;
        return KERNEL_ERR_OUT_OF_MEM;
    }
    *n = have;
    *ac = have;
    return KERNEL_ERR_NONE;
}

// attr_offset
t_max_err offsetGet(char *target, AttrOffset *x, t_atom_long *ac, t_atom **av) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    t_atom_long n = 0;
    t_max_err err = prepareOut(1, ac, av, &n);
    if (err != KERNEL_ERR_NONE || n == 0) return err;
    // Reading without an owner gives 0, while offsetSet refuses a null owner with an error.
    if (!target) {
        atom_setlong(*av, 0);
        return KERNEL_ERR_NONE;
    }
    loadElement(x->a.kind, target + x->offset, *av);
    return KERNEL_ERR_NONE;
}

t_max_err offsetSet(char *target, AttrOffset *x, t_atom_long ac, t_atom *av) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    if (!target) return KERNEL_ERR_INVALID_PTR;
    // An empty list leaves the stored value alone; the array setter below clears its value
    // instead.
    if (ac < 1 || !av) return KERNEL_ERR_NONE;
    // widthOf posts the unknown type's name, and the owner's memory stays untouched.
    if (widthOf(&x->a) == 0) return KERNEL_ERR_NONE;
    storeElement(x->a.kind, target + x->offset, av);
    return KERNEL_ERR_NONE;
}

// attr_offset_array
t_atom_long storedCount(const char *target, const AttrOffsetArray *x) {
    // Offset 0 means that the owner keeps no count, and then all the elements are in use.
    if (!x->countoffset) return x->size;
    int32_t n;
    std::memcpy(&n, target + x->countoffset, 4);
    // The count lies in the owner's memory, where other code can write it. With a size of 8, a
    // count of 12 reads as 8 and a count of -1 as 0, so the getter stays inside the array.
    return std::clamp<t_atom_long>(n, 0, x->size);
}

t_max_err offsetArrayGet(char *target, AttrOffsetArray *x, t_atom_long *ac, t_atom **av) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    // Without an owner the list is empty.
    t_atom_long have = target ? storedCount(target, x) : 0, n = 0;
    t_max_err err = prepareOut(have, ac, av, &n);
    if (err != KERNEL_ERR_NONE) return err;
    AttrType t = x->a.kind;
    size_t w = kindWidth(t);
    for (t_atom_long i = 0; i < n; ++i) loadElement(t, target + x->offset + size_t(i) * w, *av + i);
    return KERNEL_ERR_NONE;
}

t_max_err offsetArraySet(char *target, AttrOffsetArray *x, t_atom_long ac, t_atom *av) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    if (!target) return KERNEL_ERR_INVALID_PTR;
    size_t w = widthOf(&x->a);
    if (w == 0) return KERNEL_ERR_NONE;
    AttrType t = x->a.kind;
    // Values beyond the array's size are dropped. A null list counts as empty, which still goes on
    // to clear the value below.
    t_atom_long n = (ac < 0 || !av) ? 0 : std::min<t_atom_long>(ac, x->size);
    char *base = target + x->offset;
    for (t_atom_long i = 0; i < n; ++i) storeElement(t, base + size_t(i) * w, av + i);
    // With a count only the count is written, and the old elements behind it stay in memory
    // unseen. Without one the rest is zeroed: two values set into a "long" array of size 4 clear
    // bytes 8 to 15. Arrays of atoms without a count keep their old tail.
    if (x->countoffset) {
        auto c = int32_t(n);
        std::memcpy(target + x->countoffset, &c, 4);
    } else if (t != AttrType::Atom && n < x->size) {
        std::memset(base + size_t(n) * w, 0, size_t(x->size - n) * w);
    }
    return KERNEL_ERR_NONE;
}

// attribute
t_max_err valueGet(void *, AttrValue *x, t_atom_long *ac, t_atom **av) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    // Held over the whole read, because valueSet and valueSize may free the block and change the
    // count.
    critical_enter(x->lock);
    t_atom_long n = 0;
    t_max_err err = prepareOut(x->count, ac, av, &n);
    if (err == KERNEL_ERR_NONE) {
        AttrType t = x->a.kind;
        size_t w = kindWidth(t);
        for (t_atom_long i = 0; i < n; ++i) {
            // A count can stand without a block, as valueClone may leave it; its elements then
            // read as 0.
            if (x->data) loadElement(t, x->data + size_t(i) * w, *av + i);
            else atom_setlong(*av + i, 0);
        }
    }
    critical_exit(x->lock);
    return err;
}

t_max_err valueSet(void *, AttrValue *x, t_atom_long ac, t_atom *av) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    t_max_err err = KERNEL_ERR_NONE;
    critical_enter(x->lock);
    if (ac > 0 && av) {
        size_t w = widthOf(&x->a);
        if (w != 0) {
            // A list of the same length reuses the block. Any other length gets a new one, with
            // the old one freed first, so if the allocation fails the attribute ends up empty with
            // count 0.
            if (ac != x->count || !x->data) {
                sysmem_freeptr(x->data);
                x->data = sysmem_newptrclear(uint64_t(ac) * w);
                x->count = x->data ? int32_t(ac) : 0;
                if (!x->data) err = KERNEL_ERR_OUT_OF_MEM;
            }
            AttrType t = x->a.kind;
            for (t_atom_long i = 0; x->data && i < ac; ++i) storeElement(t, x->data + size_t(i) * w, av + i);
        }
    } else {
        // An empty list removes the value altogether, and the getter then returns no atoms.
        sysmem_freeptr(x->data);
        x->data = nullptr;
        x->count = 0;
    }
    critical_exit(x->lock);
    // Called after the new value is in place and the lock is released, so whoever sees the moved
    // counter and asks again finds the new value.
    attributeChangedIfReliedOn(&x->a.ob);
    return err;
}

// attribute_threadspecific
t_max_err threadGet(void *, AttrThreadSpecific *x, t_atom_long *ac, t_atom **av) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    t_atom_long n = 0;
    t_max_err err = prepareOut(1, ac, av, &n);
    if (err != KERNEL_ERR_NONE || n == 0) return err;
    // The value itself, an integer of pointer size, lies in the thread's slot; there is no memory
    // behind it. A thread without a value reads null, which becomes 0.
    void *v = x->slot ? systhread_getspecific(*x->slot) : nullptr;
    atom_setlong(*av, t_atom_long(reinterpret_cast<intptr_t>(v)));
    return KERNEL_ERR_NONE;
}

t_max_err threadSet(void *, AttrThreadSpecific *x, t_atom_long ac, t_atom *av) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    // An empty list stores 0. Only the calling thread's value changes.
    t_atom_long v = (ac > 0 && av) ? atom_getlong(av) : 0;
    if (x->slot) systhread_setspecific(*x->slot, reinterpret_cast<void *>(intptr_t(v)));
    return KERNEL_ERR_NONE;
}

// Chosen by the exact class; any other class has no default and gets null. defaultSetter works the
// same way.
method defaultGetter(t_class *c) {
    if (c == offsetClass) return reinterpret_cast<method>(offsetGet);
    if (c == offsetArrayClass) return reinterpret_cast<method>(offsetArrayGet);
    if (c == valueClass) return reinterpret_cast<method>(valueGet);
    if (c == threadClass) return reinterpret_cast<method>(threadGet);
    return nullptr;
}

method defaultSetter(t_class *c) {
    if (c == offsetClass) return reinterpret_cast<method>(offsetSet);
    if (c == offsetArrayClass) return reinterpret_cast<method>(offsetArraySet);
    if (c == valueClass) return reinterpret_cast<method>(valueSet);
    if (c == threadClass) return reinterpret_cast<method>(threadSet);
    return nullptr;
}

using Getter = t_max_err (*)(void *, t_object *, t_atom_long *, t_atom **);
using Setter = t_max_err (*)(void *, t_object *, t_atom_long, t_atom *);

// The filter changes the atoms in place. The count is passed by value, so it can alter values but
// not how many there are.
t_max_err sendFilter(t_object *filter, t_atom_long ac, t_atom *av, void *target, t_object *attr) {
    t_symbol *s = syms().filter;
    return t_max_err(intptr_t(object_method_imp(filter, s, s, reinterpret_cast<void *>(intptr_t(ac)), av, target, attr,
                                                nullptr, nullptr, nullptr)));
}

// The setter behind a set filter: the filter may change a copy of at most
// 256 atoms before the setter sees them.
t_max_err filteredSet(void *target, t_object *attr, t_atom_long ac, t_atom *av) {
    AttrCommon *a = common(attr);
    if (!a) return KERNEL_ERR_INVALID_PTR;
    t_atom copy[kFilterCopyMost];
    // The filter works on the copy, so the caller's atoms stay as they were. A negative count or a
    // null list becomes an empty one, and the filter is still asked.
    t_atom_long n = (ac < 0 || !av) ? 0 : std::min<t_atom_long>(ac, kFilterCopyMost);
    if (n > 0) std::memcpy(copy, av, sizeof(t_atom) * size_t(n));
    // The filter's result is not looked at; it has its effect through the atoms it changes.
    if (a->filterset) sendFilter(a->filterset, n, copy, target, attr);
    if (!a->set) return KERNEL_ERR_GENERIC;
    return reinterpret_cast<Setter>(a->set)(target, attr, n, n > 0 ? copy : nullptr);
}

t_max_err filteredGet(void *target, t_object *attr, t_atom_long *ac, t_atom **av) {
    AttrCommon *a = common(attr);
    if (!a) return KERNEL_ERR_INVALID_PTR;
    if (!a->get) return KERNEL_ERR_GENERIC;
    // The getter runs first and the filter then works on the atoms it delivered. So the filter
    // changes what the caller sees, not what is stored.
    t_max_err err = reinterpret_cast<Getter>(a->get)(target, attr, ac, av);
    if (err == KERNEL_ERR_NONE && a->filterget && ac && av) sendFilter(a->filterget, *ac, *av, target, attr);
    return err;
}

// The common messages.
t_symbol *msgGetname(AttrCommon *x) { return x && x->name ? x->name : ps_emptysymbol; }
t_symbol *msgGettype(AttrCommon *x) { return x && x->type ? x->type : ps_emptysymbol; }

// With a filter in place the filtering function is handed out instead of the plain accessor. An
// answer kept by a caller therefore goes stale when a filter is installed or removed, which is why
// those messages call attributeChangedIfReliedOn.
method msgGetmethod(AttrCommon *x, t_symbol *kind) {
    if (!x) return nullptr;
    if (kind == syms().get) return x->filterget ? reinterpret_cast<method>(filteredGet) : x->get;
    if (kind == syms().set) return x->filterset ? reinterpret_cast<method>(filteredSet) : x->set;
    return nullptr;
}

t_atom_long msgGetmethodtype(AttrCommon *x, t_symbol *kind) {
    if (!x) return ATOMTYPE_GIMME;
    int32_t f = loadFlags(x);
    // The bits are tried in the order D, B, C, A and the first one found decides: with both A and
    // D set the answer is 68. Without any of them it is ATOMTYPE_GIMME.
    if (kind == syms().get) {
        if (f & ATTR_FLAG_GET_TYPE_D) return 68;
        if (f & ATTR_FLAG_GET_TYPE_B) return 66;
        if (f & ATTR_FLAG_GET_TYPE_C) return 67;
        if (f & ATTR_FLAG_GET_TYPE_A) return 65;
    } else if (kind == syms().set) {
        if (f & ATTR_FLAG_SET_TYPE_D) return 68;
        if (f & ATTR_FLAG_SET_TYPE_B) return 66;
        if (f & ATTR_FLAG_SET_TYPE_C) return 67;
        if (f & ATTR_FLAG_SET_TYPE_A) return 65;
    }
    return ATOMTYPE_GIMME;
}

// The four flags tested below forbid something, so the answer is 1 when the bit is absent. A null
// attribute permits nothing.
t_atom_long flagClear(AttrCommon *x, int32_t bit) { return x && !(loadFlags(x) & bit) ? 1 : 0; }

t_atom_long msgCanget(AttrCommon *x) { return flagClear(x, ATTR_FLAG_NO_GET); }
t_atom_long msgCanset(AttrCommon *x) { return flagClear(x, ATTR_FLAG_NO_SET); }
t_atom_long msgUsercanget(AttrCommon *x) { return flagClear(x, ATTR_FLAG_USER_NO_GET); }
t_atom_long msgUsercanset(AttrCommon *x) { return flagClear(x, ATTR_FLAG_USER_NO_SET); }

bool answersFilter(t_object *f) {
    return object_getmethod(f, syms().filter) != reinterpret_cast<method>(method_false);
}

void freeIfLive(t_object *o) {
    // The filter is an object of its own and may already have been freed elsewhere, so it is
    // checked before it is freed here.
    if (o && isLiveObject(o)) freeobject(o);
}

// The attribute owns its filters: replacing one frees the one it replaces.
t_max_err installFilter(t_object *&slot, t_object *filter) {
    // A refused filter leaves the slot unchanged and still belongs to the caller.
    if (filter && !answersFilter(filter)) return KERNEL_ERR_GENERIC;
    t_object *old = slot;
    slot = filter;
    // Installing the filter that is already there must not free it. Passing null removes the
    // filter and frees it.
    if (old != filter) freeIfLive(old);
    return KERNEL_ERR_NONE;
}

t_max_err msgFilterget(AttrCommon *x, t_object *filter) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    attributeChangedIfReliedOn(&x->ob);
    return installFilter(x->filterget, filter);
}
t_max_err msgFilterset(AttrCommon *x, t_object *filter) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    attributeChangedIfReliedOn(&x->ob);
    return installFilter(x->filterset, filter);
}
t_object *msgGetFilterset(AttrCommon *x) { return x ? x->filterset : nullptr; }

t_max_err msgGet(AttrCommon *x, void *target, t_atom_long *ac, t_atom **av) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    // Goes through msgGetmethod, so filters take part. The getter's own error is not passed on;
    // callers here judge by the count and the atoms.
    if (method g = msgGetmethod(x, syms().get)) reinterpret_cast<Getter>(g)(target, &x->ob, ac, av);
    return KERNEL_ERR_NONE;
}

t_max_err msgSet(AttrCommon *x, void *target, t_atom_long ac, t_atom *av) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    if (method s = msgGetmethod(x, syms().set)) reinterpret_cast<Setter>(s)(target, &x->ob, ac, av);
    return KERNEL_ERR_NONE;
}

// The number of UTF-8 characters of a text, and the byte where the
// character after `chars` characters begins.
size_t utf8Chars(const char *s) {
    // Counts the bytes that are not of the form 10xxxxxx, which only continue a character. A
    // letter stored in two bytes counts once.
    size_t n = 0;
    for (; *s; ++s)
        if ((static_cast<unsigned char>(*s) & 0xC0) != 0x80) ++n;
    return n;
}
size_t utf8Prefix(const char *s, size_t chars) {
    // Stops only where a character begins, so none is cut in half. In a text of a one-byte, a
    // two-byte and a one-byte character, two characters end at byte 3. A shorter text gives its
    // whole length.
    size_t seen = 0, i = 0;
    for (; s[i]; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == chars) return i;
            ++seen;
        }
    }
    return i;
}

t_max_err msgGettext(AttrCommon *x, void *target, t_atom_long *len, char **text, t_atom_long mostElements,
                     t_atom_long mostChars, int32_t textFlags) {
    if (!x || !len || !text) return KERNEL_ERR_INVALID_PTR;
    AttrType t = x->kind;
    switch (t) {
    case AttrType::Long:
    case AttrType::Int32:
    case AttrType::AtomLong:
    case AttrType::Char:
    case AttrType::Symbol:
    case AttrType::Float32:
    case AttrType::Float64:
    case AttrType::Atom: break;
    // Types without a text form return no error and leave *len and *text as the caller set them.
    default: return KERNEL_ERR_NONE;
    }
    // Must start out empty: msgGet reports no getter error, and a null pointer makes the getter
    // allocate the array that is freed below.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    msgGet(x, target, &ac, &av);
    t_atom_long used = ac;
    if (t != AttrType::Symbol && t != AttrType::Atom) {
        // A limit of 0 or less means no limit. With ten numbers and a limit of 3, three are
        // written and the text is marked as cut. Symbols and atoms ignore this limit.
        t_atom_long lesser = std::min(std::max<t_atom_long>(mostElements, 0), ac);
        if (lesser != 0) used = lesser;
    }
    t_atom_long size = 0;
    char *raw = nullptr;
    t_atom none;
    atom_setlong(&none, 0);
    // Without atoms the count is 0, and the spare atom only serves as a valid pointer.
    atom_gettext(av ? used : 0, av ? av : &none, &size, &raw, textFlags);
    sysmem_freeptr(av);
    bool cut = used < ac;
    size_t bytes = raw ? std::strlen(raw) : 0;
    // The limit counts characters, while bytes is the length in memory; the two differ as soon as
    // a character takes more than one byte.
    if (raw && mostChars > 0 && size_t(mostChars) < utf8Chars(raw)) {
        bytes = utf8Prefix(raw, size_t(mostChars));
        cut = true;
    }
    const char *more = " ...";
    // Without a usable buffer one is allocated for the caller, with room for the text, the final
    // zero and the four bytes of " ...". A cut text of 10 bytes needs 15.
    if (!*text || *len <= 0) {
        *len = t_atom_long(bytes + 1 + (cut ? 4 : 0));
        *text = sysmem_newptr(uint64_t(*len));
        if (!*text) {
            *len = 0;
            sysmem_freeptr(raw);
            return KERNEL_ERR_OUT_OF_MEM;
        }
    }
    size_t room = size_t(*len) - 1;
    // Leaves room for the mark. A buffer of 10 has room for 9 besides the final zero, so a cut
    // text of 20 bytes keeps 5 and the mark fills the other 4.
    size_t keep = std::min(bytes, cut && room >= 4 ? room - 4 : room);
    if (raw) std::memcpy(*text, raw, keep);
    size_t end = keep;
    if (cut) {
        // Where even the mark does not fit, only as much of it is written as there is space.
        size_t tail = std::min<size_t>(4, room - keep);
        std::memcpy(*text + keep, more, tail);
        end += tail;
    }
    (*text)[end] = 0;
    sysmem_freeptr(raw);
    return KERNEL_ERR_NONE;
}

t_symbol *msgSetname(AttrCommon *x, t_symbol *s) {
    if (x) x->name = s ? s : ps_emptysymbol;
    return nullptr;
}

t_symbol *msgSettype(AttrCommon *x, t_symbol *s) {
    if (!x) return nullptr;
    // A missing or empty type becomes "atom".
    x->type = (s && s->s_name[0]) ? s : syms().tAtom;
    // The kind must be renewed with the name, because reading and writing go by the kind alone.
    x->kind = attrTypeOf(x->type);
    return nullptr;
}

void *msgSetmethod(AttrCommon *x, t_symbol *kind, method m) {
    if (!x) return nullptr;
    t_class *c = classOf(&x->ob);
    // A null method brings back the default of the attribute's class.
    if (kind == syms().get) x->get = m ? m : defaultGetter(c);
    else if (kind == syms().set) x->set = m ? m : defaultSetter(c);
    attributeChangedIfReliedOn(&x->ob);
    return nullptr;
}

void *msgSetflags(AttrCommon *x, t_atom_long flags) {
    // Replaces the whole word, the set-since-creation mark included. To change one bit, read the
    // flags first.
    if (x) std::atomic_ref<int32_t>(x->flags).store(int32_t(flags), std::memory_order_relaxed);
    return nullptr;
}

// Goes through uint32_t so that a set top bit does not spread into the upper half of the wider
// result and make it negative.
t_atom_long msgGetflags(AttrCommon *x) { return x ? uint32_t(loadFlags(x)) : 0; }

t_atom_long msgGetsize(AttrCommon *x);

t_max_err msgGetformat(AttrCommon *x, void *target, t_atom_long *ac, t_atom **av) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    t_atom_long n = msgGetsize(x);
    // From a size of 5 on, the value itself is read, since a counted array may hold fewer elements
    // than its size. A size of 16 with 6 in use gives 6; a size of 4 gives 4 without reading. An
    // empty value keeps the declared size.
    if (n >= 5) {
        t_atom_long have = 0;
        t_atom *held = nullptr;
        msgGet(x, target, &have, &held);
        sysmem_freeptr(held);
        if (have != 0) n = have;
    }
    // Gives at least $1 and at most $9: 20 elements still give nine arguments.
    n = std::clamp<t_atom_long>(n, 1, 9);
    t_atom_long count = 0;
    t_max_err err = prepareOut(n, ac, av, &count);
    if (err != KERNEL_ERR_NONE) return err;
    for (t_atom_long i = 0; i < count; ++i) {
        (*av)[i].a_type = ATOMTYPE_DOLLAR;
        (*av)[i].a_w.w_long = i + 1;
    }
    return KERNEL_ERR_NONE;
}

void *msgRegister(AttrCommon *x, t_symbol *ns, t_symbol *name) { return object_register(ns, name, x); }

// Class-specific messages.
t_atom_long msgGetsize(AttrCommon *x) {
    if (!x) return 0;
    t_class *c = classOf(&x->ob);
    if (c == offsetArrayClass) return reinterpret_cast<AttrOffsetArray *>(x)->size;
    if (c == valueClass) {
        auto *v = reinterpret_cast<AttrValue *>(x);
        // Under the lock, because the count changes together with the block.
        critical_enter(v->lock);
        t_atom_long n = v->count;
        critical_exit(v->lock);
        return n;
    }
    return 1;
}

void *offsetArraySize(AttrOffsetArray *x, t_atom_long n) {
    // Changes only what the attribute believes. The owner must really have room for n elements at
    // the offset, because getter and setter go by this number. Values out of range are ignored.
    if (x && n >= 0 && n <= INT32_MAX) x->size = int32_t(n);
    return nullptr;
}

void *valueSize(AttrValue *x, t_atom_long n) {
    if (!x || n < 0 || n > INT32_MAX) return nullptr;
    size_t w = attrTypeWidth(x->a.type);
    if (w == 0) return nullptr;
    critical_enter(x->lock);
    // The new block is made before the old one is given up, so when memory runs out the old value
    // stays. It is zeroed: growing three values to five keeps the three and adds two zeros. A size
    // of 0 leaves no block.
    char *grown = n > 0 ? sysmem_newptrclear(uint64_t(n) * w) : nullptr;
    if (n == 0 || grown) {
        if (grown && x->data) std::memcpy(grown, x->data, size_t(std::min<t_atom_long>(n, x->count)) * w);
        sysmem_freeptr(x->data);
        x->data = grown;
        x->count = int32_t(n);
    }
    critical_exit(x->lock);
    return nullptr;
}

// Accepts the message and ignores it, since each thread holds exactly one value.
void *threadSize(AttrThreadSpecific *, t_atom_long) { return nullptr; }

t_atom_long offsetGetoffset(AttrOffset *x) { return x ? x->offset : 0; }
void *offsetSetoffset(AttrOffset *x, t_atom_long n) {
    // Counted in bytes from the start of the owner, and taken as given: the getter and setter add
    // it to the owner's address without a check.
    if (x) x->offset = int32_t(n);
    return nullptr;
}
t_atom_long arrayGetoffset(AttrOffsetArray *x) { return x ? x->offset : 0; }
void *arraySetoffset(AttrOffsetArray *x, t_atom_long n) {
    if (x) x->offset = int32_t(n);
    return nullptr;
}
t_atom_long arrayGetoffsetcount(AttrOffsetArray *x) { return x ? x->countoffset : 0; }
void *arraySetoffsetcount(AttrOffsetArray *x, t_atom_long n) {
    // Setting 0 turns the counting off, and storedCount then answers with the full size.
    if (x) x->countoffset = int32_t(n);
    return nullptr;
}

method msgGetDefault(AttrCommon *x) { return x ? defaultGetter(classOf(&x->ob)) : nullptr; }
method msgSetDefault(AttrCommon *x) { return x ? defaultSetter(classOf(&x->ob)) : nullptr; }

// Clones: a byte copy, then the attribute's own parts made anew.
t_object *cloneFilter(t_object *f) { return f && isLiveObject(f) ? object_clone(f) : nullptr; }

AttrCommon *cloneCommon(AttrCommon *x) {
    auto *copy = reinterpret_cast<AttrCommon *>(object_clone_generic(&x->ob));
    if (!copy) return nullptr;
    // After the byte copy both attributes point to the same filters. Since each attribute frees
    // its own, the copy gets clones, or null where the source has none.
    copy->filterget = cloneFilter(x->filterget);
    copy->filterset = cloneFilter(x->filterset);
    return copy;
}

t_object *commonClone(AttrCommon *x) {
    if (!x) return nullptr;
    AttrCommon *copy = cloneCommon(x);
    return copy ? &copy->ob : nullptr;
}

t_object *valueClone(AttrValue *x) {
    if (!x) return nullptr;
    // The byte copy must not carry the source's block and lock over: the
    // clone gets its own before anything can free it.
    critical_enter(x->lock);
    // The source's lock is held during the whole copy, so that its block and its count belong
    // together.
    auto *copy = reinterpret_cast<AttrValue *>(cloneCommon(&x->a));
    if (copy) {
        copy->data = nullptr;
        copy->count = 0;
        giveOwnLock(copy);
        size_t bytes = size_t(x->count) * attrTypeWidth(x->a.type);
        if (x->data && bytes) {
            copy->data = sysmem_newptr(bytes);
            // If this allocation fails the clone still exists, with no value and a count of 0.
            if (copy->data) {
                std::memcpy(copy->data, x->data, bytes);
                copy->count = x->count;
            }
        } else {
            // With no bytes to copy, the count is taken over without a block, and the getter
            // answers with zeros.
            copy->count = x->count;
        }
    }
    critical_exit(x->lock);
    return copy ? &copy->a.ob : nullptr;
}

t_systhread_key *newThreadSlot() {
    auto *slot = reinterpret_cast<t_systhread_key *>(sysmem_newptrclear(sizeof(t_systhread_key)));
    // Gives either a working key or null, never memory without a key. The getter and setter of the
    // thread class test for null.
    if (slot && systhread_key_create(slot, nullptr) != KERNEL_ERR_NONE) {
        sysmem_freeptr(slot);
        slot = nullptr;
    }
    return slot;
}

t_object *threadClone(AttrThreadSpecific *x) {
    if (!x) return nullptr;
    auto *copy = reinterpret_cast<AttrThreadSpecific *>(cloneCommon(&x->a));
    if (!copy) return nullptr;
    // A key of its own, so the clone shares no values with the source: what a thread has set in
    // the source does not appear in the clone.
    copy->slot = newThreadSlot();
    copy->defaultValue = x->defaultValue && isLiveObject(x->defaultValue) ? object_clone(x->defaultValue) : nullptr;
    return &copy->a.ob;
}

// A freed attribute's address can come back as another attribute: answers
// kept by address must not outlive it.
void commonFree(AttrCommon *x) {
    freeIfLive(x->filterget);
    freeIfLive(x->filterset);
    // Cleared so that nothing can reach the freed filters through this record.
    x->filterget = x->filterset = nullptr;
    attributeChangedIfReliedOn(&x->ob);
}

void offsetFree(AttrCommon *x) { commonFree(x); }

void valueFree(AttrValue *x) {
    commonFree(&x->a);
    sysmem_freeptr(x->data);
    x->data = nullptr;
    // Only a lock that came from elsewhere is freed here. The attribute's own lies inside the
    // record and is destroyed below, which matches its construction in giveOwnLock.
    if (x->lock && x->lock != &x->ownLock) critical_free(x->lock);
    x->lock = nullptr;
    x->ownLock.~RecursiveMutex();
}

void threadFree(AttrThreadSpecific *x) {
    commonFree(&x->a);
    // The key has to be deleted before the memory that holds it is freed.
    if (x->slot) {
        systhread_key_delete(*x->slot);
        sysmem_freeptr(x->slot);
        x->slot = nullptr;
    }
    freeIfLive(x->defaultValue);
    x->defaultValue = nullptr;
}

void fillCommon(AttrCommon *a, const char *name, t_symbol *type, int32_t flags, method mget, method mset,
                bool emptyTypeIsAtom) {
    // The class must already be known, as it is after object_alloc, because the defaults for
    // missing accessors are chosen by it.
    t_class *c = classOf(&a->ob);
    a->name = gensym(name ? name : "");
    a->type = type;
    // Only attributes that keep their own value turn an empty type into "atom". The two kinds that
    // point into an owner keep it as it is; its kind is then Unknown and their default setters
    // store nothing.
    if (emptyTypeIsAtom && (!type || !type->s_name[0])) a->type = syms().tAtom;
    a->kind = attrTypeOf(a->type);
    // A plain store is enough while the attribute is being built and no other thread knows of it.
    a->flags = flags;
    a->get = mget ? mget : defaultGetter(c);
    a->set = mset ? mset : defaultSetter(c);
}

void *threadNew(const char *name, t_symbol *type, void *flags, method mget, method mset) {
    auto *x = threadClass ? static_cast<AttrThreadSpecific *>(object_alloc(threadClass)) : nullptr;
    if (!x) return nullptr;
    // The flags arrive as a pointer because this function is called through the class's untyped
    // constructor entry; they are turned back into a number here.
    fillCommon(&x->a, name, type, int32_t(intptr_t(flags)), mget, mset, true);
    x->slot = newThreadSlot();
    x->defaultValue = reinterpret_cast<t_object *>(atomarray_new(0, nullptr));
    return x;
}

struct Message {
    const char *name;
    method fn;
};

// Shared by every attribute class; the ones the object interface sends on
// every access come first, since lookups scan the list.
const Message kCommon[] = {
    {"getmethod", reinterpret_cast<method>(msgGetmethod)},
    {"usercanget", reinterpret_cast<method>(msgUsercanget)},
    {"usercanset", reinterpret_cast<method>(msgUsercanset)},
    {"getname", reinterpret_cast<method>(msgGetname)},
    {"gettype", reinterpret_cast<method>(msgGettype)},
    {"getmethodtype", reinterpret_cast<method>(msgGetmethodtype)},
    {"canget", reinterpret_cast<method>(msgCanget)},
    {"canset", reinterpret_cast<method>(msgCanset)},
    {"filterget", reinterpret_cast<method>(msgFilterget)},
    {"filterset", reinterpret_cast<method>(msgFilterset)},
    {"get_filterset", reinterpret_cast<method>(msgGetFilterset)},
    {"get", reinterpret_cast<method>(msgGet)},
    {"set", reinterpret_cast<method>(msgSet)},
    {"gettext", reinterpret_cast<method>(msgGettext)},
    {"setname", reinterpret_cast<method>(msgSetname)},
    {"settype", reinterpret_cast<method>(msgSettype)},
    {"setmethod", reinterpret_cast<method>(msgSetmethod)},
    {"setflags", reinterpret_cast<method>(msgSetflags)},
    {"getflags", reinterpret_cast<method>(msgGetflags)},
    {"getformat", reinterpret_cast<method>(msgGetformat)},
    {"register", reinterpret_cast<method>(msgRegister)},
    {"class_attribute", reinterpret_cast<method>(method_true)},
    {"getsize", reinterpret_cast<method>(msgGetsize)},
    {"get_default", reinterpret_cast<method>(msgGetDefault)},
    {"set_default", reinterpret_cast<method>(msgSetDefault)},
};

// Builds and registers one attribute class. The shared messages are added first, then cloning,
// then the class's own. If the class cannot be made the result is null, and the matching
// constructor later returns null as well.
t_class *makeClass(const char *name, size_t size, method freeFn, method cloneFn, std::initializer_list<Message> own) {
    t_class *c = class_new(name, nullptr, freeFn, int32_t(size), nullptr, 0);
    if (!c) return nullptr;
    for (const Message &m : kCommon) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    class_addmethod(c, cloneFn, "object_clone", ATOMTYPE_CANT, 0);
    for (const Message &m : own) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    return c;
}

} // namespace

namespace tessel::object {

t_max_err attrGetterOut(t_atom_long have, t_atom_long *ac, t_atom **av, t_atom_long *n) {
    return prepareOut(have, ac, av, n);
}

// Compares interned symbols by pointer, so the order of the tests does not affect the answer. A
// null or unlisted type is Unknown.
AttrType attrTypeOf(t_symbol *type) {
    const Syms &s = syms();
    if (type == s.tLong) return AttrType::Long;
    if (type == s.tFloat64) return AttrType::Float64;
    if (type == s.tSymbol) return AttrType::Symbol;
    if (type == s.tAtom) return AttrType::Atom;
    if (type == s.tChar) return AttrType::Char;
    if (type == s.tInt32) return AttrType::Int32;
    if (type == s.tAtomLong) return AttrType::AtomLong;
    if (type == s.tFloat32) return AttrType::Float32;
    if (type == s.tObject) return AttrType::Object;
    if (type == s.tPointer) return AttrType::Pointer;
    if (type == s.tFilepath) return AttrType::Filepath;
    return AttrType::Unknown;
}

size_t attrTypeWidth(t_symbol *type) {
    if (size_t w = kindWidth(attrTypeOf(type))) return w;
    // Posted at every call with an unknown type. Code that must stay quiet uses kindWidth.
    postMessage("attribute: unknown type '%s'", type ? type->s_name : "NULL");
    return 0;
}

bool isKernelAttribute(const t_object *x) {
    // Comes first, because asking a freed object for its class would read dead memory. A class
    // that only behaves like an attribute is not accepted.
    if (!isLiveObject(x)) return false;
    t_class *c = classOf(x);
    return c && (c == offsetClass || c == offsetArrayClass || c == valueClass || c == threadClass);
}

bool attributeHoldsPlainValue(const t_object *x) {
    if (!isLiveObject(x) || classOf(x) != valueClass) return false;
    const AttrCommon *a = reinterpret_cast<const AttrCommon *>(x);
    // True only while reads go straight to the stored value: a getter of the caller's own or a get
    // filter makes it false.
    return a->get == reinterpret_cast<method>(valueGet) && !a->filterget;
}

t_object *keptClassAttribute(KeptClassAttribute &k, t_class *c, t_symbol *name) {
    // Read before the lookup, so that a change made during the lookup shows up as a different
    // number afterwards.
    const uint64_t now = attributeStateGeneration();
    // The record remembers the class and the counter but not the name, so one record must serve a
    // single name.
    if (k.c == c && k.generation == now) return k.attr;
    t_object *attr = class_attr_get(c, name);
    // Marked before the counter is checked again: from the mark on, changes to the attribute move
    // the counter. Attributes of other classes do not keep the mark and are treated as absent.
    if (attr && isKernelAttribute(attr)) attributeMarkReliedOn(attr);
    else attr = nullptr;
    // Something changed in the meantime, so nothing is kept and null is returned; the next call
    // looks again.
    if (attributeStateGeneration() != now) return nullptr;
    // A null result is kept too, which spares repeated lookups of a name the class lacks.
    k = KeptClassAttribute{c, now, attr};
    return attr;
}

bool attributeReadsOffsetArray(const t_object *x, t_symbol *type, int32_t offset, int32_t size) {
    if (!x || classOf(x) != offsetArrayClass) return false;
    const AttrOffsetArray *o = reinterpret_cast<const AttrOffsetArray *>(x);
    // Every part that could make the getter answer anything but these elements is compared. An
    // array with a count is refused, since it may give fewer than size.
    return o->a.get == reinterpret_cast<method>(offsetArrayGet) && !o->a.filterget && o->offset == offset &&
           o->size == size && o->countoffset == 0 && type && o->a.type == type && o->a.kind != AttrType::Unknown;
}

bool attributeReadsOffset(const t_object *x, t_symbol *type, int32_t offset) {
    if (!x || classOf(x) != offsetClass) return false;
    const AttrOffset *o = reinterpret_cast<const AttrOffset *>(x);
    // Its kind is kept with its type, and each known kind has one type name:
    // the same name and a known kind is the same kind.
    return o->a.get == reinterpret_cast<method>(offsetGet) && !o->a.filterget && o->offset == offset && type &&
           o->a.type == type && o->a.kind != AttrType::Unknown;
}

// Release, against the acquire of attributeStateGeneration: an answer looked
// up after reading the counter sees every change made before the counter
// reached what was read.
void attributeStateChanged() { detail::attributeStateCounter.fetch_add(1, std::memory_order_acq_rel); }

// Sequentially consistent, the mark and its reading: a change on another
// thread either sees the mark and moves the counter, or came before the mark
// and so before the answer that is asked after it.
void attributeChangedIfReliedOn(const t_object *x) {
    if (!isKernelAttribute(x)) return;
    auto *a = const_cast<AttrCommon *>(reinterpret_cast<const AttrCommon *>(x));
    // An attribute nobody relies on leaves the counter alone, so ordinary changes do not make kept
    // answers useless.
    if (std::atomic_ref<int32_t>(a->reliedOn).load(std::memory_order_seq_cst)) attributeStateChanged();
}

void attributeMarkReliedOn(t_object *attr) {
    if (isKernelAttribute(attr))
        std::atomic_ref<int32_t>(common(attr)->reliedOn).store(1, std::memory_order_seq_cst);
}

method attributeAccessor(t_object *attr, bool getter) {
    // The kernel's own answer "getmethod" as msgGetmethod does, without
    // naming the kind.
    if (isKernelAttribute(attr)) {
        const AttrCommon *a = common(attr);
        if (getter) return a->filterget ? reinterpret_cast<method>(filteredGet) : a->get;
        return a->filterset ? reinterpret_cast<method>(filteredSet) : a->set;
    }
    t_symbol *kind = getter ? syms().get : syms().set;
    // Any other attribute object is asked by message, and its answer is taken as the accessor.
    return reinterpret_cast<method>(object_method_imp(attr, syms().getmethod, kind, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr));
}

// The flag in the result is true only for an unfiltered attribute of the kernel that still has its
// class's default setter. A filter, a setter of the caller's own, no setter or a foreign class
// gives false.
AttributeSetter attributeSetterOf(t_object *attr) {
    if (!isKernelAttribute(attr)) return {attributeAccessor(attr, false), false};
    const AttrCommon *a = common(attr);
    if (a->filterset) return {reinterpret_cast<method>(filteredSet), false};
    return {a->set, a->set && a->set == defaultSetter(classOf(attr))};
}

bool attributeUserCan(t_object *attr, bool getter) {
    if (isKernelAttribute(attr)) return getter ? msgUsercanget(common(attr)) : msgUsercanset(common(attr));
    // For foreign attributes any answer other than null means yes.
    return object_method_imp(attr, getter ? syms().usercanget : syms().usercanset, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr) != nullptr;
}

t_symbol *attributeName(t_object *attr) {
    if (isKernelAttribute(attr)) return msgGetname(common(attr));
    return static_cast<t_symbol *>(object_method_imp(attr, syms().getname, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr));
}

t_symbol *attributeType(t_object *attr) {
    if (isKernelAttribute(attr)) return msgGettype(common(attr));
    return static_cast<t_symbol *>(object_method_imp(attr, syms().gettype, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr));
}

void attributeMarkSet(t_object *attr) {
    // The mark stays once made, and a class attribute is set for every box
    // of its class: the locked or, which waits for every store before it,
    // runs only at the first set.
    if (isKernelAttribute(attr)) attributeMarkSetPlain(attr);
    else if (isLiveObject(attr)) {
        auto flags = t_atom_long(intptr_t(object_method(attr, gensym("getflags"))));
        object_method(attr, gensym("setflags"), reinterpret_cast<void *>(intptr_t(flags | ATTR_FLAG_SET_SINCE_CREATION)));
    }
}

void attributeMarkSetPlain(t_object *attr) {
    // Casts without a check, so the caller must already know that this is one of the kernel's
    // attributes, as attributeMarkSet does.
    std::atomic_ref<int32_t> flags(common(attr)->flags);
    if (!(flags.load(std::memory_order_relaxed) & ATTR_FLAG_SET_SINCE_CREATION))
        flags.fetch_or(ATTR_FLAG_SET_SINCE_CREATION, std::memory_order_relaxed);
}

void attributeClearSet(t_object *attr) {
    // Takes away the one bit in a single atomic step, so flags changed by another thread at the
    // same moment are not lost.
    if (isKernelAttribute(attr))
        std::atomic_ref<int32_t>(common(attr)->flags).fetch_and(~ATTR_FLAG_SET_SINCE_CREATION, std::memory_order_relaxed);
    else if (isLiveObject(attr)) {
        auto flags = t_atom_long(intptr_t(object_method(attr, gensym("getflags"))));
        object_method(attr, gensym("setflags"), reinterpret_cast<void *>(intptr_t(flags & ~t_atom_long(ATTR_FLAG_SET_SINCE_CREATION))));
    }
}

void attributeClassesInit() {
    // A second call does nothing once the first class exists. This has to run before any attribute
    // is created.
    if (offsetClass) return;
    offsetClass = makeClass("attr_offset", sizeof(AttrOffset), reinterpret_cast<method>(offsetFree),
                            reinterpret_cast<method>(commonClone),
                            {{"offset", reinterpret_cast<method>(offsetSetoffset)},
                             {"getoffset", reinterpret_cast<method>(offsetGetoffset)}});
    offsetArrayClass = makeClass("attr_offset_array", sizeof(AttrOffsetArray), reinterpret_cast<method>(offsetFree),
                                 reinterpret_cast<method>(commonClone),
                                 {{"size", reinterpret_cast<method>(offsetArraySize)},
                                  {"offset", reinterpret_cast<method>(arraySetoffset)},
                                  {"getoffset", reinterpret_cast<method>(arrayGetoffset)},
                                  {"offsetcount", reinterpret_cast<method>(arraySetoffsetcount)},
                                  {"getoffsetcount", reinterpret_cast<method>(arrayGetoffsetcount)}});
    valueClass = makeClass("attribute", sizeof(AttrValue), reinterpret_cast<method>(valueFree),
                           reinterpret_cast<method>(valueClone), {{"size", reinterpret_cast<method>(valueSize)}});
    threadClass = makeClass("attribute_threadspecific", sizeof(AttrThreadSpecific),
                            reinterpret_cast<method>(threadFree), reinterpret_cast<method>(threadClone),
                            {{"size", reinterpret_cast<method>(threadSize)}});
    if (threadClass) {
        // Only this class gets a constructor entry; attributes of the other three are made by the
        // functions below. ATOMTYPE_CANT passes the arguments on untyped, in the form threadNew
        // expects.
        threadClass->constructor->m_fun = reinterpret_cast<method>(threadNew);
        threadClass->constructor->m_type[0] = ATOMTYPE_CANT;
    }
    attributeFilterClassesInit();
    attributeLockClassInit();
}

} // namespace tessel::object

t_object *attr_offset_new(const char *name, t_symbol *type, int32_t flags, method mget, method mset, int32_t offset) {
    auto *x = offsetClass ? static_cast<AttrOffset *>(object_alloc(offsetClass)) : nullptr;
    if (!x) return nullptr;
    // false keeps an empty type empty instead of making it "atom", since the type must describe
    // memory that the owner has laid out.
    fillCommon(&x->a, name, type, flags, mget, mset, false);
    x->offset = offset;
    return &x->a.ob;
}

t_object *attr_offset_array_new(const char *name, t_symbol *type, int32_t size, int32_t flags, method mget,
                                method mset, int32_t offsetcount, int32_t offset) {
    auto *x = offsetArrayClass ? static_cast<AttrOffsetArray *>(object_alloc(offsetArrayClass)) : nullptr;
    if (!x) return nullptr;
    fillCommon(&x->a, name, type, flags, mget, mset, false);
    x->offset = offset;
    // A negative size becomes 0: the getter then gives no elements and the setter stores none.
    x->size = size < 0 ? 0 : size;
    // 0 says that the owner keeps no count, so the array always has its full size.
    x->countoffset = offsetcount;
    return &x->a.ob;
}

t_object *attribute_new(const char *name, t_symbol *type, int32_t flags, method mget, method mset) {
    auto *x = valueClass ? static_cast<AttrValue *>(object_alloc(valueClass)) : nullptr;
    if (!x) return nullptr;
    fillCommon(&x->a, name, type, flags, mget, mset, true);
    // Needed before first use, because valueGet and valueSet enter the lock without testing it.
    giveOwnLock(x);
    size_t w = attrTypeWidth(x->a.type);
    // Starts with one zeroed element: a "long" gets 4 bytes and reads as 0 before anything is set.
    // An unknown type is posted and starts with no block and count 0.
    x->data = w ? sysmem_newptrclear(w) : nullptr;
    x->count = x->data ? 1 : 0;
    return &x->a.ob;
}
