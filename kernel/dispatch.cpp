// Typed message dispatch: resolution of a selector to a message entry,
// coercion of the atoms against the entry's declared types into a buffer on
// the stack, and the call. The delivery path takes no lock and allocates
// nothing; the only state it keeps is the calling thread's newest object.
#include "kernel/dispatch.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/posting.h"
#include "kernel/static_symbols.h"
#include "kernel/typed_call.h"
#include "object/attribute_access.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using tessel::kernel::objectBug;
using tessel::kernel::objectError;
using tessel::kernel::objectWarn;
using tessel::kernel::postBug;
using tessel::object::classOf;
using tessel::object::isLiveObject;

// Set once by the object-system start-up, before other threads exist.
t_object *tessel::kernel::detail::theObjectMaker = nullptr;

namespace {

t_class *makerClass = nullptr;

thread_local void *newest = nullptr;

constexpr int kMaxTypes = 8; // 7 types and the terminating 0

enum Coercion { kCoerceOk = 0, kCoerceBad = -1, kCoerceExtra = -2, kCoerceMissing = -3 };

// Converts the atoms against the declared types into out (at most 7 atoms).
int coerce(t_object *x, const int8_t *types, int argc, const t_atom *argv, t_atom *out, int *count) {
    int i = 0;
    for (; i < argc; ++i) {
        int t = i < kMaxTypes ? int(types[i]) : int(ATOMTYPE_NOTHING);
        const t_atom &a = argv[i];
        t_atom &o = out[i];
        switch (t) {
        case ATOMTYPE_NOTHING: *count = i; return kCoerceExtra;
        case ATOMTYPE_LONG:
        case ATOMTYPE_DEFLONG:
            o.a_type = ATOMTYPE_LONG;
            if (a.a_type == ATOMTYPE_LONG) o.a_w.w_long = a.a_w.w_long;
            else if (a.a_type == ATOMTYPE_FLOAT) {
                // Truncation toward zero; out of range (and NaN) saturates
                // instead of being undefined.
                double d = a.a_w.w_float;
                if (std::isnan(d)) o.a_w.w_long = 0;
                else if (d >= 9223372036854775807.0) o.a_w.w_long = INT64_MAX;
                else if (d <= -9223372036854775808.0) o.a_w.w_long = INT64_MIN;
                else o.a_w.w_long = t_atom_long(d);
            } else if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '#')
                o.a_w.w_long = 0;
            else return kCoerceBad;
            break;
        case ATOMTYPE_FLOAT:
        case ATOMTYPE_DEFFLOAT:
            o.a_type = ATOMTYPE_FLOAT;
            if (a.a_type == ATOMTYPE_FLOAT) o.a_w.w_float = a.a_w.w_float;
            else if (a.a_type == ATOMTYPE_LONG) o.a_w.w_float = double(a.a_w.w_long);
            else if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '#')
                o.a_w.w_float = 0.0;
            else return kCoerceBad;
            break;
        case ATOMTYPE_SYM:
        case ATOMTYPE_DEFSYM:
            if (a.a_type != ATOMTYPE_SYM) return kCoerceBad;
            o = a;
            break;
        case ATOMTYPE_OBJ:
            if (a.a_type == ATOMTYPE_OBJ) {
                o = a;
            } else if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym) {
                t_symbol *s = a.a_w.w_sym;
                void *thing = s->s_thing;
                if (!thing) {
                    objectError(x, "%s: no such object", s->s_name);
                    return kCoerceBad;
                }
                if (!isLiveObject(thing)) {
                    objectBug(x, "%s: garbage object", s->s_name);
                    return kCoerceBad;
                }
                o.a_type = ATOMTYPE_OBJ;
                o.a_w.w_obj = static_cast<t_object *>(thing);
            } else {
                return kCoerceBad;
            }
            break;
        default:
            objectBug(x, "unknown message argument type");
            return kCoerceBad;
        }
    }
    for (int j = i; j < kMaxTypes; ++j) {
        t_atom &o = out[j];
        switch (types[j]) {
        case ATOMTYPE_NOTHING: *count = j; return kCoerceOk;
        case ATOMTYPE_DEFLONG: o.a_type = ATOMTYPE_LONG; o.a_w.w_long = 0; break;
        case ATOMTYPE_DEFFLOAT: o.a_type = ATOMTYPE_FLOAT; o.a_w.w_float = 0.0; break;
        case ATOMTYPE_DEFSYM: o.a_type = ATOMTYPE_SYM; o.a_w.w_sym = ps_emptysymbol; break;
        default: return kCoerceMissing;
        }
    }
    *count = kMaxTypes - 1;
    return kCoerceOk;
}

t_messlist *anythingEntry(t_class *c) { return class_messlist_lookup(c, ps_anything); }

