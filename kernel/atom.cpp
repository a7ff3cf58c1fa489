// Atom values: the typed setters and converting getters, the class tests
// of object atoms, and the allocation helpers for atom arrays.
#include <cstdint>
#include <cstring>

#include "kernel/memory.h"
#include "kernel/number_text.h"
#include "kernel/posting.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel::kernel;

namespace {

// The function-local static looks the symbol up on the first call and keeps the pointer, so later
// calls return the same one. The getters return it wherever an atom has no usable symbol, which
// spares callers a null check.
t_symbol *emptySymbol() {
    static t_symbol *const s = gensym("");
    return s;
}

// Truncation toward zero through a 32-bit integer, as the conversion
// instruction does: NaN and values outside the range give INT32_MIN.
int32_t truncateTo32(double f) {
    // NaN fails both comparisons, so the negated test catches it too and the cast below never
    // meets a value it cannot hold. The bounds are exclusive so that fractions next to the limits
    // still truncate: -2147483648.5 gives -2147483648 and 2147483647.9 gives 2147483647.
    if (!(f > -2147483649.0 && f < 2147483648.0)) return INT32_MIN;
    return int32_t(f);
}

bool isObjectOfClass(const t_atom *a, const char *classname) {
    if (!a || a->a_type != ATOMTYPE_OBJ) return false;
    // A dead object has no class to ask for; only then is the name read.
    if (!tessel::object::isLiveObject(a->a_w.w_obj)) return false;
    // Asked only after the liveness test, since an atom holds a bare pointer that can outlive its
    // object. The name is compared by text, not by symbol pointer.
    t_symbol *name = tessel::object::classNameOfLive(a->a_w.w_obj);
    return name && name->s_name && std::strcmp(name->s_name, classname) == 0;
}

// The convention shared by the allocating functions: a nonzero count together with a non-null
// pointer means the caller brought its own array. If either is zero or null, they make a new
// block, so callers must set both before the call.
bool isCallersArray(const t_atom_long *ac, t_atom *const *av) { return *ac != 0 && *av != nullptr; }

// A kernel block of n atoms; a failure is reported by the allocator, and a
// size past the address space is handed on so that it is reported too.
t_atom *newAtoms(t_atom_long n) {
    if (n <= 0) return nullptr;
    // The division tests for overflow before multiplying. A plain product could wrap to a small
    // size, and the caller would then write n atoms past the end of a short block.
    uint64_t bytes = uint64_t(n) > UINT64_MAX / sizeof(t_atom) ? UINT64_MAX : uint64_t(n) * sizeof(t_atom);
    return reinterpret_cast<t_atom *>(sysmem_newptr(bytes));
}

// The flag tells the caller whether it now owns a block to free: 1 for a new block, 0 otherwise.
// Callers that don't care may pass null.
void setFlag(char *alloc, char value) {
    if (alloc) *alloc = value;
}

} // namespace

// --- setters ---

t_max_err atom_setlong(t_atom *a, t_atom_long b) {
    if (!a) return KERNEL_ERR_INVALID_PTR;
    a->a_type = ATOMTYPE_LONG;
    a->a_w.w_long = b;
    return KERNEL_ERR_NONE;
}

t_max_err atom_setfloat(t_atom *a, double b) {
    if (!a) return KERNEL_ERR_INVALID_PTR;
    a->a_type = ATOMTYPE_FLOAT;
    a->a_w.w_float = b;
    return KERNEL_ERR_NONE;
}

t_max_err atom_setsym(t_atom *a, t_symbol *b) {
    if (!a) return KERNEL_ERR_INVALID_PTR;
    a->a_type = ATOMTYPE_SYM;
    // A null symbol is stored as it is; atom_getsym later turns it into the empty symbol.
    a->a_w.w_sym = b;
    return KERNEL_ERR_NONE;
}

t_max_err atom_setobj(t_atom *a, void *b) {
    if (!a) return KERNEL_ERR_INVALID_PTR;
    a->a_type = ATOMTYPE_OBJ;
    // Only the pointer is stored, so the atom does not keep the object alive. Code that looks into
    // the object must test that it is live first.
    a->a_w.w_obj = static_cast<t_object *>(b);
    return KERNEL_ERR_NONE;
}

// --- getters ---

