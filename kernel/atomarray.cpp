// Atom arrays: a counted block of atoms inside an object. Every change
// replaces or resizes the block, so pointers handed out by getatoms live
// only until the next change. With ATOMARRAY_FLAG_FREECHILDREN the array
// owns the objects of its object atoms; no copy ever owns them too. A short
// array made with its atoms keeps them in the object's own block (one
// allocation instead of two); it moves them to a block of their own only
// when it outgrows that room.
//
// Arrays freed while another array's free runs on the same thread leave their
// children to that outermost free, so arrays nested in arrays free without
// recursion. A duplicate owns nothing; a clone holds clones, never the
// source's objects (as cloneatoms does). Atom arrays, strings and quickmaps
// are nobox classes registered in the object system's start-up order; a short
// array or string the JSON reader finds as a dictionary value costs no
// allocation until asked for (object/dictionary_record.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/thread_block.h"
#include "object/object_alloc.h"
#include "kernel/value_classes.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using tessel::kernel::debugPost;

struct _atomarray {
    t_object ob;
    int32_t ac;
    t_atom *av; // null when ac is 0; the room below, or a block of its own
    int32_t flags;
    int32_t room; // atoms the object's own block holds after the record
};

namespace {

t_class *atomarrayClass = nullptr;

constexpr t_atom_long kMaxAtoms = INT32_MAX;
// Arrays made with at most this many atoms keep them in their own block.
constexpr t_atom_long kMostInRoom = 8;

t_atom *newAtomBlock(t_atom_long n) {
    return reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(n) * sizeof(t_atom)));
}

t_atom *roomOf(t_atomarray *x) { return reinterpret_cast<t_atom *>(x + 1); }
bool inRoom(t_atomarray *x) { return x->room > 0 && x->av == roomOf(x); }

void freeAtoms(t_atomarray *x) {
    if (!inRoom(x)) sysmem_freeptr(x->av);
    x->av = nullptr;
    x->ac = 0;
}

// The children of arrays freed while another array's free runs on this
// thread wait for that outermost free, which frees them one after another:
// arrays nested in arrays (a deeply nested file, say) never grow the stack
// with their depth.
struct PendingChildFrees {
    int32_t depth = 0; // array frees running on this thread
    size_t count = 0, capacity = 0;
    t_object **objects = nullptr;
    ~PendingChildFrees() { std::free(objects); }
    bool push(t_object *o) {
        if (count == capacity) {
            size_t grown = capacity ? capacity * 2 : 64;
            void *block = std::realloc(objects, grown * sizeof(t_object *));
            if (!block) return false;
            objects = static_cast<t_object **>(block);
            capacity = grown;
        }
        objects[count++] = o;
        return true;
    }
};

void freeChildren(t_atomarray *x) {
    PendingChildFrees *pending = tessel::kernel::threadBlock<PendingChildFrees>();
    bool outermost = pending && pending->depth++ == 0;
    for (int32_t i = 0; i < x->ac; ++i) {
        t_object *child = x->av[i].a_type == ATOMTYPE_OBJ ? x->av[i].a_w.w_obj : nullptr;
        if (child && !(pending && pending->push(child))) object_free(child);
    }
    if (outermost)
        while (pending->count > 0) object_free(pending->objects[--pending->count]);
    if (pending) --pending->depth;
}

void atomarrayDestroy(t_atomarray *x) {
    if (x->flags & ATOMARRAY_FLAG_FREECHILDREN) freeChildren(x);
    freeAtoms(x);
}

const char *classNameOf(t_object *o) {
    if (!o || !tessel::object::isLiveObject(o)) return "<NULL>";
    t_symbol *name = object_classname(o);
    return name && name->s_name ? name->s_name : "<NULL>";
}

// The "getatoms64" message: getatoms with a 64-bit count.
t_max_err getAtoms64(t_atomarray *x, t_atom_long *ac, t_atom **av) {
    if (!x || !ac || !av) return KERNEL_ERR_GENERIC;
    *ac = x->ac;
    *av = x->av;
    return KERNEL_ERR_NONE;
}

// Whether p points into the array's own block: appending the array to itself
// must read the atoms from wherever the resize left them.
bool insideBlock(const t_atomarray *x, const t_atom *p) { return x->av && p >= x->av && p < x->av + x->ac; }

} // namespace

