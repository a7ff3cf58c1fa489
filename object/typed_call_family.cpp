// The typed call families: object creation, attribute objects, attribute
// setting and method calls (by selector or to a function) with their atoms
// taken from a format, an object's value, an attribute's value, a binbuf or
// a text, and the forms that take one plain value or a plain array.
#include "tessel/object/typed_call_family.h"

#include <cstdarg>

#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/static_symbols.h"
#include "kernel/symbol.h"
#include "object/attribute.h"
#include "object/format.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/format.h"
#include "tessel/object/object.h"

using tessel::kernel::interned;
using tessel::kernel::objectWarn;

using namespace tessel::object;

namespace {

// The variadic caller starts and ends ap, since only the function with the "..." can call
// va_start; this helper just consumes the arguments. Like the helpers below, it leaves the outcome
// in m.err, so a caller must test that before it uses m.ac and m.av.
void fromFormat(MadeAtoms &m, const char *fmt, va_list ap) { m.err = atomSetFormatV(&m.ac, &m.av, fmt, ap); }
void fromObjval(MadeAtoms &m, t_object *obj) { m.err = atom_setobjval(&m.ac, &m.av, obj); }
// attrname is looked up on obj, the source of the value, and not on the object that the atoms are
// later sent to or set on.
void fromAttrval(MadeAtoms &m, t_symbol *attrname, t_object *obj) {
    m.err = atom_setattrval(&m.ac, &m.av, attrname, obj);
}
void fromBinbuf(MadeAtoms &m, void *buf) { m.err = atom_setbinbuf(&m.ac, &m.av, buf); }

using MethodFn = t_max_err (*)(void *, t_symbol *, t_atom_long, t_atom *, t_atom *);

// The cast fixes the calling shape: m must really take (object, selector, count, atoms, result)
// and return a t_max_err, because calling it through another signature is undefined behaviour.
// Only m is tested here; x, s, the atoms and rv go through as given, and rv stays unwritten when m
// is null.
t_max_err callFunction(method m, void *x, t_symbol *s, t_atom_long ac, t_atom *av, t_atom *rv) {
    if (!m) return KERNEL_ERR_INVALID_PTR;
    return reinterpret_cast<MethodFn>(m)(x, s, ac, av, rv);
}

// Atoms for a plain array: on the stack for short arrays, else a block of
// exactly the count. The stack part stays small because these calls nest
// inside message chains, where every frame counts against the send guard's
// stack limit.
class ArrayAtoms {
public:
    // A negative count becomes 0. A count of 64 still fits in local_, while 65 takes a heap block
    // of 65 atoms.
    explicit ArrayAtoms(t_atom_long n) : n_(n < 0 ? 0 : n) {
        if (n_ > kLocalAtoms) {
            heap_ = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(n_)));
            // With no block, atoms() falls back to local_, which has room for 64 only. Dropping
            // the count to 0 keeps count() and atoms() in step, so a large array is not written
            // over the stack.
            if (!heap_) n_ = 0;
        }
    }
    // A copy would hold the same heap_ pointer and the destructor would free the block twice.
    ArrayAtoms(const ArrayAtoms &) = delete;
    ArrayAtoms &operator=(const ArrayAtoms &) = delete;
    ~ArrayAtoms() { sysmem_freeptr(heap_); }
    // For a short array this points into the object itself, otherwise at its block. Either way it
    // is good only while the ArrayAtoms lives, so a receiver that wants the atoms after the call
    // must copy them.
    t_atom *atoms() { return heap_ ? heap_ : local_; }
    t_atom_long count() const { return n_; }

private:
    // The limit is inclusive, as the constructor compares with ">". Raising it enlarges the frame
    // of every array call, including those with one element, because local_ is a plain member.
    static constexpr t_atom_long kLocalAtoms = 64;
    t_atom_long n_;
    t_atom *heap_ = nullptr;
    // The constructor puts no values here; the set function passed to the array templates fills
    // the atoms before they are sent.
    t_atom local_[kLocalAtoms];
};

