#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/object/object.h"

using tessel::test::ConsoleCapture;

namespace {

struct Owner {
    t_object ob;
    int32_t in; // the inlet number while a proxy delivers
    t_proxy *proxies[4];
};

std::vector<std::string> heard;

std::string where(Owner *x) { return std::to_string(proxy_getinlet(&x->ob)) + "/" + std::to_string(x->in); }

void *ownerInt(Owner *x, t_atom_long n) {
    heard.push_back("int " + std::to_string(n) + " at " + where(x));
    // A message into another proxy of the same owner, on the same thread.
    if (n == 99) typedmess(reinterpret_cast<t_object *>(proxy_getinletptr(x->proxies[1])), gensym("int"), 1, [] {
        static t_atom a;
        atom_setlong(&a, 7);
        return &a;
    }());
    if (n == 98) {
        int32_t seen = -1;
        std::thread other([&] { seen = proxy_getinlet(&x->ob); });
        other.join();
        heard.push_back("other thread " + std::to_string(seen));
    }
    return nullptr;
}
void *ownerBang(Owner *x) {
    heard.push_back("bang at " + where(x));
    return nullptr;
}
void *ownerAnything(Owner *x, t_symbol *s, t_atom_long ac, t_atom *) {
    heard.push_back(std::string(s->s_name) + " " + std::to_string(ac) + " at " + where(x));
    return nullptr;
}
void *ownerMapped(Owner *x, t_symbol *s, t_atom_long ac, t_atom *) {
    heard.push_back("mapped " + std::string(s->s_name) + " " + std::to_string(ac) + " at " + where(x));
    return nullptr;
}

t_class *ownerClass() {
    static t_class *c = [] {
        t_class *k = class_new("proxy_test_owner", nullptr, nullptr, int32_t(sizeof(Owner)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerInt), "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerBang), "bang", 0);
        class_addmethod(k, reinterpret_cast<method>(ownerAnything), "anything", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerMapped), "mapped", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_class *mutedClass() {
    static t_class *c = [] {
        t_class *k = class_new("proxy_test_muted", nullptr, nullptr, int32_t(sizeof(Owner)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// An owner with proxies for inlets 1 to 3, made right to left.
Owner *newOwner(t_class *c = ownerClass()) {
    auto *x = static_cast<Owner *>(object_alloc(c));
    x->in = -1;
    for (int i = 3; i >= 1; --i) x->proxies[i] = proxy_new(x, i, &x->in);
    return x;
}

t_object *inletOf(Owner *x, int n) { return static_cast<t_object *>(inlet_nth(x, n)); }

void sendInt(t_object *to, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    typedmess(to, gensym("int"), 1, &a);
}

void freeOwner(Owner *x) {
    for (int i = 1; i <= 3; ++i)
        if (x->proxies[i]) proxy_delete(x->proxies[i]);
    freeobject(&x->ob);
}

struct InletProxy : ::testing::Test {
    void SetUp() override { heard.clear(); }
};

} // namespace

TEST_F(InletProxy, EachDeliveryCarriesItsInletNumber) {
    Owner *x = newOwner();
    EXPECT_EQ(x->in, 0); // written when the proxies were made
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(reinterpret_cast<t_object *>(proxy_getinletptr(x->proxies[i])), inletOf(x, i)) << i;
    sendInt(inletOf(x, 2), 5);
    typedmess(inletOf(x, 3), gensym("bang"), 0, nullptr);
    typedmess(inletOf(x, 1), gensym("go"), 0, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"int 5 at 2/2", "bang at 3/3", "go 0 at 1/1"}));
    EXPECT_EQ(x->in, 0);
    EXPECT_EQ(proxy_getinlet(&x->ob), 0);
    freeOwner(x);
}

TEST_F(InletProxy, NestedDeliveriesSeeTheirOwnInletAndRestoreTheOuter) {
    Owner *x = newOwner();
    sendInt(inletOf(x, 3), 99);
    sendInt(inletOf(x, 2), 98);
    EXPECT_EQ(heard, (std::vector<std::string>{"int 99 at 3/3", "int 7 at 1/1", "int 98 at 2/2", "other thread 0"}));
    EXPECT_EQ(x->in, 0);
    freeOwner(x);
}

TEST_F(InletProxy, AnOwnerWithoutTheMethodIsReportedAndItsFieldKept) {
    Owner *x = newOwner(mutedClass());
    x->in = 41;
    ConsoleCapture console;
    sendInt(inletOf(x, 2), 1);
    EXPECT_TRUE(console.contains("proxy_test_muted doesn't understand \"int\""));
    typedmess(inletOf(x, 2), gensym("bang"), 0, nullptr);
    EXPECT_TRUE(console.contains("proxy_test_muted doesn't understand \"bang\""));
    EXPECT_EQ(x->in, 41);
    freeOwner(x);
}

TEST_F(InletProxy, InsertedAfterThePreviousProxysInlet) {
    Owner *x = newOwner();
    t_proxy *extra = proxy_insert(x, 7, nullptr, x->proxies[1]);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(inletOf(x, 2), reinterpret_cast<t_object *>(proxy_getinletptr(extra)));
    EXPECT_EQ(inletOf(x, 3), reinterpret_cast<t_object *>(proxy_getinletptr(x->proxies[2])));
    // Without a previous proxy the inlet goes first.
    t_proxy *first = proxy_insert(x, 8, nullptr, nullptr);
    EXPECT_EQ(inletOf(x, 1), reinterpret_cast<t_object *>(proxy_getinletptr(first)));
    t_proxy *last = proxy_append(x, 9, nullptr);
    EXPECT_EQ(inlet_count(x), 7);
    EXPECT_EQ(inletOf(x, 6), reinterpret_cast<t_object *>(proxy_getinletptr(last)));
    for (t_proxy *p : {extra, first, last}) proxy_delete(p);
    EXPECT_EQ(inlet_count(x), 4);
    freeOwner(x);
}

TEST_F(InletProxy, AMovedProxyLeavesItsOldInletToTheOwner) {
    Owner *x = newOwner();
    t_inlet *old = proxy_getinletptr(x->proxies[2]);
    t_inlet *other = inlet_append(x, x, nullptr, nullptr);
    proxy_setinletptr(x->proxies[2], other);
    sendInt(reinterpret_cast<t_object *>(old), 3);
    sendInt(reinterpret_cast<t_object *>(other), 4);
    EXPECT_EQ(heard, (std::vector<std::string>{"int 3 at 0/0", "int 4 at 2/2"}));

    // A proxy behind no inlet of the owner reports no inlet number.
    heard.clear();
    proxy_setinletptr(x->proxies[2], nullptr);
    sendInt(reinterpret_cast<t_object *>(x->proxies[2]), 5);
    EXPECT_EQ(heard, (std::vector<std::string>{"int 5 at 0/2"}));
    inlet_delete(old);
    freeOwner(x);
}

TEST_F(InletProxy, ATypedInletTakesTheProxysMethod) {
    Owner *x = static_cast<Owner *>(object_alloc(ownerClass()));
    t_inlet *typed = inlet_new_sym(x, x, gensym("int"), gensym("int"));
    t_proxy *p = proxy_new_forinlet(x, 5, &x->in, typed);
    ASSERT_NE(p, nullptr);
    sendInt(reinterpret_cast<t_object *>(typed), 6);
    EXPECT_EQ(heard, (std::vector<std::string>{"int 6 at 5/5"}));
    proxy_delete(p);
    freeobject(&x->ob);
}

TEST_F(InletProxy, AnythingMapAndTheOwnersDispatch) {
    Owner *x = newOwner();
    object_method(x->proxies[1], gensym("anythingmap"), gensym("mapped"));
    t_atom two[2];
    atom_setlong(two, 1);
    atom_setlong(two + 1, 2);
    typedmess(inletOf(x, 1), gensym("foo"), 2, two);
    // No "list" method: the list goes through the owner's dispatch.
    typedmess(inletOf(x, 2), gensym("list"), 2, two);
    EXPECT_EQ(heard, (std::vector<std::string>{"mapped foo 2 at 1/1", "list 2 at 2/2"}));
    freeOwner(x);
}
