// Method objects: one message entry as an object of the class
// "method_object", so that a message can carry attributes of its own and be
// found by hash. The class's "methods" extra holds one per selector, frozen
// into its method table at registration; objects of classes with per-object
// methods hold their own in their obex.
//
// Every class_addmethod makes one (kept in the class extra "methods",
// object/class_extras.cpp, object/sticky.cpp), so a message carries
// attributes such as "derived", "overridden" or the sticky category
// "sticky_method". Registration adds method objects for entries not declared
// through class_addmethod ("classname"), so a class with more than 20 entries
// answers every lookup by hash. Classes declared before this class exists
// (the collections) keep their list only.
#include "object/method_object.h"

#include <cstdarg>
#include <cstring>

#include "object/class_record.h"
#include "object/liveness.h"
#include "object/obex.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/method_object.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

using namespace tessel::object;

namespace {

// Made at start-up before other threads run; until then classes get no
// method objects (the collection classes are declared before it exists).
t_class *methodObjectClass = nullptr;

MethodObject *asMethodObject(void *x) {
    auto *o = static_cast<t_object *>(x);
    return isLiveObject(o) && classOf(o) == methodObjectClass ? reinterpret_cast<MethodObject *>(o) : nullptr;
}

// The constructor is declared a direct call: method objects are made
// through method_object_new, never from atoms.
void *methodObjectConstruct() { return nullptr; }

t_symbol *methodObjectGetname(MethodObject *x) { return x ? x->entry.m_sym : nullptr; }
void *methodObjectSetname(MethodObject *x, t_symbol *s) {
    if (x) x->entry.m_sym = s;
    return nullptr;
}
t_messlist *msgGetmesslist(MethodObject *x) { return x ? &x->entry : nullptr; }
void *msgSetmesslist(MethodObject *x, t_messlist *m) {
    if (x && m) x->entry = *m;
    return nullptr;
}

} // namespace

namespace tessel::object {

void methodObjectClassInit() {
    if (methodObjectClass) return;
    t_class *c = class_new("method_object", reinterpret_cast<method>(methodObjectConstruct),
                           reinterpret_cast<method>(method_object_free), int32_t(sizeof(MethodObject)), nullptr,
                           ATOMTYPE_CANT, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(object_clone_generic), "object_clone", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(methodObjectGetname), "getname", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(methodObjectSetname), "setname", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(msgGetmesslist), "getmesslist", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(msgSetmesslist), "setmesslist", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    methodObjectClass = c;
}

t_object *methodObjectFromEntry(const t_messlist &entry) {
    if (!methodObjectClass) return nullptr;
    auto *mo = static_cast<MethodObject *>(object_alloc(methodObjectClass));
    if (!mo) return nullptr;
    mo->entry = entry;
    return &mo->header;
}

t_hashtab *methodObjectAttributes(t_object *mo) {
    void *t = nullptr;
    object_obex_lookup(mo, gensym("attributes"), &t);
    return t && isLiveObject(t) ? static_cast<t_hashtab *>(t) : nullptr;
}

} // namespace tessel::object

t_method_object *method_object_new(method m, const char *name, ...) {
    t_messlist entry{};
    if (m && name) {
        entry.m_sym = gensym(name);
        entry.m_fun = m;
        va_list ap;
        va_start(ap, name);
        collectTypes(ap, entry.m_type, 7);
        va_end(ap);
    }
    return reinterpret_cast<t_method_object *>(methodObjectFromEntry(entry));
}

t_method_object *method_object_new_messlist(t_messlist *m) {
    t_messlist entry{};
    if (m) entry = *m;
    return reinterpret_cast<t_method_object *>(methodObjectFromEntry(entry));
}

void method_object_free(t_method_object *) {}

t_messlist *method_object_getmesslist(t_method_object *x) {
    MethodObject *mo = asMethodObject(x);
    return mo ? &mo->entry : nullptr;
}

void method_object_setmesslist(t_method_object *x, t_messlist *m) {
    if (MethodObject *mo = asMethodObject(x); mo && m) mo->entry = *m;
}

method method_object_getmethod(t_method_object *x) {
    MethodObject *mo = asMethodObject(x);
    return mo ? mo->entry.m_fun : nullptr;
}

void method_object_setmethod(t_method_object *x, method m) {
    if (MethodObject *mo = asMethodObject(x)) mo->entry.m_fun = m;
}

t_symbol *method_object_getname(t_method_object *x) {
    MethodObject *mo = asMethodObject(x);
    return mo ? mo->entry.m_sym : nullptr;
}

void method_object_setname(t_method_object *x, t_symbol *s) {
    if (MethodObject *mo = asMethodObject(x)) mo->entry.m_sym = s;
}

t_method_object *class_getmethod_object(t_class *c, t_symbol *s) {
    t_object *mo = nullptr;
    if (!c || !s || !c->method_table || hashtab_lookup(c->method_table, s, &mo) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_method_object *>(asMethodObject(mo));
}

t_method_object *object_getmethod_object(t_object *x, t_symbol *s) {
    if (!isLiveObject(x) || !s) return nullptr;
    void *own = nullptr;
    object_obex_lookup(x, gensym("methods"), &own);
    t_object *mo = nullptr;
    if (own && isLiveObject(own) && hashtab_lookup(static_cast<t_hashtab *>(own), s, &mo) == KERNEL_ERR_NONE &&
        asMethodObject(mo))
        return reinterpret_cast<t_method_object *>(mo);
    return class_getmethod_object(classOf(x), s);
}