// Turns vals into atoms with the setter for its element type, then sends them as a typed message.
// A null vals counts as no elements: with ac 3 it sends 0 atoms. From there on a.count() is used
// and not ac, since the constructor may have lowered it; the setter gets it twice, as the room
// available and as the number of values.
template <typename T, typename Set>
t_max_err arrayByselector(void *x, t_symbol *s, t_atom_long ac, T *vals, t_atom *rv, Set set) {
    ArrayAtoms a(vals ? ac : 0);
    set(a.count(), a.atoms(), a.count(), vals);
    return object_method_typed(x, s, a.count(), a.atoms(), rv);
}

// The same conversion as above, but the atoms go straight to m, with no lookup of s and no test of
// x.
template <typename T, typename Set>
t_max_err arrayToFunction(method m, void *x, t_symbol *s, t_atom_long ac, T *vals, t_atom *rv, Set set) {
    // Tested before the atoms are made, so a null function costs no allocation or conversion.
    if (!m) return KERNEL_ERR_INVALID_PTR;
    ArrayAtoms a(vals ? ac : 0);
    set(a.count(), a.atoms(), a.count(), vals);
    return callFunction(m, x, s, a.count(), a.atoms(), rv);
}

// One atom, resolved like a typed message.
t_max_err oneBySelector(void *obj, t_symbol *s, t_atom *a, t_atom *rv) {
    auto *x = static_cast<t_object *>(obj);
    // A null selector means "list". This has to come before the liveness test, whose warning reads
    // s->s_name.
    if (!s) s = ps_list;
    // A dead or null object ends here with a generic error and rv unwritten, before anything tries
    // to resolve a message on it.
    if (!isLiveObject(x)) {
        objectWarn(nullptr, "method %s called on invalid object", s->s_name);
        return KERNEL_ERR_GENERIC;
    }
    // The entry found is handed on without a test here, so what happens to a selector with no
    // match is decided in object_method_typedfun.
    t_messlist *m = typedmess_resolve(x, s, 0);
    return object_method_typedfun(x, m, s, 1, a, rv);
}

} // namespace

// Builds the atoms first and creates the object only if that worked. Null therefore stands both
// for a bad format and for a failed creation; the error code itself is not passed on. The same
// holds for the other object_new_ forms below. The atoms are reached through m, which must stay in
// scope until the creation call returns.
void *object_new_format(t_symbol *ns, t_symbol *classname, const char *fmt, ...) {
    MadeAtoms m;
    va_list ap;
    va_start(ap, fmt);
    fromFormat(m, fmt, ap);
    va_end(ap);
    return m.err == KERNEL_ERR_NONE ? object_new_typed(ns, classname, m.ac, m.av) : nullptr;
}

void *object_new_objval(t_symbol *ns, t_symbol *classname, t_object *obj) {
    MadeAtoms m;
    fromObjval(m, obj);
    return m.err == KERNEL_ERR_NONE ? object_new_typed(ns, classname, m.ac, m.av) : nullptr;
}

// ns and classname choose the object to make; attrname and obj choose where its arguments come
// from.
void *object_new_attrval(t_symbol *ns, t_symbol *classname, t_symbol *attrname, t_object *obj) {
    MadeAtoms m;
    fromAttrval(m, attrname, obj);
    return m.err == KERNEL_ERR_NONE ? object_new_typed(ns, classname, m.ac, m.av) : nullptr;
}

void *object_new_binbuf(t_symbol *ns, t_symbol *classname, void *buf) {
    MadeAtoms m;
    fromBinbuf(m, buf);
    return m.err == KERNEL_ERR_NONE ? object_new_typed(ns, classname, m.ac, m.av) : nullptr;
}

// parse is a member of MadeAtoms, so there is no helper for it above; its outcome is read from
// m.err like that of the other sources.
void *object_new_parse(t_symbol *ns, t_symbol *classname, const char *parsestr) {
    MadeAtoms m;
    m.parse(parsestr);
    return m.err == KERNEL_ERR_NONE ? object_new_typed(ns, classname, m.ac, m.av) : nullptr;
}