int32_t atom_gettype(const t_atom *a) { return a ? a->a_type : 0; }

t_atom_long atom_getlong(const t_atom *a) {
    if (!a) return 0;
    switch (a->a_type) {
    case ATOMTYPE_LONG: return a->a_w.w_long;
    // Longs come back in full width, but floats pass through 32 bits: 3.7 gives 3, -3.7 gives -3,
    // and 3000000000.0 gives -2147483648.
    case ATOMTYPE_FLOAT: return truncateTo32(a->a_w.w_float);
    case ATOMTYPE_SYM: {
        const char *text = a->a_w.w_sym && a->a_w.w_sym->s_name ? a->a_w.w_sym->s_name : "";
        t_atom_long v = 0;
        if (parseLongPrefix(text, &v)) return v;
        objectWarn(nullptr, "%s: bad number", text);
        return 0;
    }
    // Objects, separators and dollar atoms give 0 without the warning that an unreadable symbol
    // posts.
    default: return 0;
    }
}

t_atom_float atom_getfloat(const t_atom *a) {
    if (!a) return 0.0;
    switch (a->a_type) {
    case ATOMTYPE_LONG: return double(a->a_w.w_long);
    case ATOMTYPE_FLOAT: return a->a_w.w_float;
    case ATOMTYPE_SYM: {
        const char *text = a->a_w.w_sym && a->a_w.w_sym->s_name ? a->a_w.w_sym->s_name : "";
        // Symbol text is read in single precision and then widened, so the symbol "0.1" gives
        // about 0.100000001, while a float atom keeps its full double.
        float f = 0;
        if (parseFloatPrefix(text, &f)) return double(f);
        objectWarn(nullptr, "%s: bad number", text);
        return 0.0;
    }
    default: return 0.0;
    }
}

t_symbol *atom_getsym(const t_atom *a) {
    if (!a) return emptySymbol();
    if (a->a_type == ATOMTYPE_SYM) return a->a_w.w_sym ? a->a_w.w_sym : emptySymbol();
    // This test also proves the object is live, which the method call below depends on.
    if (atomisstring(a)) {
        // The string class answers "getptr" with its text (null when it has none).
        static t_symbol *const getptr = gensym("getptr");
        auto *text = static_cast<const char *>(object_method(a->a_w.w_obj, getptr));
        return text ? gensym(text) : emptySymbol();
    }
    return emptySymbol();
}

void *atom_getobj(const t_atom *a) { return (a && a->a_type == ATOMTYPE_OBJ) ? a->a_w.w_obj : nullptr; }

int32_t atom_getcharfix(const t_atom *a) {
    if (!a) return 0;
    t_atom_long v;
    if (a->a_type == ATOMTYPE_LONG)
        v = a->a_w.w_long;
    else if (a->a_type == ATOMTYPE_FLOAT)
        v = truncateTo32(a->a_w.w_float * 255.0);
    else
        return 0;
    // Longs are taken as bytes already and floats as fractions of 255: 0.5 becomes 127.5 and then
    // 127, a long of 300 is clamped to 255, and a negative value gives 0. NaN truncates to
    // INT32_MIN, so it ends as 0 as well.
    return v < 0 ? 0 : v > 255 ? 255 : int32_t(v);
}

// --- argument lists ---

namespace {
// The one range check behind the atom_arg getters. They write the result only when this returns an
// atom, so a caller can preset a default that survives a missing argument.
const t_atom *argAt(const void *result, t_atom_long idx, t_atom_long ac, const t_atom *av) {
    if (!result || !av || ac <= 0 || idx < 0 || idx >= ac) return nullptr;
    return av + idx;
}
} // namespace

t_max_err atom_arg_getlong(t_atom_long *c, t_atom_long idx, t_atom_long ac, const t_atom *av) {
    const t_atom *a = argAt(c, idx, ac, av);
    if (!a) return KERNEL_ERR_GENERIC;
    *c = atom_getlong(a);
    return KERNEL_ERR_NONE;
}

t_max_err atom_arg_getfloat(float *c, t_atom_long idx, t_atom_long ac, const t_atom *av) {
    const t_atom *a = argAt(c, idx, ac, av);
    if (!a) return KERNEL_ERR_GENERIC;
    *c = float(atom_getfloat(a));
    return KERNEL_ERR_NONE;
}

