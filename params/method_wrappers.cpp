// The method wrappers of parameter-enabled classes: a value message enters
// the class through a standard wrapper that calls the class's own method
// and, while the parameter is enabled, a pre- and a post-method around it;
// without a post-method the message's value becomes the box's "valueof", so
// a plain message to an enabled box reaches the parameter system.
#include <cstdarg>
#include <vector>

#include "object/method_cast.h"
#include "params/param_object.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/method_object.h"
#include "tessel/object/object.h"
#include "tessel/object/typed_call_family.h"

using tessel::M;

namespace tessel::params {

namespace {

// The pre and post flags tell class_parameter_addmethod which pointers to read from its variable
// arguments, so they must match what the caller passes; a mismatch would shift every later read.
constexpr t_atom_long kFlagPre = 0x1;
constexpr t_atom_long kFlagPost = 0x2;
constexpr t_atom_long kFlagEntryGiven = 0x4;
constexpr t_atom_long kFlagDirect = 0x8000;
constexpr int kMaxTypes = 7;

struct Methods {
    method real = nullptr, pre = nullptr, post = nullptr;
};

// Keeps a method pointer on the record as an object-typed attribute, which methodAttr reads back.
// An attribute the record does not accept still belongs to this function and is freed here.
void addMethodAttr(t_object *record, const char *name, method m) {
    t_atom a;
    atom_setobj(&a, reinterpret_cast<void *>(m));
    if (t_object *attr = attribute_new_atoms(name, psym().objectType, 0, 1, &a))
        if (object_addattr(record, attr) != KERNEL_ERR_NONE) freeobject(attr);
}

method methodAttr(t_object *record, t_symbol *name) {
    // The presence test turns a missing attribute into null, which the wrappers read as "no such
    // method".
    if (!object_attr_get(record, name)) return nullptr;
    return reinterpret_cast<method>(object_attr_getobj(record, name));
}

bool enabled(t_object *x) {
    // An object without the attribute counts as disabled, so its wrappers run the real method
    // alone.
    if (!object_attr_get(x, psym().parameter_enable)) return false;
    return object_attr_getlong(x, psym().parameter_enable) != 0;
}

Methods methodsFor(t_object *x, t_symbol *s, bool on) {
    Methods m;
    method real = nullptr, pre = nullptr, post = nullptr;
    class_parameter_getmethods(x, s, on, &real, &pre, &post);
    m.real = real;
    m.pre = pre;
    m.post = post;
    return m;
}

} // namespace

// Finds the record that class_parameter_addmethod stored for the selector. The three results are
// cleared first, so each early return leaves them null.
void class_parameter_getmethods(t_object *x, t_symbol *s, bool on, method *real, method *pre, method *post) {
    *real = *pre = *post = nullptr;
    t_class *c = x ? object_class(x) : nullptr;
    auto *table = c ? static_cast<t_hashtab *>(class_extra_lookup(c, psym().methods)) : nullptr;
    if (!table) return;
    t_object *record = nullptr;
    // A record for the exact selector wins. If there is none, the class's "anything" record
    // answers, so a message "foo" without its own record reaches the real method of "anything".
    if (hashtab_lookup(table, s, &record) != KERNEL_ERR_NONE || !record)
        if (hashtab_lookup(table, psym().anything, &record) != KERNEL_ERR_NONE) record = nullptr;
    if (!record) return;
    *real = methodAttr(record, psym().real_method);
    if (on) {
        *pre = methodAttr(record, psym().pre_method);
        *post = methodAttr(record, psym().post_method);
    }
}

} // namespace tessel::params

using namespace tessel::params;