// Makes an attribute without accessors of its own and stores the atoms in it as its first value.
// The other attribute_new_ forms below end here. The caller takes over the returned object:
// class_subclass, for example, frees it when object_addattr refuses it.
t_object *attribute_new_atoms(const char *name, t_symbol *type, int32_t flags, t_atom_long ac, t_atom *av) {
    t_object *attr = attribute_new(name, type, flags, nullptr, nullptr);
    if (!attr) return nullptr;
    // Declared outside the if because av may point at it until the setter has run; inside the
    // block it would be gone by then.
    t_atom empty;
    // Symbols are interned, so comparing pointers is enough. A symbol attribute is given one atom
    // even when the caller has no value: ac 0, or ac 2 with a null av, both become ac 1 with av at
    // the atom above.
    if (type == interned<"symbol">() && (ac <= 0 || !av)) {
        atom_setsym(&empty, ps_emptysymbol);
        ac = 1;
        av = &empty;
    }
    // For the other types a missing value means zero atoms, so ac 3 with a null av becomes 0 and
    // the setter is not told to read through null. The symbol case arrives here with ac 1 and a
    // valid av and is unchanged.
    if (ac < 0 || !av) ac = 0;
    // The value lives in the attribute itself: it is its own target. A new
    // attribute has no filter, so its setter is its class's own, which "set"
    // would call: it is called directly, as object_attr_setvalueof calls it.
    if (const tessel::object::AttributeSetter setter = tessel::object::attributeSetterOf(attr); setter.plain)
        reinterpret_cast<t_max_err (*)(void *, t_object *, t_atom_long, t_atom *)>(setter.set)(attr, attr, ac, av);
    else
        object_method(attr, interned<"set">(), attr, reinterpret_cast<void *>(intptr_t(ac)), av);
    return attr;
}

// The attribute is made after the atoms are known to be good, so a failed format leaves nothing to
// free.
t_object *attribute_new_format(const char *name, t_symbol *type, int32_t flags, const char *fmt, ...) {
    MadeAtoms m;
    va_list ap;
    va_start(ap, fmt);
    fromFormat(m, fmt, ap);
    va_end(ap);
    return m.err == KERNEL_ERR_NONE ? attribute_new_atoms(name, type, flags, m.ac, m.av) : nullptr;
}

t_object *attribute_new_objval(const char *name, t_symbol *type, int32_t flags, t_object *obj) {
    MadeAtoms m;
    fromObjval(m, obj);
    return m.err == KERNEL_ERR_NONE ? attribute_new_atoms(name, type, flags, m.ac, m.av) : nullptr;
}

t_object *attribute_new_attrval(const char *name, t_symbol *type, int32_t flags, t_symbol *attrname, t_object *obj) {
    MadeAtoms m;
    fromAttrval(m, attrname, obj);
    return m.err == KERNEL_ERR_NONE ? attribute_new_atoms(name, type, flags, m.ac, m.av) : nullptr;
}

t_object *attribute_new_binbuf(const char *name, t_symbol *type, int32_t flags, void *buf) {
    MadeAtoms m;
    fromBinbuf(m, buf);
    return m.err == KERNEL_ERR_NONE ? attribute_new_atoms(name, type, flags, m.ac, m.av) : nullptr;
}

t_object *attribute_new_parse(const char *name, t_symbol *type, int32_t flags, const char *parsestr) {
    MadeAtoms m;
    m.parse(parsestr);
    return m.err == KERNEL_ERR_NONE ? attribute_new_atoms(name, type, flags, m.ac, m.av) : nullptr;
}

t_max_err object_attr_setformat(void *x, t_symbol *s, const char *fmt, ...) {
    MadeAtoms m;
    va_list ap;
    va_start(ap, fmt);
    fromFormat(m, fmt, ap);
    va_end(ap);
    return m.err == KERNEL_ERR_NONE ? object_attr_setvalueof(x, s, m.ac, m.av) : m.err;
}