void atomarray_initclass() {
    static std::once_flag once;
    std::call_once(once, [] {
        t_class *c = class_new("atomarray", reinterpret_cast<method>(atomarray_new),
                               reinterpret_cast<method>(atomarrayDestroy), int32_t(sizeof(t_atomarray)), nullptr,
                               ATOMTYPE_CANT, 0);
        if (!c) return;
        struct Message {
            const char *name;
            method fn;
        };
        const Message messages[] = {
            {"setatoms", reinterpret_cast<method>(atomarray_setatoms)},
            {"setatoms64", reinterpret_cast<method>(atomarray_setatoms)},
            {"setvalueof", reinterpret_cast<method>(atomarray_setatoms)},
            {"getatoms", reinterpret_cast<method>(atomarray_getatoms)},
            {"getatoms64", reinterpret_cast<method>(getAtoms64)},
            {"copyatoms", reinterpret_cast<method>(atomarray_copyatoms)},
            {"getvalueof", reinterpret_cast<method>(atomarray_copyatoms)},
            {"getindex", reinterpret_cast<method>(atomarray_getindex)},
            {"setindex", reinterpret_cast<method>(atomarray_setindex)},
            {"getsize", reinterpret_cast<method>(atomarray_getsize)},
            {"append", reinterpret_cast<method>(atomarray_appendatom)},
            {"appendatoms", reinterpret_cast<method>(atomarray_appendatoms)},
            {"chuckindex", reinterpret_cast<method>(atomarray_chuckindex)},
            {"clear", reinterpret_cast<method>(atomarray_clear)},
            {"duplicate", reinterpret_cast<method>(atomarray_duplicate)},
            {"object_clone", reinterpret_cast<method>(atomarray_clone)},
            {"funall", reinterpret_cast<method>(atomarray_funall)},
            {"serializeblob", reinterpret_cast<method>(atomarray_serializeblob)},
            {"deserializeblob", reinterpret_cast<method>(atomarray_deserializeblob)},
        };
        for (const Message &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        atomarrayClass = c;
    });
}

t_atomarray *atomarray_new(t_atom_long ac, const t_atom *av) {
    if (!atomarrayClass) atomarray_initclass();
    t_atom_long room = ac > 0 && av && ac <= kMostInRoom ? ac : 0;
    auto *x = static_cast<t_atomarray *>(
        tessel::object::objectAllocWithExtra(atomarrayClass, uint64_t(room) * sizeof(t_atom)));
    if (!x) return nullptr;
    x->ac = 0;
    x->av = nullptr;
    x->flags = 0;
    x->room = int32_t(room);
    if (ac > 0 && av) atomarray_setatoms(x, ac, av);
    return x;
}

t_max_err atomarray_setatoms(t_atomarray *x, t_atom_long ac, const t_atom *av) {
    if (!x) return KERNEL_ERR_GENERIC;
    if (ac < 0 || ac > kMaxAtoms || (ac > 0 && !av)) return KERNEL_ERR_GENERIC;
    if (ac == x->ac && ac != 0 && x->av) {
        std::memmove(x->av, av, size_t(ac) * sizeof(t_atom));
        return KERNEL_ERR_NONE;
    }
    if (ac == 0) {
        freeAtoms(x);
        return KERNEL_ERR_NONE;
    }
    if (ac <= x->room) {
        // The atoms may come from the old block: moved before it goes.
        std::memmove(roomOf(x), av, size_t(ac) * sizeof(t_atom));
        if (!inRoom(x)) sysmem_freeptr(x->av);
        x->av = roomOf(x);
        x->ac = int32_t(ac);
        return KERNEL_ERR_NONE;
    }
    t_atom *block = newAtomBlock(ac);
    if (!block) {
        freeAtoms(x);
        return KERNEL_ERR_GENERIC;
    }
    // Copied before the old block goes: the atoms may come from it.
    std::memcpy(block, av, size_t(ac) * sizeof(t_atom));
    freeAtoms(x);
    x->av = block;
    x->ac = int32_t(ac);
    return KERNEL_ERR_NONE;
}

t_max_err atomarray_getatoms(t_atomarray *x, int32_t *ac, t_atom **av) {
    if (!x || !ac || !av) return KERNEL_ERR_GENERIC;
    *ac = x->ac;
    *av = x->av;
    return KERNEL_ERR_NONE;
}

t_max_err atomarray_copyatoms(t_atomarray *x, t_atom_long *ac, t_atom **av) {
    if (!x || !ac || !av) return KERNEL_ERR_GENERIC;
    if (*ac > 0 && *av) {
        t_atom_long n = *ac < x->ac ? *ac : x->ac;
        if (n > 0) std::memmove(*av, x->av, size_t(n) * sizeof(t_atom));
        *ac = n;
        return KERNEL_ERR_NONE;
    }
    if (x->ac == 0) {
        *ac = 0;
        *av = nullptr;
        return KERNEL_ERR_NONE;
    }
    t_atom *block = newAtomBlock(x->ac);
    if (!block) {
        *ac = 0;
        return KERNEL_ERR_GENERIC;
    }
    std::memcpy(block, x->av, size_t(x->ac) * sizeof(t_atom));
    *ac = x->ac;
    *av = block;
    return KERNEL_ERR_NONE;
}

t_max_err atomarray_getindex(t_atomarray *x, t_atom_long index, t_atom *av) {
    if (!x || !av || index < 0 || index >= x->ac) return KERNEL_ERR_GENERIC;
    *av = x->av[index];
    return KERNEL_ERR_NONE;
}

t_max_err atomarray_setindex(t_atomarray *x, t_atom_long index, const t_atom *av) {
    if (!x || !av || index < 0 || index >= x->ac) return KERNEL_ERR_GENERIC;
    x->av[index] = *av;
    return KERNEL_ERR_NONE;
}

t_atom_long atomarray_getsize(t_atomarray *x) { return x ? x->ac : 0; }

t_max_err atomarray_appendatom(t_atomarray *x, const t_atom *a) { return atomarray_appendatoms(x, 1, a); }

t_max_err atomarray_appendatoms(t_atomarray *x, t_atom_long ac, const t_atom *av) {
    if (!x || ac < 0 || (ac > 0 && !av)) return KERNEL_ERR_GENERIC;
    if (ac == 0) return KERNEL_ERR_NONE;
    if (x->ac == 0 || !x->av) return atomarray_setatoms(x, ac, av);
    if (ac > kMaxAtoms - x->ac) return KERNEL_ERR_GENERIC;
    ptrdiff_t selfOffset = insideBlock(x, av) ? av - x->av : -1;
    t_atom *grown;
    if (inRoom(x)) {
        // Still fits the room, or moves out of it into a block of its own.
        grown = x->ac + ac <= x->room ? roomOf(x) : newAtomBlock(x->ac + ac);
        if (!grown) return KERNEL_ERR_GENERIC;
        if (grown != x->av) std::memcpy(grown, x->av, size_t(x->ac) * sizeof(t_atom));
    } else {
        // On failure the resize keeps the old block, so the array is unchanged.
        grown = reinterpret_cast<t_atom *>(sysmem_resizeptr(x->av, uint64_t(x->ac + ac) * sizeof(t_atom)));
        if (!grown) return KERNEL_ERR_GENERIC;
    }
    x->av = grown;
    const t_atom *from = selfOffset >= 0 ? grown + selfOffset : av;
    std::memmove(grown + x->ac, from, size_t(ac) * sizeof(t_atom));
    x->ac += int32_t(ac);
    return KERNEL_ERR_NONE;
}

t_max_err atomarray_chuckindex(t_atomarray *x, t_atom_long index) {
    if (!x || index < 0 || index >= x->ac) return KERNEL_ERR_GENERIC;
    int32_t rest = x->ac - int32_t(index) - 1;
    if (rest > 0) std::memmove(x->av + index, x->av + index + 1, size_t(rest) * sizeof(t_atom));
    if (--x->ac == 0) {
        freeAtoms(x);
        return KERNEL_ERR_NONE;
    }
    if (inRoom(x)) return KERNEL_ERR_NONE;
    // A shrink that fails leaves the larger block, which still holds the atoms.
    if (auto *shrunk = reinterpret_cast<t_atom *>(sysmem_resizeptr(x->av, uint64_t(x->ac) * sizeof(t_atom))))
        x->av = shrunk;
    return KERNEL_ERR_NONE;
}

void atomarray_clear(t_atomarray *x) {
    if (x) freeAtoms(x);
}

t_atomarray *atomarray_duplicate(t_atomarray *x) {
    if (!x) return nullptr;
    t_atomarray *copy = atomarray_new(x->ac, x->av);
    if (copy && copy->ac != x->ac) { // the atoms could not be copied
        object_free(copy);
        return nullptr;
    }
    return copy;
}

t_atomarray *atomarray_clone(t_atomarray *x) {
    t_atomarray *copy = atomarray_duplicate(x);
    if (!copy) return nullptr;
    copy->flags = x->flags;
    static t_symbol *const objectClone = gensym("object_clone");
    for (int32_t i = 0; i < copy->ac; ++i) {
        t_atom &a = copy->av[i];
        if (a.a_type != ATOMTYPE_OBJ) continue;
        t_object *source = a.a_w.w_obj;
        void *cloned = nullptr;
        if (source && tessel::object::isLiveObject(source)) cloned = object_method(source, objectClone);
        if (!cloned) debugPost("atomarray_clone: non-clonable entity; class is %s", classNameOf(source));
        a.a_w.w_obj = static_cast<t_object *>(cloned);
    }
    return copy;
}

void atomarray_funall(t_atomarray *x, method fun, void *arg) {
    if (!x || !fun) return;
    // The block and count are read again for every atom: the function may
    // change the array.
    for (int32_t i = 0; i < x->ac; ++i) fun(x->av + i, arg);
}

void atomarray_flags(t_atomarray *x, int32_t flags) {
    if (x) x->flags = flags;
}

int32_t atomarray_getflags(t_atomarray *x) { return x ? x->flags : 0; }

t_max_err atomarray_serializeblob(t_atomarray *x, t_handle *out) {
    if (!x || !out) return KERNEL_ERR_GENERIC;
    auto *writer = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsonwriter")));
    if (!writer) return KERNEL_ERR_GENERIC;
    object_method(writer, gensym("writeatomarray"), x);
    t_handle h = nullptr;
    object_method(writer, gensym("getoutput"), &h);
    if (h) object_method(writer, gensym("detachoutput"), reinterpret_cast<void *>(intptr_t(1)));
    object_free(writer);
    *out = h;
    return h ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

t_max_err atomarray_deserializeblob(t_atomarray *x, t_atom_long, const char *text) {
    if (!x || !text) return KERNEL_ERR_GENERIC;
    auto *reader = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsonreader")));
    if (!reader) return KERNEL_ERR_GENERIC;
    t_atom result{};
    auto err = t_max_err(intptr_t(object_method(reader, gensym("parse"), text, &result)));
    object_free(reader);
    if (result.a_type != ATOMTYPE_OBJ || !result.a_w.w_obj) return err;
    auto *parsed = reinterpret_cast<t_atomarray *>(result.a_w.w_obj);
    if (err != KERNEL_ERR_NONE || !atomisatomarray(&result)) {
        object_free(parsed);
        return err;
    }
    // The parsed array takes the old contents away; it frees their objects
    // only when this array owned them. Blocks of their own change hands;
    // atoms in an object's room are copied.
    if (!inRoom(x) && !inRoom(parsed)) {
        std::swap(x->ac, parsed->ac);
        std::swap(x->av, parsed->av);
    } else {
        // The old atoms are copied out into an array of their own (which
        // owns nothing yet), then the parsed ones copied in.
        t_atomarray *old = atomarray_new(0, nullptr);
        if (!old || (x->ac > 0 && atomarray_setatoms(old, x->ac, x->av) != KERNEL_ERR_NONE)) {
            if (old) object_free(old);
            object_free(parsed);
            return KERNEL_ERR_GENERIC;
        }
        if (atomarray_setatoms(x, parsed->ac, parsed->av) != KERNEL_ERR_NONE) {
            // The failed set left this array empty: it takes the copy back.
            std::swap(x->ac, old->ac);
            std::swap(x->av, old->av);
            object_free(old);
            object_free(parsed);
            return KERNEL_ERR_GENERIC;
        }
        atomarray_flags(parsed, 0); // its atoms' objects now belong to this array
        object_free(parsed);
        parsed = old;
    }
    parsed->flags = x->flags;
    object_free(parsed);
    for (int32_t i = 0; i < x->ac; ++i) {
        t_atom &a = x->av[i];
        if (!atomisstring(&a)) continue;
        t_object *s = a.a_w.w_obj;
        atom_setsym(&a, atom_getsym(&a));
        object_free(s);
    }
    return err;
}
