#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/class_record.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/method_object.h"
#include "tessel/object/object.h"

using tessel::test::ConsoleCapture;

namespace {

void *nothing(void *) { return nullptr; }

t_object *asObject(t_method_object *m) { return reinterpret_cast<t_object *>(m); }

} // namespace

TEST(MethodObject, HoldsOneEntryWithAtMostSevenTypes) {
    t_method_object *m = method_object_new(reinterpret_cast<method>(nothing), "go", ATOMTYPE_LONG, ATOMTYPE_FLOAT,
                                           ATOMTYPE_SYM, ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG,
                                           ATOMTYPE_LONG, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(object_classname(m), gensym("method_object"));
    t_messlist *e = method_object_getmesslist(m);
    EXPECT_EQ(e->m_sym, gensym("go"));
    EXPECT_EQ(e->m_type[1], ATOMTYPE_FLOAT);
    EXPECT_EQ(e->m_type[6], ATOMTYPE_LONG);
    EXPECT_EQ(e->m_type[7], 0);

    method_object_setname(m, gensym("went"));
    method_object_setmethod(m, nullptr);
    EXPECT_EQ(method_object_getname(m), gensym("went"));
    EXPECT_EQ(method_object_getmethod(m), nullptr);
    // Its messages are direct calls.
    EXPECT_EQ(object_method(m, gensym("getname")), gensym("went"));

    auto *clone = reinterpret_cast<t_method_object *>(object_clone(asObject(m)));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(method_object_getname(clone), gensym("went"));

    t_method_object *empty = method_object_new(nullptr, "ignored", ATOMTYPE_LONG, 0);
    EXPECT_EQ(method_object_getname(empty), nullptr);
    t_messlist entry{gensym("copied"), reinterpret_cast<method>(nothing), {ATOMTYPE_GIMME}};
    t_method_object *copied = method_object_new_messlist(&entry);
    EXPECT_EQ(method_object_getmesslist(copied)->m_type[0], ATOMTYPE_GIMME);
    t_method_object *unnamed = method_object_new_messlist(nullptr);
    EXPECT_EQ(method_object_getname(unnamed), nullptr);
    for (t_method_object *o : {m, clone, empty, copied, unnamed}) freeobject(asObject(o));
}

TEST(MethodObject, TheClassTableServesLargeClassesAfterRegistration) {
    t_class *c = class_new("method_object_test_large", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
    for (int i = 0; i < 18; ++i)
        class_addmethod(c, reinterpret_cast<method>(nothing), ("m" + std::to_string(i)).c_str(), 0);
    EXPECT_EQ(c->message_count, 21);
    EXPECT_EQ(class_getmethod_object(c, gensym("m3")), nullptr); // not before registration
    class_register(gensym("nobox"), c);
    ASSERT_NE(c->method_table, nullptr);
    t_method_object *mo = class_getmethod_object(c, gensym("m3"));
    ASSERT_NE(mo, nullptr);
    // Lookups go through the method table, which also holds "classname".
    EXPECT_EQ(class_messlist_lookup(c, gensym("m3")), method_object_getmesslist(mo));
    EXPECT_NE(class_messlist_lookup(c, gensym("classname")), nullptr);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    EXPECT_EQ(object_method(x, gensym("classname")), gensym("method_object_test_large"));
    EXPECT_EQ(object_getmethod_object(x, gensym("m17")), class_getmethod_object(c, gensym("m17")));
    freeobject(x);
}

namespace {

struct Layered {
    t_object ob;
    void *obex;
    int32_t frees;
};

std::vector<std::string> trail;

void *baseInt(Layered *x, t_atom_long n) {
    trail.push_back("base " + std::to_string(n));
    object_this_method(&x->ob, gensym("tag"));
    return nullptr;
}
void *middleInt(Layered *x, t_atom_long n) {
    trail.push_back("middle " + std::to_string(n));
    object_this_method(&x->ob, gensym("tag"));
    object_super_method(&x->ob, gensym("int"), n + 1);
    return nullptr;
}
void *topInt(Layered *x, t_atom_long n) {
    trail.push_back("top " + std::to_string(n));
    object_super_method(&x->ob, gensym("int"), n + 1);
    object_this_method(&x->ob, gensym("tag"));
    return nullptr;
}
void *baseTag(Layered *) {
    trail.push_back("tag of base");
    return nullptr;
}
void *topTag(Layered *) {
    trail.push_back("tag of top");
    return nullptr;
}
void *baseBang(Layered *) { return nullptr; }
int freeCalls = 0;
void baseFree(Layered *) { ++freeCalls; }

void *baseNew(t_symbol *, t_atom_long, t_atom *);
void *topNew(t_symbol *s, t_atom_long ac, t_atom *av);

struct Family {
    t_class *base, *middle, *top;
};

const Family &family() {
    static Family f = [] {
        Family r{};
        r.base = class_new("subclass_test_base", reinterpret_cast<method>(baseNew), reinterpret_cast<method>(baseFree),
                           int32_t(sizeof(Layered)), nullptr, ATOMTYPE_GIMME, 0);
        class_obexoffset_set(r.base, int32_t(offsetof(Layered, obex)));
        class_addmethod(r.base, reinterpret_cast<method>(baseInt), "int", ATOMTYPE_LONG, 0);
        class_addmethod(r.base, reinterpret_cast<method>(baseTag), "tag", 0);
        class_addmethod(r.base, reinterpret_cast<method>(baseBang), "bang", 0);
        class_register(gensym("nobox"), r.base);

        r.middle = class_new("subclass_test_middle", nullptr, nullptr, int32_t(sizeof(Layered)), nullptr, 0);
        class_subclass(r.base, r.middle);
        class_addmethod(r.middle, reinterpret_cast<method>(middleInt), "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), r.middle);

        r.top = class_new("subclass_test_top", reinterpret_cast<method>(topNew), nullptr, int32_t(sizeof(Layered)),
                          nullptr, ATOMTYPE_GIMME, 0);
        class_subclass(r.middle, r.top);
        class_addmethod(r.top, reinterpret_cast<method>(topInt), "int", ATOMTYPE_LONG, 0);
        class_addmethod(r.top, reinterpret_cast<method>(topTag), "tag", 0);
        class_register(gensym("nobox"), r.top);
        return r;
    }();
    return f;
}

void *baseNew(t_symbol *, t_atom_long, t_atom *) { return object_alloc(family().base); }
void *topNew(t_symbol *s, t_atom_long ac, t_atom *av) {
    return class_super_construct(family().top, s, reinterpret_cast<void *>(intptr_t(ac)), av);
}

t_symbol *attrSym(t_method_object *m, const char *name) {
    return object_attr_get(asObject(m), gensym(name)) ? object_attr_getsym(asObject(m), gensym(name)) : nullptr;
}
t_atom_long attrLong(t_method_object *m, const char *name) {
    return object_attr_get(asObject(m), gensym(name)) ? object_attr_getlong(asObject(m), gensym(name)) : -1;
}

} // namespace

TEST(Subclass, InheritsMessagesMarkedDerivedAndMarksOverrides) {
    const Family &f = family();
    // classname, int, tag, bang: the middle class re-added int in place.
    EXPECT_EQ(f.middle->message_count, f.base->message_count);
    EXPECT_EQ(f.middle->superclass, f.base);
    EXPECT_EQ(f.middle->obex_offset, f.base->obex_offset);
    EXPECT_EQ(f.middle->constructor->m_fun, f.base->constructor->m_fun);
    t_method_object *tag = class_getmethod_object(f.middle, gensym("tag"));
    t_method_object *bang = class_getmethod_object(f.middle, gensym("bang"));
    t_method_object *mint = class_getmethod_object(f.middle, gensym("int"));
    EXPECT_EQ(attrSym(tag, "derived"), gensym("subclass_test_base"));
    EXPECT_EQ(attrSym(bang, "derived"), gensym("subclass_test_base"));
    EXPECT_EQ(attrLong(mint, "overridden"), 1);
    EXPECT_EQ(attrSym(mint, "derived"), gensym("subclass_test_base")); // kept from the inherited entry
    EXPECT_EQ(attrLong(class_getmethod_object(f.base, gensym("int")), "overridden"), -1);
    EXPECT_EQ(class_method(f.middle, gensym("int")), reinterpret_cast<method>(middleInt));
}

TEST(Subclass, SuperAndThisMethodsFollowTheClassStack) {
    family(); // registered on first use, which may be this test
    auto *x = static_cast<Layered *>(object_new_typed(gensym("nobox"), gensym("subclass_test_top"), 0, nullptr));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_class(x), family().top);
    trail.clear();
    typedmess(&x->ob, gensym("int"), 1, [] {
        static t_atom a;
        atom_setlong(&a, 1);
        return &a;
    }());
    EXPECT_EQ(trail, (std::vector<std::string>{"top 1", "middle 2", "tag of base", "base 3", "tag of base",
                                               "tag of top"}));
    // After the calls the stack is back at the object's own class.
    trail.clear();
    object_this_method(&x->ob, gensym("tag"));
    EXPECT_EQ(trail, (std::vector<std::string>{"tag of top"}));

    ConsoleCapture console;
    EXPECT_EQ(object_this_method(&x->ob, gensym("nosuch")), nullptr);
    EXPECT_TRUE(console.contains("object_this_method: no method for nosuch"));
    auto *base = static_cast<Layered *>(object_alloc(family().base));
    EXPECT_EQ(object_super_method(&base->ob, gensym("int"), 1), nullptr);
    EXPECT_TRUE(console.contains("object_super_method: no super class or method for int"));

    freeCalls = 0;
    freeobject(&x->ob);
    freeobject(&base->ob);
    // Each class took the base's free function; it runs once per object.
    EXPECT_EQ(freeCalls, 2);
}

TEST(Subclass, SuperConstructNeedsASuperclass) {
    EXPECT_EQ(class_super_construct(family().base, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(class_super_construct(nullptr), nullptr);
}

namespace {
std::vector<std::string> heard;
void *targetPing(t_object *, t_atom_long n) {
    heard.push_back("ping " + std::to_string(n));
    return nullptr;
}
} // namespace

TEST(ObjectReference, ForwardsWhatItDoesNotAnswer) {
    static t_class *target = [] {
        t_class *k = class_new("reference_test_target", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(targetPing), "ping", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *t = static_cast<t_object *>(object_alloc(target));
    auto *ref = static_cast<t_object *>(object_new(gensym("nobox"), gensym("object_reference"), t));
    ASSERT_NE(ref, nullptr);
    heard.clear();
    object_method(ref, gensym("ping"), 4);
    EXPECT_EQ(heard, (std::vector<std::string>{"ping 4"}));
    EXPECT_EQ(object_method(ref, gensym("decorator")), t);
    freeobject(ref);
    freeobject(t);
}