t_max_err object_attr_setobjval(void *x, t_symbol *s, t_object *obj) {
    MadeAtoms m;
    fromObjval(m, obj);
    return m.err == KERNEL_ERR_NONE ? object_attr_setvalueof(x, s, m.ac, m.av) : m.err;
}

// Copies a value between attributes: attrname on obj is read, and s on x is set. The two names may
// differ.
t_max_err object_attr_setattrval(void *x, t_symbol *s, t_symbol *attrname, t_object *obj) {
    MadeAtoms m;
    fromAttrval(m, attrname, obj);
    return m.err == KERNEL_ERR_NONE ? object_attr_setvalueof(x, s, m.ac, m.av) : m.err;
}

t_max_err object_attr_setbinbuf(void *x, t_symbol *s, void *buf) {
    MadeAtoms m;
    fromBinbuf(m, buf);
    return m.err == KERNEL_ERR_NONE ? object_attr_setvalueof(x, s, m.ac, m.av) : m.err;
}

t_max_err object_attr_setparse(void *x, t_symbol *s, const char *parsestr) {
    MadeAtoms m;
    m.parse(parsestr);
    return m.err == KERNEL_ERR_NONE ? object_attr_setvalueof(x, s, m.ac, m.av) : m.err;
}

// rv stands before fmt here, though it is last in the sibling calls, because the variable
// arguments must follow the last named parameter. If the atoms cannot be made, no message is sent
// and rv is not written.
t_max_err object_method_format(void *x, t_symbol *s, t_atom *rv, const char *fmt, ...) {
    MadeAtoms m;
    va_list ap;
    va_start(ap, fmt);
    fromFormat(m, fmt, ap);
    va_end(ap);
    return m.err == KERNEL_ERR_NONE ? object_method_typed(x, s, m.ac, m.av, rv) : m.err;
}

t_max_err object_method_objval(void *x, t_symbol *s, t_object *obj, t_atom *rv) {
    MadeAtoms m;
    fromObjval(m, obj);
    return m.err == KERNEL_ERR_NONE ? object_method_typed(x, s, m.ac, m.av, rv) : m.err;
}

t_max_err object_method_attrval(void *x, t_symbol *s, t_symbol *attrname, t_object *obj, t_atom *rv) {
    MadeAtoms m;
    fromAttrval(m, attrname, obj);
    return m.err == KERNEL_ERR_NONE ? object_method_typed(x, s, m.ac, m.av, rv) : m.err;
}

t_max_err object_method_binbuf(void *x, t_symbol *s, void *buf, t_atom *rv) {
    MadeAtoms m;
    fromBinbuf(m, buf);
    return m.err == KERNEL_ERR_NONE ? object_method_typed(x, s, m.ac, m.av, rv) : m.err;
}

t_max_err object_method_parse(void *x, t_symbol *s, const char *parsestr, t_atom *rv) {
    MadeAtoms m;
    m.parse(parsestr);
    return m.err == KERNEL_ERR_NONE ? object_method_typed(x, s, m.ac, m.av, rv) : m.err;
}

// Takes atoms that the caller already has. ac and av are passed on as they are, without the
// clamping that the array forms do.
t_max_err call_method_typed(method m, void *x, t_symbol *s, t_atom_long ac, t_atom *av, t_atom *rv) {
    return callFunction(m, x, s, ac, av, rv);
}

t_max_err call_method_format(method f, void *x, t_symbol *s, t_atom *rv, const char *fmt, ...) {
    // callFunction would refuse a null function too, but testing here skips building the atoms and
    // returns before va_start, so no va_list is left open. It also settles which error wins: a
    // null function is reported ahead of a bad format. The forms below follow the same order.
    if (!f) return KERNEL_ERR_INVALID_PTR;
    MadeAtoms m;
    va_list ap;
    va_start(ap, fmt);
    fromFormat(m, fmt, ap);
    va_end(ap);
    return m.err == KERNEL_ERR_NONE ? callFunction(f, x, s, m.ac, m.av, rv) : m.err;
}

