/*
 * Exercises the registry that ties objects to a namespace and a name: registration counts,
 * attached clients, subscriptions, generated names and the pool they return to. Listeners made by
 * newListener write each message they hear to a shared log, which the fixture clears around every
 * test and heardAs reads back as "id:message". A typical path is to register a server, attach a
 * client, notify, and then unregister or free, checking the log and both lookups, by name and by
 * pointer. Freeing an object with more than one registration drops just one of them, so the order
 * and number of frees matter. The pool of released names is shared by the whole process, so tests
 * that depend on its size first bring it to a known level.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kernel/diagnostics.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/registry.h"
#include "support/console_capture.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "listener_support.h"

using tessel::object::isLiveObject;
using tessel::test::ConsoleCapture;
using tessel::test::heardAs;
using tessel::test::heardLog;
using tessel::test::Listener;
using tessel::test::newListener;

namespace {

// Keeps diagnostics on for one scope and turns them off even when an ASSERT returns early. The
// destructor sets false instead of the earlier value, so the end of an inner guard would also end
// an outer one.
struct Diagnostics {
    Diagnostics() { tessel::kernel::setDiagnostics(true); }
    ~Diagnostics() { tessel::kernel::setDiagnostics(false); }
};

// The log outlives a single test, so it is emptied before the test and again after it, when
// objects freed at the end may have added to it.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { heardLog().clear(); }
    void TearDown() override { heardLog().clear(); }
    // A name no other test uses.
    static t_symbol *fresh(const char *stem) {
        // One counter serves all stems, so asking twice for the same stem still gives two names,
        // such as registry_test_x_4 and registry_test_x_5.
        static int n = 0;
        return gensym((std::string("registry_test_") + stem + "_" + std::to_string(++n)).c_str());
    }
    static t_symbol *nobox() { return gensym("nobox"); }
};

// Gives access to the counts the tests check: retain_count for the object's holds and
// attached_count for the servers a client is attached to.
t_obex_record *recordOf(void *x) { return object_obex_getreginfo(x); }

} // namespace

TEST_F(Registry, ASecondObjectOfTheSameClassGetsTheFirstAndIsFreed) {
    t_symbol *name = fresh("shared");
    Listener *first = newListener(1);
    Listener *second = newListener(2);
    Listener *client = newListener(3);
    EXPECT_EQ(object_register(nobox(), name, first), first);
    ASSERT_EQ(object_attach(nobox(), name, client), first);
    // The name is taken by an object of the same class, so the caller gets first back with one
    // more registration, and second is freed. From here on second may be compared as an address
    // but not used.
    EXPECT_EQ(object_register(nobox(), name, second), first);
    EXPECT_FALSE(isLiveObject(second));
    t_reg_object *rec = reg_object_findregistered(nobox(), name);
    ASSERT_NE(rec, nullptr);
    // Two registrations give 2; the attached client does not count. The object's retain count
    // moves along with it.
    EXPECT_EQ(rec->count, 2);
    EXPECT_EQ(recordOf(first)->retain_count, 2);

    // An error code here means that a registration remains: the count goes from 2 to 1, and the
    // name and the client stay in place.
    EXPECT_EQ(object_unregister(first), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_findregistered(nobox(), name), first);
    EXPECT_TRUE(heardAs("free").empty());
    // The last registration goes, from 1 to 0. The name is free, and the client is told "free" and
    // detached although the server object itself lives on until freeobject below.
    EXPECT_EQ(object_unregister(first), KERNEL_ERR_NONE);
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
    EXPECT_EQ(heardAs("free"), std::vector<std::string>{"3:free"});
    EXPECT_EQ(recordOf(client)->attached_count, 0);
    freeobject(&first->ob);
    freeobject(&client->ob);
}

TEST_F(Registry, AnObjectOfAnotherClassIsRefusedAndLeftToItsCaller) {
    t_symbol *name = fresh("clash");
    // The second argument of newListener picks the class, so 0 and 1 give two objects that may not
    // share a name.
    Listener *first = newListener(1, 0);
    Listener *other = newListener(2, 1);
    EXPECT_EQ(object_register(nobox(), name, first), first);
    EXPECT_EQ(object_register(nobox(), name, other), nullptr);
    // The caller still owns the object it gave.
    ASSERT_TRUE(isLiveObject(other));
    EXPECT_EQ(object_findregistered(nobox(), name), first);
    // The refused attempt added nothing to the count, so a single freeobject below is enough to
    // end the registration.
    EXPECT_EQ(reg_object_findregistered(nobox(), name)->count, 1);
    freeobject(&other->ob);
    freeobject(&first->ob);
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
}

TEST_F(Registry, FreeingARegisteredObjectEndsItsRegistration) {
    t_symbol *name = fresh("freed");
    Listener *server = newListener(1);
    Listener *client = newListener(2);
    object_register(nobox(), name, server);
    object_attach(nobox(), name, client);
    freeobject(&server->ob);
    // The client hears "willfree" first and "free" second, without the server having been
    // unregistered beforehand.
    EXPECT_EQ(heardAs(), (std::vector<std::string>{"2:willfree", "2:free"}));
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
    t_symbol *ns = nullptr, *n = nullptr;
    // The server is gone by now; its address serves as a search key that matches nothing any more.
    EXPECT_EQ(object_findregisteredbyptr(&ns, &n, server), KERNEL_ERR_GENERIC);
    EXPECT_EQ(recordOf(client)->attached_count, 0);
    freeobject(&client->ob);
}

TEST_F(Registry, AFreeRequestOnAnObjectHeldTwiceDropsOneRegistration) {
    t_symbol *name = fresh("twice");
    Listener *server = newListener(1);
    object_register(nobox(), name, server);
    // Registering the same object again under its own name is accepted and counted, unlike a
    // second object, which would be freed.
    EXPECT_EQ(object_register(nobox(), name, server), server);
    EXPECT_EQ(reg_object_findregistered(nobox(), name)->count, 2);
    {
        Diagnostics on;
        ConsoleCapture console;
        // With a count of 2, freeobject acts as one unregistration: the count falls to 1 and the
        // object stays usable.
        freeobject(&server->ob);
        EXPECT_TRUE(console.mentions("decrementing: " + std::string(name->s_name)));
        EXPECT_TRUE(console.mentions("ref count now 1"));
    }
    ASSERT_TRUE(isLiveObject(server));
    EXPECT_EQ(reg_object_findregistered(nobox(), name)->count, 1);
    // Now the count is 1, so the same call really destroys the object and removes the name.
    freeobject(&server->ob);
    EXPECT_FALSE(isLiveObject(server));
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
}

TEST_F(Registry, NamesAndNamespacesOfTheSpecialKinds) {
    Listener *x = newListener();
    // The empty name unregisters and hands the object back.
    t_symbol *name = fresh("empty");
    object_register(nobox(), name, x);
    // The result is x itself and not null, although x has no registration after the call.
    EXPECT_EQ(object_register(nobox(), gensym(""), x), x);
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
    // A null name draws a unique name, a null namespace is "nobox".
    EXPECT_EQ(object_register(nullptr, nullptr, x), x);
    t_symbol *ns = nullptr, *unique = nullptr;
    ASSERT_EQ(object_findregisteredbyptr(&ns, &unique, x), KERNEL_ERR_NONE);
    EXPECT_EQ(ns, nobox());
    EXPECT_EQ(unique->s_name[0], 'u');
    // One letter, three digits and at least six digits of count make ten characters.
    EXPECT_GE(std::strlen(unique->s_name), 10u);
    EXPECT_TRUE(tessel::object::isUniqueName(unique));
    EXPECT_EQ(object_findregistered(nobox(), unique), x);
    // Ends the registration under the drawn name, so the next call starts from an unregistered
    // object.
    object_unregister(x);
    {
        ConsoleCapture console;
        // A name in the "obj:namespace:name" form is reserved for lookups. The object is handed
        // back as if all went well, but it is not registered and a message is posted.
        EXPECT_EQ(object_register(nobox(), gensym("obj:nobox:thing"), x), x);
        EXPECT_TRUE(console.contains(
            "object_register: trying to register object using single symbol registered object syntax obj:nobox:thing"));
        EXPECT_EQ(object_findregistered(nobox(), gensym("obj:nobox:thing")), nullptr);
    }
    freeobject(&x->ob);
    EXPECT_EQ(object_register(nobox(), fresh("null"), nullptr), nullptr);
    // The address of the log is not an object, and the call has to notice that and return null.
    EXPECT_EQ(object_register(nobox(), fresh("bogus"), &heardLog()), nullptr);
}

TEST_F(Registry, UniqueNamesCountUpAndAreAtomicAcrossThreads) {
    // Names released by earlier tests wait in the pool, and above ten
    // thousand of them the next names come from it: take those first.
    while (tessel::object::uniqueNamePoolSize() > 10000) symbol_unique();
    t_symbol *a = symbol_unique();
    t_symbol *b = symbol_unique();
    // Skips "u" and the three digits after it, so that just the count is parsed: from u123000457
    // it reads 457.
    long long na = std::atoll(a->s_name + 4), nb = std::atoll(b->s_name + 4);
    EXPECT_EQ(nb, na + 1);
    // "u", three digits, then the count in at least six digits.
    EXPECT_TRUE(tessel::object::isUniqueName(a)) << a->s_name;
    const std::string count = std::to_string(nb);
    // Builds the expected padding: a count of 457 has three digits and gets three zeros, giving
    // 000457, while 1234567 is longer than six digits and gets none.
    EXPECT_EQ(std::string(b->s_name + 4), std::string(count.size() < 6 ? 6 - count.size() : 0, '0') + count);

    constexpr int kThreads = 8, kEach = 2000;
    // Every thread appends to its own inner vector, and the outer one has its full size before the
    // threads start, so no lock is needed here.
    std::vector<std::vector<t_symbol *>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) drawn[t].push_back(symbol_unique());
        });
    for (auto &t : threads) t.join();
    // The text after the first four characters is compared, which asks for distinct counts and not
    // merely distinct names. 8 threads drawing 2000 names each must leave 16000 entries in the
    // set.
    std::set<std::string> counts;
    for (auto &v : drawn)
        for (t_symbol *s : v) counts.insert(s->s_name + 4);
    EXPECT_EQ(counts.size(), size_t(kThreads * kEach));
}

TEST_F(Registry, ReleasedUniqueNamesAreReusedOnlyAboveTenThousand) {
    using tessel::object::uniqueNamePoolOldest;
    using tessel::object::uniqueNamePoolSize;
    Listener *x = newListener();
    // One turn draws a generated name and releases it. While the pool holds at most 10000 names
    // the drawn name is a new one, so each turn makes the pool one larger.
    auto release = [&] {
        object_register(nobox(), nullptr, x);
        object_unregister(x);
    };
    while (uniqueNamePoolSize() < 10000) release();
    ASSERT_EQ(uniqueNamePoolSize(), 10000u);
    t_symbol *oldest = uniqueNamePoolOldest();
    // At exactly 10000 the pool is left alone: a new name is made and the size does not change.
    EXPECT_NE(symbol_unique(), oldest);
    EXPECT_EQ(uniqueNamePoolSize(), 10000u);
    // The registration still draws a new name at 10000, and releasing it brings the pool to 10001,
    // the first size at which names are reused.
    release();
    ASSERT_EQ(uniqueNamePoolSize(), 10001u);
    {
        Diagnostics on;
        ConsoleCapture console;
        // At 10001 the name that has waited longest comes out, which takes the pool back to 10000.
        EXPECT_EQ(symbol_unique(), oldest);
        EXPECT_TRUE(console.contains("symbol_unique: reusing " + std::string(oldest->s_name)));
    }
    EXPECT_EQ(uniqueNamePoolSize(), 10000u);
    {
        Diagnostics on;
        ConsoleCapture console;
        object_register(nobox(), nullptr, x);
        t_symbol *ns = nullptr, *name = nullptr;
        // The name has to be read while x is registered, because the lookup by pointer fails after
        // the unregistration.
        object_findregisteredbyptr(&ns, &name, x);
        object_unregister(x);
        EXPECT_TRUE(console.contains("object_unregister: slating unique sym " + std::string(name->s_name) +
                                     " for reuse"));
    }
    freeobject(&x->ob);
}

TEST_F(Registry, SingleNamesFindTheirPairOnlyInTheirNamespace) {
    t_symbol *name = fresh("single");
    Listener *x = newListener();
    object_register(nobox(), name, x);
    // The single name exists for a registered pair; for an unregistered one the same call returns
    // null, as checked at the end.
    t_symbol *single = reg_object_objname(nobox(), name);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(std::string(single->s_name), "obj:nobox:" + std::string(name->s_name));
    EXPECT_EQ(object_findregistered(nobox(), single), x);
    {
        ConsoleCapture console;
        // The single name carries its own namespace. Asking in another one finds nothing, and the
        // message names both.
        EXPECT_EQ(object_findregistered(gensym("box"), single), nullptr);
        EXPECT_TRUE(console.contains("object_findregistered: looking for single sym registered object " +
                                     std::string(single->s_name) + " in namespace:box, but found in nobox"));
    }
    t_symbol *ns = nullptr, *inner = nullptr;
    EXPECT_EQ(reg_object_parse_objname(single, &ns, &inner), KERNEL_ERR_NONE);
    EXPECT_EQ(ns, nobox());
    EXPECT_EQ(inner, name);
    // ns and inner still hold the results of the successful call, so the null checks below show
    // that a failed parse clears both.
    EXPECT_EQ(reg_object_parse_objname(gensym("obj:nobox:nobody_here"), &ns, &inner), KERNEL_ERR_GENERIC);
    EXPECT_EQ(ns, nullptr);
    EXPECT_EQ(inner, nullptr);
    EXPECT_EQ(reg_object_objname(nobox(), fresh("unregistered")), nullptr);
    freeobject(&x->ob);
}

TEST_F(Registry, LookupsOfNullAndEmptyNamesFindNothing) {
    EXPECT_EQ(object_findregistered(nobox(), nullptr), nullptr);
    EXPECT_EQ(object_findregistered(nobox(), gensym("")), nullptr);
    // A null namespace finds nothing here, although object_register takes it to mean "nobox".
    EXPECT_EQ(object_findregistered(nullptr, fresh("x")), nullptr);
    EXPECT_EQ(reg_object_findregistered(nobox(), nullptr), nullptr);
    EXPECT_EQ(reg_object_namespace_findorcreate(nullptr), nullptr);
    EXPECT_EQ(reg_object_namespace_findorcreate(gensym("")), nullptr);
    t_symbol *ns = fresh("namespace");
    // This function looks without creating, so it can show that the table is missing before
    // object_findregistered is called and present after it.
    EXPECT_EQ(reg_object_namespace_lookup(ns), nullptr);
    // A mere lookup makes the namespace's table.
    EXPECT_EQ(object_findregistered(ns, fresh("x")), nullptr);
    EXPECT_NE(reg_object_namespace_lookup(ns), nullptr);
    EXPECT_EQ(object_findregisteredbyptr(nullptr, nullptr, nullptr), KERNEL_ERR_GENERIC);
    int32_t count = 5;
    t_symbol **names = nullptr;
    EXPECT_EQ(object_register_getnames(gensym(""), &count, &names), KERNEL_ERR_GENERIC);
}

TEST_F(Registry, NamesOfANamespaceAreListed) {
    t_symbol *ns = fresh("listed");
    Listener *a = newListener(), *b = newListener();
    object_register(ns, gensym("alpha"), a);
    object_register(ns, gensym("beta"), b);
    int32_t count = 0;
    t_symbol **names = nullptr;
    ASSERT_EQ(object_register_getnames(ns, &count, &names), KERNEL_ERR_NONE);
    ASSERT_EQ(count, 2);
    // The order in which names are listed is not relied on, so they are sorted before being
    // compared by position.
    symbolarray_sort(count, names);
    EXPECT_EQ(names[0], gensym("alpha"));
    EXPECT_EQ(names[1], gensym("beta"));
    // The array belongs to the caller and is freed here; the symbols in it are not.
    sysmem_freeptr(names);
    freeobject(&a->ob);
    freeobject(&b->ob);
}

TEST_F(Registry, ReregisteringInAnotherNamespaceIsRefused) {
    t_symbol *name = fresh("moving");
    Listener *x = newListener();
    object_register(nobox(), name, x);
    ConsoleCapture console;
    // The name is the same and just the namespace differs. The null result does not cost the
    // caller its object: x lives on and keeps its registration in "nobox".
    EXPECT_EQ(object_register(gensym("box"), name, x), nullptr);
    EXPECT_TRUE(console.contains("object_register: object already registered in nobox, cannot reregister in box"));
    EXPECT_TRUE(isLiveObject(x));
    EXPECT_EQ(object_findregistered(nobox(), name), x);
    freeobject(&x->ob);
}

TEST_F(Registry, ReregisteringUnderAnotherNameMovesTheRegistration) {
    t_symbol *before = fresh("before"), *after = fresh("after");
    Listener *x = newListener();
    object_register(nobox(), before, x);
    // x is registered once, so giving up the old name leaves it free to take the new one. An
    // object held twice gets a copy registered instead, as a later test shows.
    EXPECT_EQ(object_register(nobox(), after, x), x);
    EXPECT_EQ(object_findregistered(nobox(), before), nullptr);
    EXPECT_EQ(object_findregistered(nobox(), after), x);
    freeobject(&x->ob);
}

namespace {
// The value tells a copy apart from its original.
struct Copyable {
    t_object ob;
    int value;
};
// Declared ahead because the copy method allocates from the class while the class is built with
// the copy method.
t_class *copyableClass();
// Adds 100 so that a value of 1 becomes 101, which proves that the copy came through this method
// and not from a plain copy of the memory.
void *copyableNewcopy(Copyable *x) {
    auto *c = static_cast<Copyable *>(object_alloc(copyableClass()));
    c->value = x->value + 100;
    return c;
}
t_class *copyableClass() {
    static t_class *c = [] {
        t_class *k = class_new("registry_test_copyable", nullptr, nullptr, int32_t(sizeof(Copyable)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(copyableNewcopy), "newcopy", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}
} // namespace

TEST_F(Registry, AnObjectStillHeldUnderItsOldNameRegistersACopy) {
    t_symbol *before = fresh("held"), *after = fresh("copy");
    auto *x = static_cast<Copyable *>(object_alloc(copyableClass()));
    x->value = 1;
    object_register(nobox(), before, x);
    object_register(nobox(), before, x); // held twice
    // One of the two registrations under the old name remains, so x cannot move. The registry asks
    // it for a "newcopy" and registers and returns that object.
    auto *copy = static_cast<Copyable *>(object_register(nobox(), after, x));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, x);
    EXPECT_EQ(copy->value, 101);
    EXPECT_EQ(object_findregistered(nobox(), before), x);
    EXPECT_EQ(object_findregistered(nobox(), after), copy);
    freeobject(&copy->ob);
    // x is still held twice under its old name: the first call drops one registration and the
    // second destroys it. The copy was registered once and needed one call.
    freeobject(&x->ob);
    freeobject(&x->ob);
    EXPECT_FALSE(isLiveObject(x));
}

TEST_F(Registry, RetainedObjectsSurviveOneMoreFreeRequest) {
    Listener *x = newListener();
    EXPECT_EQ(object_retain(&x->ob), KERNEL_ERR_NONE);
    // A new object starts at 1, so one retain makes 2.
    EXPECT_EQ(recordOf(x)->retain_count, 2);
    // Takes the count from 2 to 1 and leaves the object alive; the release below takes it to 0 and
    // destroys it.
    freeobject(&x->ob);
    ASSERT_TRUE(isLiveObject(x));
    EXPECT_EQ(object_release(&x->ob), KERNEL_ERR_NONE);
    EXPECT_FALSE(isLiveObject(x));
    // Null is an error for object_retain but is accepted by object_release.
    EXPECT_EQ(object_retain(nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_release(nullptr), KERNEL_ERR_NONE);
}

TEST_F(Registry, AttachingTwiceKeepsOneEntryAndDetachingTwiceOnlyPosts) {
    t_symbol *name = fresh("attach");
    Listener *server = newListener(1), *client = newListener(2);
    object_register(nobox(), name, server);
    Diagnostics on;
    {
        ConsoleCapture console;
        EXPECT_EQ(object_attach(nobox(), name, client), server);
        // The second attach returns the server just like the first and differs in the message it
        // posts.
        EXPECT_EQ(object_attach(nobox(), name, client), server);
        char text[128];
        // The expected text is formatted with %p as well, since the way a pointer is printed
        // depends on the platform.
        snprintf(text, sizeof text, "object_attach: object %p is already attached to object %p",
                 static_cast<void *>(client), static_cast<void *>(server));
        EXPECT_TRUE(console.contains(text));
    }
    object_notify(server, gensym("ping"), nullptr);
    // A duplicate entry would show up here as a second ping.
    EXPECT_EQ(heardAs("ping"), std::vector<std::string>{"2:ping"});
    EXPECT_EQ(recordOf(client)->attached_count, 1);
    {
        ConsoleCapture console;
        EXPECT_EQ(object_detach(nobox(), name, client), KERNEL_ERR_NONE);
        // Detaching again is no error; the message is the sign that there was nothing to detach.
        EXPECT_EQ(object_detach(nobox(), name, client), KERNEL_ERR_NONE);
        char text[128];
        snprintf(text, sizeof text, "object_detach: object %p wasn't attached to object %p",
                 static_cast<void *>(client), static_cast<void *>(server));
        EXPECT_TRUE(console.contains(text));
    }
    EXPECT_EQ(recordOf(client)->attached_count, 0);
    // The flag goes out with the last client.
    EXPECT_FALSE(object_obex_getregflags(server) & OBEX_FLAG_HAS_CLIENTS);
    // An unknown name and a null client both fail, with null from object_attach and an error code
    // from object_detach.
    EXPECT_EQ(object_attach(nobox(), fresh("nobody"), client), nullptr);
    EXPECT_EQ(object_detach(nobox(), fresh("nobody"), client), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_attach(nobox(), name, nullptr), nullptr);
    EXPECT_EQ(object_detach(nobox(), name, nullptr), KERNEL_ERR_GENERIC);
    freeobject(&client->ob);
    freeobject(&server->ob);
}

TEST_F(Registry, AttachingByPointerNeedsARegisteredServer) {
    Listener *server = newListener(1, 1), *client = newListener(2);
    {
        ConsoleCapture console;
        // Attaching goes through the server's registration, so a server without one is refused
        // even though its pointer is at hand.
        EXPECT_EQ(object_attach_byptr(client, server), KERNEL_ERR_GENERIC);
        EXPECT_TRUE(console.contains(
            "object_attach_byptr: test_listener_b is not registered. trying to attach test_listener"));
    }
    EXPECT_EQ(object_detach_byptr(client, server), KERNEL_ERR_GENERIC);
    // Registers the server under a generated name in the given namespace first and then attaches
    // the client.
    EXPECT_EQ(object_attach_byptr_register(client, server, gensym(fresh("ns")->s_name)), KERNEL_ERR_NONE);
    t_symbol *ns = nullptr, *name = nullptr;
    ASSERT_EQ(object_findregisteredbyptr(&ns, &name, server), KERNEL_ERR_NONE);
    EXPECT_TRUE(tessel::object::isUniqueName(name));
    object_notify(server, gensym("ping"), nullptr);
    EXPECT_EQ(heardAs("ping"), std::vector<std::string>{"2:ping"});
    // Notifications carry the name the server is registered under, here the generated one.
    EXPECT_EQ(heardLog().back().name, name);
    EXPECT_EQ(object_detach_byptr(client, server), KERNEL_ERR_NONE);
    object_notify(server, gensym("ping"), nullptr);
    // The second ping went out after the detach, so the log still holds just the first.
    EXPECT_EQ(heardAs("ping").size(), 1u);
    freeobject(&server->ob);
    freeobject(&client->ob);
}

// An object that registers and attaches itself is found both ways and
// hears its own notifications, before any subscription exists and after
// one does; a name it draws that another object holds leaves it
// unregistered, as a clash of classes does.
TEST_F(Registry, AnObjectAttachingItselfIsRegisteredAndHearsItselfWhateverTheSubscriptions) {
    // A failed ASSERT in here returns from the lambda and not from the test, which then goes on
    // with the next step.
    auto attachItself = [&](Listener *x) {
        ASSERT_EQ(object_attach_byptr_register(x, x, nobox()), KERNEL_ERR_NONE);
        t_symbol *ns = nullptr, *name = nullptr;
        ASSERT_EQ(object_findregisteredbyptr(&ns, &name, x), KERNEL_ERR_NONE);
        EXPECT_EQ(ns, nobox());
        EXPECT_TRUE(tessel::object::isUniqueName(name));
        EXPECT_EQ(object_findregistered(nobox(), name), x);
        EXPECT_TRUE(object_obex_getregflags(x) & OBEX_FLAG_ATTACHED_TO_SELF);
        // Emptied so that the ping is the first entry and can be read at index 0.
        heardLog().clear();
        object_notify(x, gensym("ping"), nullptr);
        ASSERT_EQ(heardAs("ping"), std::vector<std::string>{std::to_string(x->id) + ":ping"});
        EXPECT_EQ(heardLog()[0].name, name);
        // Again: it keeps its name and hears itself once.
        ASSERT_EQ(object_attach_byptr_register(x, x, nobox()), KERNEL_ERR_NONE);
        t_symbol *same = nullptr;
        object_findregisteredbyptr(&ns, &same, x);
        EXPECT_EQ(same, name);
        heardLog().clear();
        object_notify(x, gensym("ping"), nullptr);
        EXPECT_EQ(heardAs("ping").size(), 1u);
    };
    Listener *before = newListener(1, 1);
    attachItself(before);
    Listener *client = newListener(2);
    t_symbol *subscribed = fresh("subscribed");
    // The subscription is for an unrelated name. It is there to make subscriptionsMade() true, so
    // that the next object attaches itself while a subscription exists.
    object_subscribe(nobox(), subscribed, nullptr, client);
    ASSERT_TRUE(tessel::object::subscriptionsMade());
    Listener *after = newListener(3, 1);
    attachItself(after);
    {
        Diagnostics on;
        ConsoleCapture console;
        Listener *told = newListener(4, 1);
        attachItself(told);
        t_symbol *ns = nullptr, *name = nullptr;
        object_findregisteredbyptr(&ns, &name, told);
        char text[256];
        // The message prints the namespace as the address of its symbol, not as text.
        snprintf(text, sizeof text, "registering: %s in %p", name->s_name, static_cast<void *>(nobox()));
        EXPECT_TRUE(console.contains(text));
        freeobject(&told->ob);
    }
    // With more than ten thousand released names the next one is known:
    // held by an object of another class, it is refused to the next object
    // that draws it.
    Listener *filler = newListener(5);
    // Each turn adds one name while the pool holds 10000 or fewer, so the loop stops at 10001,
    // where the next draw comes from the pool.
    while (tessel::object::uniqueNamePoolSize() <= 10000) {
        object_register(nobox(), nullptr, filler);
        object_unregister(filler);
    }
    t_symbol *next = tessel::object::uniqueNamePoolOldest();
    Listener *holder = newListener(6);
    // Registering a waiting name explicitly does not take it out of the pool, so it is still the
    // next name to be drawn.
    ASSERT_EQ(object_register(nobox(), next, holder), holder);
    Listener *refused = newListener(7, 1);
    {
        ConsoleCapture console;
        // refused draws the name that holder has. The two are of different classes, so the
        // registration fails, and without one there is nothing to attach to.
        EXPECT_EQ(object_attach_byptr_register(refused, refused, nobox()), KERNEL_ERR_GENERIC);
        EXPECT_TRUE(console.mentions("is not registered"));
    }
    t_symbol *ns = nullptr, *name = nullptr;
    EXPECT_NE(object_findregisteredbyptr(&ns, &name, refused), KERNEL_ERR_NONE);
    EXPECT_EQ(object_findregistered(nobox(), next), holder);
    // The subscription is removed while its client is still alive.
    object_unsubscribe(nobox(), subscribed, nullptr, client);
    for (Listener *l : {before, client, after, filler, holder, refused}) freeobject(&l->ob);
}

TEST_F(Registry, AFreedClientLeavesEveryServerItWasAttachedTo) {
    t_symbol *a = fresh("server_a"), *b = fresh("server_b"), *c = fresh("server_c");
    Listener *sa = newListener(1), *sb = newListener(2), *sc = newListener(3), *client = newListener(4);
    object_register(nobox(), a, sa);
    object_register(nobox(), b, sb);
    object_register(nobox(), c, sc);
    object_attach(nobox(), a, client);
    object_attach(nobox(), b, client);
    object_attach(nobox(), c, client);
    EXPECT_EQ(recordOf(client)->attached_count, 3);
    // Detaches from the middle of the three servers; the entries for the first and the last have
    // to survive it.
    object_detach(nobox(), b, client);
    EXPECT_EQ(recordOf(client)->attached_count, 2);
    {
        Diagnostics on;
        ConsoleCapture console;
        // The client is freed with two attachments left. The message reports them, and both
        // servers have to forget it.
        freeobject(&client->ob);
        EXPECT_TRUE(console.mentions("was freed but was still attached to 2 registered object(s)"));
    }
    for (Listener *s : {sa, sb, sc}) {
        EXPECT_FALSE(object_obex_getregflags(s) & OBEX_FLAG_HAS_CLIENTS);
        // An entry left behind would send this ping to a freed object.
        object_notify(s, gensym("ping"), nullptr);
    }
    EXPECT_TRUE(heardAs("ping").empty());
    for (Listener *s : {sa, sb, sc}) freeobject(&s->ob);
}

TEST_F(Registry, SubscribersAreAttachedWhenTheNameIsRegistered) {
    t_symbol *name = fresh("subscribed");
    Listener *any = newListener(1), *filtered = newListener(2), *wrongFilter = newListener(3);
    // Null means that nothing has the name yet; the subscription is kept all the same.
    EXPECT_EQ(object_subscribe(nobox(), name, nullptr, any), nullptr);
    // The third argument restricts the subscription to a class name. The server below is a
    // test_listener, so this one matches and the next does not.
    EXPECT_EQ(object_subscribe(nobox(), name, gensym("test_listener"), filtered), nullptr);
    EXPECT_EQ(object_subscribe(nobox(), name, gensym("test_listener_b"), wrongFilter), nullptr);
    EXPECT_EQ(object_subscribe(nobox(), name, nullptr, any), nullptr); // already subscribed
    Listener *server = newListener(9);
    object_register(nobox(), name, server);
    auto heard = heardAs("subscribe_attach");
    // Subscribers may be told in any order, so the messages are sorted before they are compared.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"1:subscribe_attach", "2:subscribe_attach"}));
    for (const auto &h : heardLog()) {
        // The server appears both as the sender and as the data of the message.
        EXPECT_EQ(h.sender, server);
        EXPECT_EQ(h.data, server);
        EXPECT_EQ(h.name, name);
    }
    // The subscription outlives the registration.
    heardLog().clear();
    freeobject(&server->ob);
    Listener *again = newListener(10);
    object_register(nobox(), name, again);
    // The two matching subscribers are attached to the new object without having subscribed again.
    EXPECT_EQ(heardAs("subscribe_attach").size(), 2u);
    // Subscribing with something there attaches and tells at once.
    heardLog().clear();
    Listener *late = newListener(4);
    EXPECT_EQ(object_subscribe(nobox(), name, nullptr, late), again);
    EXPECT_EQ(heardAs(), std::vector<std::string>{"4:subscribe_attach"});
    EXPECT_EQ(heardLog()[0].sender, again);
    EXPECT_EQ(heardLog()[0].data, again);
    EXPECT_EQ(object_unsubscribe(nobox(), name, nullptr, late), KERNEL_ERR_NONE);
    // The subscription is already gone, so removing it again is an error, unlike a repeated
    // object_detach.
    EXPECT_EQ(object_unsubscribe(nobox(), name, nullptr, late), KERNEL_ERR_GENERIC);
    heardLog().clear();
    object_notify(again, gensym("ping"), nullptr);
    auto pinged = heardAs("ping");
    std::sort(pinged.begin(), pinged.end());
    // Unsubscribing also detached the late client, and the one with the wrong filter was not
    // attached, so 1 and 2 are left.
    EXPECT_EQ(pinged, (std::vector<std::string>{"1:ping", "2:ping"}));
    // Subscriptions outlive the server, so they are removed one by one before their clients are
    // freed.
    for (Listener *l : {any, filtered, wrongFilter}) object_unsubscribe(nobox(), name, nullptr, l);
    freeobject(&again->ob);
    for (Listener *l : {any, filtered, wrongFilter, late}) freeobject(&l->ob);
}

TEST_F(Registry, RegistrationIsReportedWhileDiagnosticsAreOn) {
    t_symbol *name = fresh("diagnosed");
    Listener *x = newListener();
    Diagnostics on;
    ConsoleCapture console;
    object_register(nobox(), name, x);
    char text[256];
    snprintf(text, sizeof text, "registering: %s in %p", name->s_name, static_cast<void *>(nobox()));
    EXPECT_TRUE(console.contains(text));
    object_unregister(x);
    // One registration was made, so the count reported after it ends is 0.
    snprintf(text, sizeof text, "unregistering: %s in %p. ref count now 0", name->s_name,
             static_cast<void *>(nobox()));
    EXPECT_TRUE(console.contains(text));
    freeobject(&x->ob);
}

TEST_F(Registry, SymbolArraysSortByText) {
    t_symbol *v[] = {gensym("pear"), gensym("Apple"), gensym("apple"), gensym("banana")};
    // The expected order is that of the character codes: A is 65, a is 97, b is 98 and p is 112.
    EXPECT_EQ(symbolarray_sort(4, v), KERNEL_ERR_NONE);
    EXPECT_EQ(v[0], gensym("Apple"));
    EXPECT_EQ(v[1], gensym("apple"));
    EXPECT_EQ(v[2], gensym("banana"));
    EXPECT_EQ(v[3], gensym("pear"));
    // A null array is refused whatever the count says.
    EXPECT_EQ(symbolarray_sort(3, nullptr), KERNEL_ERR_GENERIC);
}

TEST_F(Registry, ConcurrentRegistrationAttachAndNotifyStayConsistent) {
    constexpr int kThreads = 6, kRounds = 300;
    // Atomic because listeners add to it from several threads at once.
    std::atomic<int64_t> heard{0};
    t_symbol *shared = fresh("stress");
    Listener *anchor = newListener();
    anchor->counter = &heard;
    // The anchor holds the shared name for the whole run, so the rounds below add and remove
    // registrations on top of its own.
    object_register(nobox(), shared, anchor);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                Listener *mine = newListener(t);
                mine->counter = &heard;
                // Shared name: same class, so the registry hands back the
                // anchor and frees `mine`, or keeps it when it got there first.
                auto *got = static_cast<Listener *>(object_register(nobox(), shared, newListener(t)));
                if (got) {
                    // Attach, notify and detach all happen before the unregistration, so this
                    // thread's own registration holds the object while it is used.
                    object_attach(nobox(), shared, mine);
                    object_notify(got, gensym("ping"), nullptr);
                    object_detach(nobox(), shared, mine);
                    object_unregister(got);
                }
                // Each round also uses a name no other thread has, where the ping is certain to
                // find this thread's client.
                t_symbol *own = symbol_unique();
                Listener *server = newListener(t);
                server->counter = &heard;
                object_register(nobox(), own, server);
                object_attach(nobox(), own, mine);
                object_notify(server, gensym("ping"), nullptr);
                // The client is freed while still attached, so the server has to drop it while
                // other threads are busy in the registry.
                freeobject(&mine->ob);
                freeobject(&server->ob);
            }
        });
    for (auto &t : threads) t.join();
    // The ping on the round's own name alone accounts for 6 * 300 = 1800. Pings on the shared name
    // can reach clients of other threads too, so there is a lower bound but no exact number.
    EXPECT_GE(heard.load(), int64_t(kThreads * kRounds));
    // Every registration made in the rounds was matched by an unregistration, which leaves the
    // anchor's.
    EXPECT_EQ(reg_object_findregistered(nobox(), shared)->count, 1);
    EXPECT_EQ(object_findregistered(nobox(), shared), anchor);
    freeobject(&anchor->ob);
}

TEST_F(Registry, AFreeOnAnotherThreadWaitsForTheClientsNotifyToReturn) {
    // Orders the two threads: entered says that the client is inside its reaction, freeing that
    // the main thread is about to free it, and freedDuringCall is set if the client dies before
    // the reaction ends.
    struct Gate {
        std::atomic<bool> entered{false}, freeing{false}, freedDuringCall{false};
    } gate;
    t_symbol *name = fresh("pinned");
    Listener *server = newListener(1);
    Listener *client = newListener(2);
    client->context = &gate;
    // The lambda captures nothing and reaches the gate through the listener's context.
    client->react = [](Listener *self, const tessel::test::Heard &) {
        auto *g = static_cast<Gate *>(self->context);
        g->entered = true;
        while (!g->freeing) std::this_thread::yield();
        // Long enough for an unguarded free to finish; a guarded one waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (!isLiveObject(self)) g->freedDuringCall = true;
    };
    object_register(nobox(), name, server);
    object_attach(nobox(), name, client);
    std::thread notifier([&] { object_notify(server, gensym("ping"), nullptr); });
    while (!gate.entered) std::this_thread::yield();
    // Has to be set before freeobject. The reaction waits for this flag while the free waits for
    // the reaction, so setting it afterwards would leave both waiting for ever.
    gate.freeing = true;
    freeobject(&client->ob);
    // Joined before the results are read and before the gate, which the reaction uses, goes out of
    // scope.
    notifier.join();
    EXPECT_FALSE(gate.freedDuringCall);
    EXPECT_FALSE(isLiveObject(client));
    freeobject(&server->ob);
}

TEST_F(Registry, AnObjectWithoutAnObexIsRegisteredAndUnregisteredByPointer) {
    static t_class *bare = [] {
        t_class *k = class_new("registry_test_bare", nullptr, nullptr, int32_t(2 * sizeof(void *)), nullptr, 0);
        // Set before the class is registered and before any object is allocated from it.
        k->header_only = 1;
        class_register(gensym("nobox"), k);
        return k;
    }();
    t_symbol *name = fresh("bare");
    auto *x = static_cast<t_object *>(object_alloc(bare));
    ConsoleCapture console;
    tessel::test::DebugOutputCapture debug;
    // The registration succeeds without an obex; the two messages are the difference to an
    // ordinary object.
    EXPECT_EQ(object_register(nobox(), name, x), x);
    EXPECT_TRUE(console.contains("reg_object_new: no mobex for " + std::string(name->s_name)));
    EXPECT_NE(debug.take().find("trying to register object, but no obex pointer"), std::string::npos);
    EXPECT_EQ(object_findregistered(nobox(), name), x);
    t_symbol *ns = nullptr, *n = nullptr;
    EXPECT_EQ(object_findregisteredbyptr(&ns, &n, x), KERNEL_ERR_NONE);
    // Freeing it ends the registration: nothing is left pointing at it.
    freeobject(x);
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
    // x has been freed and serves here as an address to search for, not as an object.
    EXPECT_EQ(object_findregisteredbyptr(&ns, &n, x), KERNEL_ERR_GENERIC);
}

TEST_F(Registry, TheNameFoundByPointerFollowsEveryChangeOfTheRegistration) {
    // Needs a class name different from the one in the test before, since both are registered in
    // "nobox".
    static t_class *bare = [] {
        t_class *k = class_new("registry_test_bare_pair", nullptr, nullptr, int32_t(2 * sizeof(void *)), nullptr, 0);
        k->header_only = 1;
        class_register(gensym("nobox"), k);
        return k;
    }();
    // An obex in the first inlet's place, one at an offset, and none at all
    // (whose registration lives in the registry alone: a second name is
    // registered beside the first rather than instead of it).
    struct Kind {
        // what labels failures, make creates the object, and hasRecord says whether it has an obex
        // and can therefore move to another name.
        const char *what;
        t_object *(*make)();
        bool hasRecord;
    };
    // The lambdas capture nothing, so they convert to plain function pointers; bare can be used in
    // the last one because it is static.
    const Kind kinds[] = {
        {"obex on the inlet", [] { return &newListener(1, 0)->ob; }, true},
        {"obex at an offset", [] { return &newListener(2, 1)->ob; }, true},
        {"no obex", [] { return static_cast<t_object *>(object_alloc(bare)); }, false},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.what);
        t_object *x = k.make();
        t_symbol *other = fresh("pair_namespace");
        t_symbol *a = fresh("pair_a"), *b = fresh("pair_b"), *c = fresh("pair_c");
        // Checks the lookup by pointer against the expected pair; a null name means that no
        // registration is expected. The line passed in shows which call failed, as the checks
        // themselves sit in one place.
        auto expectPair = [&](t_symbol *ns, t_symbol *name, int line) {
            SCOPED_TRACE(line);
            // Filled with a symbol that is not expected, so the null checks show that a failed
            // lookup overwrites both outputs.
            t_symbol *gotNs = gensym("unset"), *gotName = gensym("unset");
            if (!name) {
                EXPECT_EQ(object_findregisteredbyptr(&gotNs, &gotName, x), KERNEL_ERR_GENERIC);
                EXPECT_EQ(gotNs, nullptr);
                EXPECT_EQ(gotName, nullptr);
                return;
            }
            ASSERT_EQ(object_findregisteredbyptr(&gotNs, &gotName, x), KERNEL_ERR_NONE);
            EXPECT_EQ(gotNs, ns);
            EXPECT_EQ(gotName, name);
            t_symbol *nameOnly = nullptr;
            // Leaving out the namespace is allowed when just the name is wanted.
            EXPECT_EQ(object_findregisteredbyptr(nullptr, &nameOnly, x), KERNEL_ERR_NONE);
            EXPECT_EQ(nameOnly, name);
        };
        {
            ConsoleCapture quiet; // the object without an obex posts at each registration
            tessel::test::DebugOutputCapture debug;
            expectPair(nullptr, nullptr, __LINE__);
            object_register(nobox(), a, x);
            expectPair(nobox(), a, __LINE__);
            // Skipped without an obex, where a second name would stay beside the first and one
            // unregistration would not clear both.
            if (k.hasRecord) {
                object_register(nobox(), b, x);
                expectPair(nobox(), b, __LINE__);
            }
            object_unregister(x);
            expectPair(nullptr, nullptr, __LINE__);
            object_register(other, c, x);
            expectPair(other, c, __LINE__);
            object_register(other, c, x); // held twice: one unregistration leaves it
            object_unregister(x);
            expectPair(other, c, __LINE__);
            object_unregister(x);
            expectPair(nullptr, nullptr, __LINE__);
            // Left registered on purpose, so that freeobject below has a registration to end.
            object_register(nobox(), a, x);
            expectPair(nobox(), a, __LINE__);
        }
        freeobject(x);
        EXPECT_EQ(object_findregistered(nobox(), a), nullptr);
    }
}

TEST_F(Registry, ThePoolKnowsWhichNamesWaitThroughEveryReuse) {
    using tessel::object::uniqueNamePoolHolds;
    using tessel::object::uniqueNamePoolSize;
    Listener *x = newListener();
    // Names this test releases, in release order; the pool hands them out
    // oldest first once it holds more than ten thousand.
    // The names of this test that wait in the pool, and those it took out.
    // A registration draws its name from the pool too once it is full.
    std::set<t_symbol *> waiting, taken;
    // The name is read between registering and unregistering, while the object still has it. The
    // set keeps a name once even if it comes round again.
    auto release = [&] {
        object_register(nobox(), nullptr, x);
        t_symbol *ns = nullptr, *name = nullptr;
        object_findregisteredbyptr(&ns, &name, x);
        object_unregister(x);
        waiting.insert(name);
    };
    while (uniqueNamePoolSize() > 10000) symbol_unique();
    while (uniqueNamePoolSize() < 10000) release();
    // Rounds of releases and reuses: every name taken out leaves the pool,
    // every one put in is found, across many removals from the same runs.
    for (int round = 0; round < 6; ++round) {
        // From 10000 the first release makes 10001. Each later one takes the oldest name out when
        // registering and puts it back when unregistering, so the size stays at 10001 while the
        // names move round.
        for (int i = 0; i < 3000; ++i) release();
        for (int i = 0; i < 3000; ++i) {
            // The first draw takes a waiting name and brings the pool to 10000; the following ones
            // make new names, which have not been in the pool and must not be found there either.
            t_symbol *s = symbol_unique();
            waiting.erase(s);
            taken.insert(s);
        }
        for (t_symbol *s : taken) ASSERT_FALSE(uniqueNamePoolHolds(s)) << s->s_name;
        for (t_symbol *s : waiting) ASSERT_TRUE(uniqueNamePoolHolds(s)) << s->s_name;
        // The pool may also hold names released by earlier tests, so it can be larger than the set
        // kept here.
        EXPECT_LE(waiting.size(), uniqueNamePoolSize());
    }
    // A name released while it waits is not put in twice.
    ASSERT_FALSE(waiting.empty());
    t_symbol *again = *waiting.begin();
    const size_t before = uniqueNamePoolSize();
    {
        Diagnostics on;
        ConsoleCapture console;
        // Registering under a waiting name leaves it in the pool, so the release finds it there
        // already, posts the message and does not change the size.
        object_register(nobox(), again, x);
        object_unregister(x);
        EXPECT_TRUE(console.contains("object_unregister: unique sym " + std::string(again->s_name) +
                                     " is already in the unique pool"));
    }
    EXPECT_EQ(uniqueNamePoolSize(), before);
    // A name handed out and released again waits again, once.
    t_symbol *back = *taken.begin();
    object_register(nobox(), back, x);
    object_unregister(x);
    EXPECT_TRUE(uniqueNamePoolHolds(back));
    EXPECT_EQ(uniqueNamePoolSize(), before + 1);
    object_register(nobox(), back, x);
    object_unregister(x);
    // The second release of the same name adds nothing, because it was still waiting from the
    // first.
    EXPECT_EQ(uniqueNamePoolSize(), before + 1);
    freeobject(&x->ob);
}