// The class name of the object that "obj:namespace:name" names, or null.
t_symbol *objReferenceClassName(t_symbol *s, t_symbol **registeredName) {
    t_symbol *ns, *name;
    if (!tessel::kernel::parseObjReference(s, &ns, &name)) return nullptr;
    void *target = object_findregistered(ns, name);
    if (!target || !isLiveObject(target)) return nullptr;
    if (registeredName) *registeredName = name;
    t_symbol *cn = object_classname(target);
    return cn == ps_emptysymbol ? nullptr : cn;
}

// The count goes out as a full 64-bit word: a method may declare it as a
// 16-, 32- or 64-bit integer, and each then reads the right value.
using GimmeFn = void *(*)(void *, t_symbol *, t_atom_long, t_atom *);
using GimmeMakerFn = void *(*)(t_symbol *, t_atom_long, t_atom *);
using AnsweringFn = t_max_err (*)(void *, t_symbol *, t_atom_long, t_atom *, t_atom *);

inline void *callNoArgs(method f, t_object *x, bool viaMaker) {
    if (viaMaker) return reinterpret_cast<void *(*)(void *)>(f)(nullptr);
    return reinterpret_cast<void *(*)(void *)>(f)(x);
}

} // namespace

namespace tessel::kernel {

void objectMakerInit() {
    if (objectMaker()) return;
    makerClass = class_new("objectmaker", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
    if (!makerClass) return;
    detail::theObjectMaker = static_cast<t_object *>(object_alloc(makerClass));
    gensym("#N")->s_thing = detail::theObjectMaker;
}

t_class *objectMakerClass() { return makerClass; }

void objectMakerMessagesChanged() {
    if (t_object *maker = objectMaker(); maker && makerClass) maker->o_messlist = makerClass->messages + 1;
}

void *newestObject() { return newest; }
void setNewestObject(void *x) { newest = x; }

bool parseObjReference(t_symbol *s, t_symbol **ns, t_symbol **name) {
    if (!s || std::strncmp(s->s_name, "obj:", 4) != 0) return false;
    const char *rest = s->s_name + 4;
    const char *colon = std::strchr(rest, ':');
    if (!colon || colon == rest || colon[1] == 0) return false;
    char nsText[256];
    size_t n = size_t(colon - rest);
    if (n >= sizeof nsText) return false;
    std::memcpy(nsText, rest, n);
    nsText[n] = 0;
    *ns = gensym(nsText);
    *name = gensym(colon + 1);
    return true;
}

} // namespace tessel::kernel

namespace {

// Resolution for an object already known to be live.
// With `quiet`, a selector nothing answers gives null without a word.
t_messlist *resolveLive(t_object *x, t_symbol *s, int32_t report, bool quiet = false) {
    if (!s) return nullptr;
    const char *sel = s->s_name;
    t_class *c = classOf(x);
    t_messlist *m = (c->flags & CLASS_FLAG_OBJECT_METHODS) ? tessel::object::objectOwnMethodEntry(x, s)
                                                           : class_messlist_lookup(c, s);
    if (m) {
        if (m->m_type[0] == ATOMTYPE_CANT) {
            t_messlist *w = object_typedwrapper_get(x, s);
            if (w) return w;
        }
        return m;
    }
    bool refusedAttribute = false;
    if (!(c->flags & CLASS_FLAG_NOATTRIBUTES)) {
        t_object *attr = nullptr;
        int64_t getter = 0;
        if (object_attr_method(x, s, &attr, &getter)) {
            t_symbol *ask = gensym(getter ? "usercanget" : "usercanset");
            if (object_method_imp(attr, ask, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr))
                return getter ? tessel::object::attributeGetterEntry() : tessel::object::attributeSetterEntry();
            refusedAttribute = true;
        }
    }
    if (report && !refusedAttribute) {
        objectError(x, "doesn't understand \"%s\"", sel);
        return nullptr;
    }
    t_messlist *anything = anythingEntry(c);
    if (t_symbol *cn = objReferenceClassName(s, nullptr)) {
        t_messlist *r = resolveLive(x, cn, 0);
        if (r && r != anything) return r;
    }
    if (anything) return anything;
    if (!quiet) objectError(x, "doesn't understand \"%s\"", sel);
    return nullptr;
}

// The call for an object already known to be live.
void *callLive(t_object *x, t_messlist *m, t_symbol *s, int16_t argc, t_atom *argv) {
    if (!m || !m->m_fun) return nullptr;
    if (argc < 0 || !argv) argc = 0;
    bool viaMaker = x == tessel::kernel::objectMaker();
    t_atom nameAtom;
    if (argc == 0 && s && m != anythingEntry(classOf(x))) {
        t_symbol *registered = nullptr;
        if (objReferenceClassName(s, &registered)) {
            s = m->m_sym;
            nameAtom.a_type = ATOMTYPE_SYM;
            nameAtom.a_w.w_sym = registered;
            argc = 1;
            argv = &nameAtom;
        }
    }
    const char *sel = s ? s->s_name : "";
    method f = m->m_fun;
    if (m->m_type[0] == ATOMTYPE_GIMME) {
        if (viaMaker) {
            void *r = reinterpret_cast<GimmeMakerFn>(f)(s, t_atom_long(argc), argv);
            newest = r;
            return r;
        }
        return reinterpret_cast<GimmeFn>(f)(x, s, t_atom_long(argc), argv);
    }
    if (m->m_type[0] == ATOMTYPE_GIMMEBACK && !viaMaker &&
        object_getcommand(x, m->m_sym, nullptr) == KERNEL_ERR_NONE) {
        // A command's message runs when its name is sent, with the atoms as
        // they are; a plain send keeps no answer, so it answers into a slot
        // of its own that is dropped. Any other method that answers needs
        // its caller's slot (an answer built into a dropped slot would be
        // lost), so it is refused below like every type that cannot be
        // coerced.
        t_atom answer;
        answer.a_type = ATOMTYPE_NOTHING;
        answer.a_w.w_long = 0;
        t_max_err r = reinterpret_cast<AnsweringFn>(f)(x, s, t_atom_long(argc), argv, &answer);
        return reinterpret_cast<void *>(intptr_t(r));
    }
    t_atom converted[kMaxTypes];
    int count = 0;
    switch (coerce(x, m->m_type, argc, argv, converted, &count)) {
    case kCoerceBad: objectError(x, "bad arguments for message \"%s\"", sel); return nullptr;
    case kCoerceMissing: objectError(x, "missing arguments for message \"%s\"", sel); return nullptr;
    case kCoerceExtra: {
        t_symbol *cn = object_classname(x);
        objectWarn(x, "%s: extra arguments for message \"%s\"", cn ? cn->s_name : "", sel);
        break;
    }
    default: break;
    }
    void *r = count == 0 ? callNoArgs(f, x, viaMaker) : tessel::kernel::callTyped(f, x, viaMaker, s, count, converted);
    if (viaMaker) newest = r;
    return r;
}

} // namespace

t_messlist *typedmess_resolve(t_object *x, t_symbol *s, int32_t report) {
    if (!isLiveObject(x)) {
        postBug("typedmess: %s: corrupt object", s ? s->s_name : "");
        return nullptr;
    }
    return resolveLive(x, s, report);
}

t_messlist *tessel::kernel::typedmessResolveQuietly(t_object *x, t_symbol *s) {
    return isLiveObject(x) ? resolveLive(x, s, 0, true) : nullptr;
}

void *typedmess_call(t_object *x, t_messlist *m, t_symbol *s, int16_t argc, t_atom *argv) {
    if (!isLiveObject(x)) return nullptr;
    return callLive(x, m, s, argc, argv);
}

void *typedmess(t_object *x, t_symbol *s, int16_t argc, t_atom *argv) {
    if (!isLiveObject(x)) {
        postBug("typedmess: %s: corrupt object", s ? s->s_name : "");
        return nullptr;
    }
    t_messlist *m = resolveLive(x, s, 0);
    return m ? callLive(x, m, s, argc, argv) : nullptr;
}

method getfn_lookup(t_object *x, t_symbol *s) {
    if (!x || !x->o_messlist) return nullptr;
    t_class *c = classOf(x);
    t_messlist *m = (c && (c->flags & CLASS_FLAG_OBJECT_METHODS)) ? tessel::object::objectOwnMethodEntry(x, s)
                                                                  : class_messlist_lookup(c, s);
    return m ? m->m_fun : nullptr;
}

method getfn(t_object *x, t_symbol *s) {
    const char *sel = s ? s->s_name : "";
    if (!isLiveObject(x)) {
        postBug("getfn (%s): corrupt object", sel);
        return reinterpret_cast<method>(nullfn);
    }
    method f = getfn_lookup(x, s);
    if (f) return f;
    objectError(x, "doesn't understand \"%s\"", sel);
    return reinterpret_cast<method>(nullfn);
}

method zgetfn(t_object *x, t_symbol *s) {
    if (!isLiveObject(x)) {
        postBug("zgetfn (%s): corrupt object", s ? s->s_name : "");
        return reinterpret_cast<method>(nullfn);
    }
    return getfn_lookup(x, s);
}

method egetfn(t_object *x, t_symbol *s) {
    if (!isLiveObject(x)) {
        postBug("egetfn (%s): corrupt object", s ? s->s_name : "");
        return reinterpret_cast<method>(nullfn);
    }
    method f = getfn_lookup(x, s);
    return f ? f : reinterpret_cast<method>(nullfn);
}

void *nullfn(void) { return nullptr; }

void float_as_int(t_object *x, double f) {
    // Through a 32-bit integer, as the hardware conversion does: out of range
    // and NaN give the lowest 32-bit value.
    int32_t i = (std::isnan(f) || f >= 2147483648.0 || f <= -2147483649.0) ? INT32_MIN : int32_t(f);
    method m = egetfn(x, ps_int);
    reinterpret_cast<void *(*)(t_object *, t_atom_long)>(m)(x, t_atom_long(i));
}