t_max_err call_method_objval(method f, void *x, t_symbol *s, t_object *obj, t_atom *rv) {
    if (!f) return KERNEL_ERR_INVALID_PTR;
    MadeAtoms m;
    fromObjval(m, obj);
    return m.err == KERNEL_ERR_NONE ? callFunction(f, x, s, m.ac, m.av, rv) : m.err;
}

t_max_err call_method_attrval(method f, void *x, t_symbol *s, t_symbol *attrname, t_object *obj, t_atom *rv) {
    if (!f) return KERNEL_ERR_INVALID_PTR;
    MadeAtoms m;
    fromAttrval(m, attrname, obj);
    return m.err == KERNEL_ERR_NONE ? callFunction(f, x, s, m.ac, m.av, rv) : m.err;
}

t_max_err call_method_binbuf(method f, void *x, t_symbol *s, void *buf, t_atom *rv) {
    if (!f) return KERNEL_ERR_INVALID_PTR;
    MadeAtoms m;
    fromBinbuf(m, buf);
    return m.err == KERNEL_ERR_NONE ? callFunction(f, x, s, m.ac, m.av, rv) : m.err;
}

t_max_err call_method_parse(method f, void *x, t_symbol *s, const char *parsestr, t_atom *rv) {
    if (!f) return KERNEL_ERR_INVALID_PTR;
    MadeAtoms m;
    m.parse(parsestr);
    return m.err == KERNEL_ERR_NONE ? callFunction(f, x, s, m.ac, m.av, rv) : m.err;
}

// The atom lives in this frame, so its address is good only during the call; a receiver that keeps
// the value must copy the atom. This applies to each of the single value forms.
t_max_err object_method_long(void *x, t_symbol *s, t_atom_long v, t_atom *rv) {
    t_atom a;
    atom_setlong(&a, v);
    return oneBySelector(x, s, &a, rv);
}

t_max_err object_method_float(void *x, t_symbol *s, float v, t_atom *rv) {
    t_atom a;
    atom_setfloat(&a, v);
    return oneBySelector(x, s, &a, rv);
}

// Shares atom_setfloat with the float form, so the receiver sees a float atom in both cases and
// cannot tell which call was used.
t_max_err object_method_double(void *x, t_symbol *s, double v, t_atom *rv) {
    t_atom a;
    atom_setfloat(&a, v);
    return oneBySelector(x, s, &a, rv);
}

// The byte is unsigned and travels as a long atom: 200 arrives as 200, not as -56.
t_max_err object_method_char(void *x, t_symbol *s, uint8_t v, t_atom *rv) {
    t_atom a;
    atom_setlong(&a, v);
    return oneBySelector(x, s, &a, rv);
}

t_max_err object_method_sym(void *x, t_symbol *s, t_symbol *v, t_atom *rv) {
    t_atom a;
    atom_setsym(&a, v);
    return oneBySelector(x, s, &a, rv);
}

// The atom carries the pointer v itself; the liveness test in oneBySelector covers the receiver x
// and not v.
t_max_err object_method_obj(void *x, t_symbol *s, t_object *v, t_atom *rv) {
    t_atom a;
    atom_setobj(&a, v);
    return oneBySelector(x, s, &a, rv);
}