t_max_err class_parameter_addmethod(t_class *c, method m, const char *name, t_atom_long flags, ...) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    t_symbol *sel = gensym(name);
    const ParamSymbols &s = psym();
    va_list args;
    va_start(args, flags);
    method entry = nullptr, real = nullptr, pre = nullptr, post = nullptr;
    // This flag is tested first and overrides the others: m becomes the entry itself, and the
    // record gets no real, pre or post method.
    if (flags & kFlagDirect) {
        entry = m;
    } else if (flags & kFlagEntryGiven) {
        // Here the entry is the first variable argument, ahead of the argument types, and m is the
        // method behind it.
        entry = va_arg(args, method);
        real = m;
    } else {
        real = m;
        if (flags & kFlagPre) pre = va_arg(args, method);
        if (flags & kFlagPost) post = va_arg(args, method);
        // The wrapper must fit the way the message is delivered: bang has no argument, int and
        // float take one typed value, and other selectors arrive with the selector and an atom
        // array.
        if (sel == s.bang) entry = M(parameter_default_bang);
        else if (sel == s.intSel) entry = M(parameter_default_int);
        else if (sel == s.floatSel) entry = M(parameter_default_float);
        else entry = M(parameter_default_anything);
    }
    // The spare last slot stays 0. Reading stops at the caller's 0 or after seven types, so two
    // types followed by 0 fill the first two slots and leave the rest 0.
    int types[kMaxTypes + 1] = {0};
    for (int i = 0; i < kMaxTypes; ++i) {
        const int t = va_arg(args, int);
        if (!t) break;
        types[i] = t;
    }
    va_end(args);
    // The message is added before the record is made, so the class answers it even if the record
    // fails. The failures below therefore still return no error.
    class_addmethod(c, entry, name, types[0], types[1], types[2], types[3], types[4], types[5], types[6], 0);
    t_object *record = reinterpret_cast<t_object *>(
        method_object_new(entry, name, types[0], types[1], types[2], types[3], types[4], types[5], types[6], 0));
    if (!record) return KERNEL_ERR_NONE;
    if (class_sticky(c, s.methods, sel, record) != KERNEL_ERR_NONE) {
        freeobject(record);
        return KERNEL_ERR_NONE;
    }
    if (real) addMethodAttr(record, "real_method", real);
    if (pre) addMethodAttr(record, "pre_method", pre);
    if (post) addMethodAttr(record, "post_method", post);
    return KERNEL_ERR_NONE;
}

t_max_err parameter_default_anything(t_object *x, t_symbol *sel, t_atom_long ac, t_atom *av) {
    const bool on = enabled(x);
    Methods m = methodsFor(x, sel, on);
    using Fn = void (*)(t_object *, t_symbol *, t_atom_long, t_atom *);
    // The pre-method runs first, but its result is not used here, unlike in the int and float
    // wrappers.
    if (on && m.pre) reinterpret_cast<Fn>(m.pre)(x, sel, ac, av);
    if (m.real) reinterpret_cast<Fn>(m.real)(x, sel, ac, av);
    if (!on) return KERNEL_ERR_NONE;
    if (m.post) {
        reinterpret_cast<Fn>(m.post)(x, sel, ac, av);
    } else if (sel == psym().list) {
        // A list's atoms are already the whole value, so the selector is left out.
        object_attr_setvalueof(x, psym().valueof, ac, av);
    } else {
        // One slot more than the arguments makes room for the selector: "foo 1 2" gives three
        // atoms, foo, 1 and 2. A count of zero or less gives the selector alone.
        std::vector<t_atom> value(size_t(ac > 0 ? ac : 0) + 1);
        atom_setsym(&value[0], sel);
        for (t_atom_long i = 0; i < ac; ++i) value[size_t(i) + 1] = av[i];
        object_attr_setvalueof(x, psym().valueof, t_atom_long(value.size()), value.data());
    }
    return KERNEL_ERR_NONE;
}

t_max_err parameter_default_float(t_object *x, double f) {
    const bool on = enabled(x);
    Methods m = methodsFor(x, psym().floatSel, on);
    // The pre-method's result replaces the value for all that follows: if it turns 0.8 into 0.4,
    // then the real method, the post-method and "valueof" all get 0.4.
    if (on && m.pre) f = reinterpret_cast<double (*)(t_object *, double)>(m.pre)(x, f);
    if (m.real) reinterpret_cast<void (*)(t_object *, double)>(m.real)(x, f);
    if (!on) return KERNEL_ERR_NONE;
    if (m.post) {
        reinterpret_cast<void (*)(t_object *, double)>(m.post)(x, f);
    } else {
        t_atom a;
        atom_setfloat(&a, f);
        object_attr_setvalueof(x, psym().valueof, 1, &a);
    }
    return KERNEL_ERR_NONE;
}

t_max_err parameter_default_int(t_object *x, t_atom_long n) {
    const bool on = enabled(x);
    Methods m = methodsFor(x, psym().intSel, on);
    // As with floats, the number returned here is what the later steps see.
    if (on && m.pre) n = reinterpret_cast<t_atom_long (*)(t_object *, t_atom_long)>(m.pre)(x, n);
    if (m.real) reinterpret_cast<void (*)(t_object *, t_atom_long)>(m.real)(x, n);
    if (!on) return KERNEL_ERR_NONE;
    if (m.post) {
        reinterpret_cast<void (*)(t_object *, t_atom_long)>(m.post)(x, n);
    } else {
        t_atom a;
        atom_setlong(&a, n);
        object_attr_setvalueof(x, psym().valueof, 1, &a);
    }
    return KERNEL_ERR_NONE;
}

t_max_err parameter_default_bang(t_object *x) {
    // A bang carries no value to store. Asking with false leaves out the pre- and post-methods, so
    // only the real method runs, even while the parameter is enabled.
    Methods m = methodsFor(x, psym().bang, false);
    if (m.real) reinterpret_cast<void (*)(t_object *)>(m.real)(x);
    return KERNEL_ERR_NONE;
}