t_max_err atom_arg_getdouble(double *c, t_atom_long idx, t_atom_long ac, const t_atom *av) {
    const t_atom *a = argAt(c, idx, ac, av);
    if (!a) return KERNEL_ERR_GENERIC;
    *c = atom_getfloat(a);
    return KERNEL_ERR_NONE;
}

t_max_err atom_arg_getsym(t_symbol **c, t_atom_long idx, t_atom_long ac, const t_atom *av) {
    const t_atom *a = argAt(c, idx, ac, av);
    if (!a) return KERNEL_ERR_GENERIC;
    *c = atom_getsym(a);
    return KERNEL_ERR_NONE;
}

// --- class tests ---

int32_t atomisstring(const t_atom *a) { return isObjectOfClass(a, "string"); }
int32_t atomisdictionary(const t_atom *a) { return isObjectOfClass(a, "dictionary"); }
int32_t atomisatomarray(const t_atom *a) { return isObjectOfClass(a, "atomarray"); }

// --- allocation ---

t_max_err atom_alloc(t_atom_long *ac, t_atom **av, char *alloc) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    if (isCallersArray(ac, av)) {
        // With the caller's array nothing is allocated, and neither its atoms nor its count are
        // touched.
        setFlag(alloc, 0);
        return KERNEL_ERR_NONE;
    }
    t_atom *block = newAtoms(1);
    if (!block) {
        *ac = 0;
        setFlag(alloc, 0);
        return KERNEL_ERR_OUT_OF_MEM;
    }
    *av = block;
    *ac = 1;
    setFlag(alloc, 1);
    return KERNEL_ERR_NONE;
}

t_max_err atom_alloc_array(t_atom_long minsize, t_atom_long *ac, t_atom **av, char *alloc) {
    if (!ac || !av || minsize < 0) return KERNEL_ERR_GENERIC;
    if (isCallersArray(ac, av)) {
        // Cleared before the size check, so the caller sees 0 even when its array is too small and
        // the call fails.
        setFlag(alloc, 0);
        if (*ac < minsize) return KERNEL_ERR_GENERIC;
        *ac = minsize;
        return KERNEL_ERR_NONE;
    }
    *ac = 0;
    *av = newAtoms(minsize); // posts the kernel's allocation failure itself
    if (!*av) {
        setFlag(alloc, 0);
        return KERNEL_ERR_OUT_OF_MEM;
    }
    *ac = minsize;
    setFlag(alloc, 1);
    return KERNEL_ERR_NONE;
}

// Pairs with atom_dynamic_end, which needs the same static array. With 16 static atoms, a request
// for 10 returns the static array and a request for 20 a new block; that block can be null when
// the allocation fails.
t_atom *atom_dynamic_start(t_atom *static_array, t_atom_long static_count, t_atom_long request_count) {
    if (request_count <= 0 || request_count <= static_count) return static_array;
    return newAtoms(request_count);
}

void atom_dynamic_end(const t_atom *static_array, t_atom *request_array) {
    // Comparing the pointers tells a kernel block from the caller's static array, which must not
    // be freed. Null is accepted, so a failed start can be ended the same way.
    if (request_array && request_array != static_array) sysmem_freeptr(request_array);
}

t_max_err atoms_copy(t_atom_long n, const t_atom *src, t_atom_long *ac, t_atom **av) {
    if (!ac || !av || n < 0 || (n > 0 && !src)) return KERNEL_ERR_GENERIC;
    if (isCallersArray(ac, av)) {
        // A caller's array that is too short gets a shortened copy and still reports success: 10
        // atoms into room for 4 copies 4 and sets the count to 4. Callers have to compare the
        // count to notice.
        t_atom_long m = n < *ac ? n : *ac;
        if (m > 0) std::memcpy(*av, src, size_t(m) * sizeof(t_atom));
        *ac = m;
        return KERNEL_ERR_NONE;
    }
    t_atom *block = newAtoms(n);
    if (!block) {
        *ac = 0;
        return KERNEL_ERR_GENERIC;
    }
    // The atoms are copied as bytes, so the copy shares its symbols and object pointers with the
    // source.
    std::memcpy(block, src, size_t(n) * sizeof(t_atom));
    *av = block;
    *ac = n;
    return KERNEL_ERR_NONE;
}