// The array forms go through object_method_typed and not oneBySelector, so a null s is not turned
// into "list" on this side.
t_max_err object_method_long_array(void *x, t_symbol *s, t_atom_long ac, t_atom_long *vals, t_atom *rv) {
    return arrayByselector(x, s, ac, vals, rv, atom_setlong_array);
}
t_max_err object_method_float_array(void *x, t_symbol *s, t_atom_long ac, float *vals, t_atom *rv) {
    return arrayByselector(x, s, ac, vals, rv, atom_setfloat_array);
}
t_max_err object_method_double_array(void *x, t_symbol *s, t_atom_long ac, double *vals, t_atom *rv) {
    return arrayByselector(x, s, ac, vals, rv, atom_setdouble_array);
}
// Each byte takes a whole atom, so 100 bytes become 100 atoms and use the heap block, being over
// the limit of 64.
t_max_err object_method_char_array(void *x, t_symbol *s, t_atom_long ac, uint8_t *vals, t_atom *rv) {
    return arrayByselector(x, s, ac, vals, rv, atom_setchar_array);
}
t_max_err object_method_sym_array(void *x, t_symbol *s, t_atom_long ac, t_symbol **vals, t_atom *rv) {
    return arrayByselector(x, s, ac, vals, rv, atom_setsym_array);
}
t_max_err object_method_obj_array(void *x, t_symbol *s, t_atom_long ac, t_object **vals, t_atom *rv) {
    return arrayByselector(x, s, ac, vals, rv, atom_setobj_array);
}

// Calls m directly: x is not tested for being alive and s is not replaced when null, unlike in
// object_method_long. A null m is caught in callFunction, after the one atom is set, which costs
// nothing worth avoiding.
t_max_err call_method_long(method m, void *x, t_symbol *s, t_atom_long v, t_atom *rv) {
    t_atom a;
    atom_setlong(&a, v);
    return callFunction(m, x, s, 1, &a, rv);
}
t_max_err call_method_float(method m, void *x, t_symbol *s, float v, t_atom *rv) {
    t_atom a;
    atom_setfloat(&a, v);
    return callFunction(m, x, s, 1, &a, rv);
}
t_max_err call_method_double(method m, void *x, t_symbol *s, double v, t_atom *rv) {
    t_atom a;
    atom_setfloat(&a, v);
    return callFunction(m, x, s, 1, &a, rv);
}
t_max_err call_method_char(method m, void *x, t_symbol *s, uint8_t v, t_atom *rv) {
    t_atom a;
    atom_setlong(&a, v);
    return callFunction(m, x, s, 1, &a, rv);
}
t_max_err call_method_sym(method m, void *x, t_symbol *s, t_symbol *v, t_atom *rv) {
    t_atom a;
    atom_setsym(&a, v);
    return callFunction(m, x, s, 1, &a, rv);
}
t_max_err call_method_obj(method m, void *x, t_symbol *s, t_object *v, t_atom *rv) {
    t_atom a;
    atom_setobj(&a, v);
    return callFunction(m, x, s, 1, &a, rv);
}

// As with the selector forms, a null vals or a negative ac still makes the call, with a count of
// 0, so m must be ready for an empty list.
t_max_err call_method_long_array(method m, void *x, t_symbol *s, t_atom_long ac, t_atom_long *vals, t_atom *rv) {
    return arrayToFunction(m, x, s, ac, vals, rv, atom_setlong_array);
}
t_max_err call_method_float_array(method m, void *x, t_symbol *s, t_atom_long ac, float *vals, t_atom *rv) {
    return arrayToFunction(m, x, s, ac, vals, rv, atom_setfloat_array);
}
t_max_err call_method_double_array(method m, void *x, t_symbol *s, t_atom_long ac, double *vals, t_atom *rv) {
    return arrayToFunction(m, x, s, ac, vals, rv, atom_setdouble_array);
}
t_max_err call_method_char_array(method m, void *x, t_symbol *s, t_atom_long ac, uint8_t *vals, t_atom *rv) {
    return arrayToFunction(m, x, s, ac, vals, rv, atom_setchar_array);
}
t_max_err call_method_sym_array(method m, void *x, t_symbol *s, t_atom_long ac, t_symbol **vals, t_atom *rv) {
    return arrayToFunction(m, x, s, ac, vals, rv, atom_setsym_array);
}
// Object pointers are put into atoms as they stand; no element is tested here for being null or
// alive.
t_max_err call_method_obj_array(method m, void *x, t_symbol *s, t_atom_long ac, t_object **vals, t_atom *rv) {
    return arrayToFunction(m, x, s, ac, vals, rv, atom_setobj_array);
}
