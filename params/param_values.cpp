// The small value operations the parameter system shares: keeping a value in
// range and on its steps, the live value, the stored copy of the owner's
// value, telling the hub, text through the owner, and the parameter event
// contexts that mark where a change comes from so no path feeds back into
// itself.
#include <cmath>
#include <cstring>
#include <vector>

#include "object/liveness.h"
#include "params/param_atoms.h"
#include "params/param_object.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/object/registry.h"
#include "tessel/object/typed_call_family.h"

namespace tessel::params {

// Holds the helpers that the value path and the attribute code lean on: range and step limits, the
// live and stored copies of a value, text conversion, and the event contexts.
// param_object_setliveval builds on param_object_constrain, and param_object_storevalue passes
// each atom through param_atom_normalize before keeping it. The contexts form a stack: each begin
// needs its end on the same path, and the source and notify queries look for the innermost entry
// that belongs to the parameter asked about.
method methodOf(void *x, t_symbol *s) {
    if (!x || !s) return nullptr;
    method m = object_getmethod(x, s);
    // The method_false stub counts as no method, so callers need only test for null.
    return m == reinterpret_cast<method>(method_false) ? nullptr : m;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
long roundHalfAway(double v) { return long(v < 0 ? v - 0.5 : v + 0.5); }

double param_object_constrain(t_param_object *x, double v) {
    if (!x || !isNumeric(x)) return v;
    const double lo = effectiveLow(x), hi = effectiveHigh(x);
    // A NaN is not above the lower bound either.
    if (!(v > lo)) v = lo;
    else if (!(v < hi)) v = hi;
    if (x->parameter_type == PARAM_TYPE_ENUM) return v;
    if (x->parameter_steps > 1) {
        // The steps include both ends, so there is one gap fewer than steps. In 0 to 10 with 5
        // steps the gap is 2.5, and 6 lies 2.4 gaps up, rounds to 2 and becomes 5.
        const double e = (hi - lo) / double(x->parameter_steps - 1);
        // An empty range has no gap to divide by.
        if (e == 0) return lo;
        const auto k = int32_t(roundHalfAway((v - lo) / e));
        return double(k) * e + lo;
    }
    return v;
}

// The returned number is the one stored, which may differ from v, so callers go on with the
// result.
double param_object_setliveval(t_param_object *x, double v) {
    if (!x || !isNumeric(x)) return v;
    double r = param_object_constrain(x, v);
    if (x->parameter_type != PARAM_TYPE_FLOAT) r = double(int32_t(roundHalfAway(r)));
    x->parameter_liveval = r;
    return r;
}

bool param_object_keepsstoredvalue(t_param_object *x) {
    if (!x) return false;
    if (isNumeric(x)) return x->parameter_invisible == PARAM_VISIBILITY_STORED;
    if (x->parameter_invisible == PARAM_VISIBILITY_HIDDEN) return false;
    if (x->parameter_type == PARAM_TYPE_BLOB) return true;
    return x->parameter_type == PARAM_TYPE_FILE && !(x->owner && object_parameter_is_in_Loom(x->owner));
}

// The new array is in place before the old one is freed, so stored_value does not point at freed
// memory. If allocation fails, the old copy stays; empty input leaves an empty array.
void param_object_storevalue(t_param_object *x, t_atom_long ac, t_atom *av) {
    if (!param_object_keepsstoredvalue(x)) return;
    t_atomarray *fresh = atomarray_new(0, nullptr);
    if (!fresh) return;
    atomarray_flags(fresh, 1);
    t_atomarray *old = x->stored_value;
    x->stored_value = fresh;
    if (ac > 0 && av) {
        std::vector<t_atom> copy(static_cast<size_t>(ac));
        // Freeing is off here, because the source atoms still belong to the caller.
        for (t_atom_long i = 0; i < ac; ++i) param_atom_normalize(av + i, &copy[size_t(i)], 0);
        atomarray_setatoms(fresh, ac, copy.data());
    }
    if (old) object_free(old);
}

void param_object_applyliveval(t_param_object *x, double v) {
    if (!x || !x->owner || !x->registered) return;
    if (param_object_livevalue_apply(x, v) == KERNEL_ERR_NONE) param_object_valuechanged(x);
}

void param_object_valuechanged(t_param_object *x) {
    t_object *hub = param_object_hub_get(x);
    if (!hub) return;
    // The hub records the automation value unless a modulation step runs,
    // keeps the stored value, marks itself changed and schedules its update.
    if (methodOf(hub, psym().param_valuechanged)) object_method(hub, psym().param_valuechanged, x);
}

// The owner's own conversion is preferred, and the default one is the fallback.
double param_object_stringtovalue(t_param_object *x, const char *text) {
    double v = 0;
    if (!x || !x->owner) return 0;
    if (method m = methodOf(x->owner, psym().stringtovalue)) {
        reinterpret_cast<t_max_err (*)(t_object *, double *, const char *)>(m)(x->owner, &v, text);
        return v;
    }
    parameter_stringtovalue_imp(x, &v, text);
    return v;
}

// Without place the text lives in the parameter's own buffer and the next such call overwrites it.
// With place the caller gets 256 bytes of its own to free. With no owner or no memory the result
// is a shared empty string, and place is not written.
char *param_object_valuetostring(t_param_object *x, double v, char **place) {
    static char none[1] = "";
    if (!x || !x->owner) return none;
    char *buf = x->text;
    if (place) {
        buf = static_cast<char *>(sysmem_newptrclear(256));
        if (!buf) return none;
        *place = buf;
    }
    buf[0] = 0;
    if (method m = methodOf(x->owner, psym().valuetostring))
        reinterpret_cast<t_max_err (*)(t_object *, double, char *, t_atom_long)>(m)(x->owner, v, buf, 256);
    else
        parameter_valuetostring_imp(x, v, buf);
    // Ends the text even if the owner's method filled the whole buffer.
    buf[255] = 0;
    return buf;
}

// Turns an atom into one that can be kept: strings become symbols, dictionaries are cloned, and
// other or dead objects become the empty symbol.
void param_atom_normalize(t_atom *src, t_atom *dst, t_atom_long freeflag) {
    if (!src || !dst) return;
    if (atom_gettype(src) != ATOMTYPE_OBJ) {
        *dst = *src;
        return;
    }
    auto *o = static_cast<t_object *>(atom_getobj(src));
    t_symbol *cls = o && tessel::object::isLiveObject(o) ? object_classname(o) : nullptr;
    if (cls == psym().stringClass) {
        const char *text = string_getptr(reinterpret_cast<t_string *>(o));
        atom_setsym(dst, gensym(text ? text : ""));
        if (freeflag & 0xff) object_free(o);
    } else if (cls == psym().dictionaryClass) {
        // The extra reference keeps the dictionary alive while it is cloned.
        object_retain(o);
        t_dictionary *clone = dictionary_clone(reinterpret_cast<t_dictionary *>(o));
        object_release(o);
        atom_setobj(dst, clone);
    } else {
        atom_setsym(dst, psym().empty);
    }
}

void param_eventcontext_begin(t_param_object *x, int32_t source, bool notify) {
    // Every source the system pushes has its own code, so the hub's end of
    // a restore (4) and the opening of a file reference (5) are told apart.
    int32_t value = 0;
    if (source == kSourceNone) value = kParamEventCodeBase;
    else if (source >= kSourceObject && source <= kSourceFileRef) value = kParamEventCodeBase + source;
    if (notify) value |= kParamEventNotifyBit;
    eventcontext_begin(kParamEventKind, EVENTCONTEXT_VARIANT_NONE, value, reinterpret_cast<t_object *>(x));
}

void param_eventcontext_end() { eventcontext_end(); }

namespace {

// Contexts of other parameters are skipped, so a change that sets off one in a second parameter
// does not lend it its source.
t_eventcontext *innermostFor(t_param_object *x) {
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous)
        if (ec->kind == kParamEventKind && ec->object == reinterpret_cast<t_object *>(x)) return ec;
    return nullptr;
}

} // namespace

int32_t param_eventcontext_source(t_param_object *x) {
    t_eventcontext *ec = innermostFor(x);
    if (!ec) return kSourceNone;
    const int32_t code = ec->value & 0xffff;
    if (code >= kParamEventCodeBase && code <= kParamEventCodeBase + kSourceFileRef) return code - kParamEventCodeBase;
    return kSourceNone;
}

// No context at all means that the box is to be notified.
bool param_eventcontext_notifies(t_param_object *x) {
    t_eventcontext *ec = innermostFor(x);
    return !ec || (ec->value & kParamEventNotifyBit) != 0;
}

void param_object_updateautomationstate(t_param_object *x) {
    if (!x || !x->owner || x->parameter_index < 0) return;
    t_object *host = param_object_plugdevice_get(x);
    if (!host) return;
    if (!tessel::object::isLiveObject(host)) {
        object_warn(x->owner, "method %s called on invalid object", psym().getparameterstate->s_name);
        return;
    }
    t_atom arg, result;
    atom_setlong(&arg, x->parameter_index);
    atom_setlong(&result, 0);
    object_method_typed(host, psym().getparameterstate, 1, &arg, &result);
    // An answer that is not a long counts as state 0.
    object_attr_setlong(x, psym().parameter_automation_state,
                        atom_gettype(&result) == ATOMTYPE_LONG ? atom_getlong(&result) : 0);
}

} // namespace tessel::params
