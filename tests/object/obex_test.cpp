/*
 * Checks the obex, the per-object store made of a fixed record and a table of keyed values. Small
 * classes cover the places it can live: a field of the object, a container at the first inlet, or
 * nowhere. The tests make objects of these classes, store, look up, chuck and clear values, and
 * then free the objects to see by isLiveObject what the obex owned. Others cover registry flags,
 * notification, retain counts, box classes and the dump outlet. Callbacks report through
 * file-level variables, which a test must reset before it reads them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box/box_services.h"
#include "kernel/hashtab.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "support/console_capture.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

namespace {

// Has a field for its obex; slotClass gives the class that field's offset.
struct WithSlot {
    t_object ob;
    t_obex *obex; // at offset 32
    t_atom_long value;
};

// Has no field for an obex, so the class decides whether one can be kept at the first inlet or not
// at all.
struct Plain {
    t_object ob;
    t_atom_long value;
};

t_class *slotClass() {
    static t_class *c = [] {
        t_class *k = class_new("obex_test_slot", nullptr, nullptr, int32_t(sizeof(WithSlot)), nullptr, 0);
        class_obexoffset_set(k, int32_t(offsetof(WithSlot, obex)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// No offset is set here, so an obex for these objects is made on demand and kept in a container at
// o_inlet.
t_class *inletClass() {
    static t_class *c = [] {
        t_class *k = class_new("obex_test_inlet", nullptr, nullptr, int32_t(sizeof(Plain)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_class *noObexClass() {
    static t_class *c = [] {
        t_class *k = class_new("obex_test_none", nullptr, nullptr, int32_t(sizeof(Plain)), nullptr, 0);
        // An offset of -1 says that there is no place for an obex, not even at the first inlet.
        class_obexoffset_set(k, -1);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

int notified = 0;
t_symbol *notifiedMessage = nullptr;
// The returned 3 is only a recognisable value, so that a test can see the method's result come
// back through obex_notify_client.
void *onNotify(t_object *, t_symbol *, t_symbol *msg, void *, void *) {
    ++notified;
    notifiedMessage = msg;
    return reinterpret_cast<void *>(3);
}

t_class *listenerClass() {
    static t_class *c = [] {
        t_class *k = class_new("obex_test_listener", nullptr, nullptr, int32_t(sizeof(Plain)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(onNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The value -1 means that nothing was heard, which a count of 0 could not tell apart from an empty
// message.
t_atom_long heardAtoms = -1;
void *onHeard(Plain *, t_symbol *, t_atom_long ac, t_atom *) {
    heardAtoms = ac;
    return nullptr;
}

t_class *hearerClass() {
    static t_class *c = [] {
        t_class *k = class_new("obex_test_hearer", nullptr, nullptr, int32_t(sizeof(Plain)), nullptr, 0);
        // Registered under "anything", the method also receives selectors the class does not name,
        // such as the "state" sent by the dump test.
        class_addmethod(k, reinterpret_cast<method>(onHeard), "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The cast is unchecked: T must be the struct whose size was given to the class, or the fields lie
// outside the allocation.
template <typename T>
T *make(t_class *c) {
    return static_cast<T *>(object_alloc(c));
}

} // namespace

TEST(Obex, ClassWithAnOffsetGetsItsObexAtAllocation) {
    auto *x = make<WithSlot>(slotClass());
    ASSERT_NE(x->obex, nullptr);
    t_obex *table = object_obex_get(x);
    EXPECT_EQ(table, x->obex);
    EXPECT_TRUE(tessel::object::isLiveObject(table));
    t_obex_record *r = object_obex_getreginfo(x);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->retain_count, 1);
    EXPECT_EQ(r->notify_method, reinterpret_cast<method>(74));
    // Every other field starts clear, beside the table's own slots.
    EXPECT_EQ(r->flags, 0u);
    EXPECT_EQ(r->reg_namespace, nullptr);
    EXPECT_EQ(r->reg_name, nullptr);
    EXPECT_EQ(r->attributes, nullptr);
    EXPECT_EQ(r->attached_count, 0);
    EXPECT_EQ(r->reg_record, nullptr);
    // These four stores go into the table. The checks after them show that the record's
    // notify_method and retain_count are untouched by it.
    for (const char *key : {"obex_test_one", "obex_test_two", "obex_test_three", "obex_test_four"})
        EXPECT_EQ(object_obex_storesym(x, gensym(key), gensym(key)), KERNEL_ERR_NONE);
    for (const char *key : {"obex_test_one", "obex_test_two", "obex_test_three", "obex_test_four"}) {
        t_symbol *v = nullptr;
        EXPECT_EQ(object_obex_lookupsym(x, gensym(key), &v), KERNEL_ERR_NONE);
        EXPECT_EQ(v, gensym(key));
    }
    EXPECT_EQ(r->notify_method, reinterpret_cast<method>(74));
    EXPECT_EQ(r->retain_count, 1);
    // The pointer is copied now because the field cannot be read once x is freed.
    t_obex *o = x->obex;
    freeobject(&x->ob);
    EXPECT_FALSE(tessel::object::isLiveObject(o)); // freed with its object
}

// The record an object is given is the one it keeps: the registry and the
// scheduler hold its address while the table around it is made later, by a
// store or by handing the obex out.
TEST(Obex, TheRecordStaysWhereItIsAsTheTableComesAndGoes) {
    // The three passes get the table in different ways: 0 asks for it, 1 enforces it, 2 makes a
    // store first and then asks.
    for (int handOut : {0, 1, 2}) {
        SCOPED_TRACE(handOut);
        auto *x = make<WithSlot>(slotClass());
        // Taken before the table is asked for, so the later comparison shows that the record did
        // not move.
        t_obex_record *r = object_obex_getreginfo(x);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(object_obex_setregname(x, gensym("obex_test_ns"), gensym("obex_test_name")), KERNEL_ERR_NONE);
        // Starting from a non-null value proves that a failed lookup writes null to its out
        // argument.
        void *out = reinterpret_cast<void *>(1);
        EXPECT_EQ(object_obex_lookup(x, gensym("obex_test_absent"), &out), KERNEL_ERR_GENERIC);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(object_obex_chuck(x, gensym("obex_test_absent")), KERNEL_ERR_GENERIC);
        t_hashtab *table = nullptr;
        if (handOut == 0) table = reinterpret_cast<t_hashtab *>(object_obex_get(x));
        if (handOut == 1) table = reinterpret_cast<t_hashtab *>(object_obex_enforce(x));
        if (handOut == 2) {
            ASSERT_EQ(object_obex_storelong(x, gensym("obex_test_n"), 7), KERNEL_ERR_NONE);
            table = reinterpret_cast<t_hashtab *>(object_obex_get(x));
        }
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(object_obex_get(x), reinterpret_cast<t_obex *>(table)); // made once
        EXPECT_EQ(object_obex_getreginfo(x), r);
        t_symbol *ns = nullptr, *name = nullptr;
        EXPECT_EQ(object_obex_getregname(x, &ns, &name), KERNEL_ERR_NONE);
        EXPECT_EQ(name, gensym("obex_test_name"));
        // A value put in the table as a whole is the obex's.
        ASSERT_EQ(hashtab_storelong(table, gensym("obex_test_direct"), 3), KERNEL_ERR_NONE);
        t_atom_long n = 0;
        EXPECT_EQ(object_obex_lookuplong(x, gensym("obex_test_direct"), &n), KERNEL_ERR_NONE);
        EXPECT_EQ(n, 3);
        // The direct store gives one entry; pass 2 also holds obex_test_n from its own store,
        // which makes two.
        EXPECT_EQ(hashtab_getsize(table), handOut == 2 ? 2 : 1);
        freeobject(&x->ob);
        EXPECT_FALSE(tessel::object::isLiveObject(table));
    }
}

// An object's own attributes table, kept in the record while the obex is its
// record alone, is what the obex's table answers once it is made: its key
// comes where a store into a table would have put it, a new one frees the
// one it replaces, a chuck leaves it to its holder, a clear frees it, and it
// goes with its object.
TEST(Obex, AnOwnAttributesTableIsTheTablesEntryWhenItIsMade) {
    t_symbol *attributes = gensym("attributes");
    t_symbol *other = gensym("obex_test_other");
    t_symbol *own = gensym("obex_test_own");
    t_atom one;
    atom_setlong(&one, 1);
    // Runs with the other key stored after the attributes table and then before it, since the key
    // order depends on which came first.
    for (int otherFirst : {0, 1}) {
        SCOPED_TRACE(otherFirst);
        auto *x = make<WithSlot>(slotClass());
        // The same stores into a table of the obex's kind, for the order.
        t_hashtab *like = hashtab_new(3);
        if (otherFirst) {
            ASSERT_EQ(object_obex_storelong(x, other, 5), KERNEL_ERR_NONE);
            hashtab_storelong(like, other, 5);
        }
        ASSERT_EQ(object_addattr_atoms(x, own->s_name, gensym("long"), 0, 1, &one), KERNEL_ERR_NONE);
        hashtab_storelong(like, attributes, 1);
        if (!otherFirst) {
            ASSERT_EQ(object_obex_storelong(x, other, 5), KERNEL_ERR_NONE);
            hashtab_storelong(like, other, 5);
        }
        t_object *attr = object_attr_get(x, own);
        ASSERT_NE(attr, nullptr);
        EXPECT_EQ(object_attr_getlong(x, own), 1);
        void *held = nullptr;
        ASSERT_EQ(object_obex_lookup(x, attributes, &held), KERNEL_ERR_NONE);
        ASSERT_NE(held, nullptr);
        // Asking for the obex makes the table if there is none yet, and the attributes table held
        // until then must appear in it as the same object, not as a copy.
        auto *table = reinterpret_cast<t_hashtab *>(object_obex_get(x));
        ASSERT_NE(table, nullptr);
        t_object *inTable = nullptr;
        EXPECT_EQ(hashtab_lookup(table, attributes, &inTable), KERNEL_ERR_NONE);
        EXPECT_EQ(inTable, held);
        int32_t kc = 0, lc = 0;
        t_symbol **kv = nullptr, **lv = nullptr;
        hashtab_getkeys(table, &kc, &kv);
        hashtab_getkeys(like, &lc, &lv);
        ASSERT_EQ(kc, lc);
        for (int32_t i = 0; i < kc; ++i) EXPECT_EQ(kv[i], lv[i]) << i;
        sysmem_freeptr(kv);
        sysmem_freeptr(lv);
        freeobject(reinterpret_cast<t_object *>(like));
        freeobject(&x->ob);
        // Freeing x must take both the attributes table and the attribute inside it.
        EXPECT_FALSE(tessel::object::isLiveObject(held));
        EXPECT_FALSE(tessel::object::isLiveObject(attr));
    }

    // Before any table: replaced, chucked, cleared, freed with the object.
    auto *x = make<WithSlot>(slotClass());
    ASSERT_EQ(object_addattr_atoms(x, own->s_name, gensym("long"), 0, 1, &one), KERNEL_ERR_NONE);
    void *first = nullptr;
    object_obex_lookup(x, attributes, &first);
    t_hashtab *second = hashtab_new(3);
    // The store frees the attributes table it replaces, and the object's own attribute goes with
    // it, so object_attr_get finds nothing afterwards.
    ASSERT_EQ(object_obex_store(x, attributes, second), KERNEL_ERR_NONE);
    EXPECT_FALSE(tessel::object::isLiveObject(first));
    EXPECT_EQ(object_attr_get(x, own), nullptr);
    EXPECT_EQ(object_obex_store(x, attributes, second), KERNEL_ERR_NONE); // the same again keeps it
    EXPECT_TRUE(tessel::object::isLiveObject(second));
    EXPECT_EQ(object_obex_chuck(x, attributes), KERNEL_ERR_NONE);
    void *out = reinterpret_cast<void *>(1);
    // After a chuck this key is still found, but with a null value, unlike a key that was never
    // stored, which gives KERNEL_ERR_GENERIC.
    EXPECT_EQ(object_obex_lookup(x, attributes, &out), KERNEL_ERR_NONE);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(tessel::object::isLiveObject(second));
    // Although the lookup above succeeds, the table made here has no entry for the chucked key.
    EXPECT_EQ(hashtab_getsize(reinterpret_cast<t_hashtab *>(object_obex_get(x))), 0);
    freeobject(&x->ob);
    EXPECT_TRUE(tessel::object::isLiveObject(second));
    // The chuck gave this table back to the test, so freeing x left it alone and it is freed here.
    freeobject(reinterpret_cast<t_object *>(second));

    auto *y = make<WithSlot>(slotClass());
    ASSERT_EQ(object_addattr_atoms(y, own->s_name, gensym("long"), 0, 1, &one), KERNEL_ERR_NONE);
    void *ownTable = nullptr;
    object_obex_lookup(y, attributes, &ownTable);
    // A null name clears the whole category, which frees the attributes table itself.
    EXPECT_EQ(object_sticky_clear(&y->ob, attributes, nullptr), KERNEL_ERR_NONE);
    EXPECT_FALSE(tessel::object::isLiveObject(ownTable));
    object_obex_chuck(y, attributes);
    freeobject(&y->ob);
}

TEST(Obex, LookupWithoutOutWritesNothing) {
    auto *x = make<WithSlot>(slotClass());
    // With no place to write to, the lookup fails before the key matters.
    EXPECT_EQ(object_obex_lookup(x, gensym("anything"), nullptr), KERNEL_ERR_GENERIC);
    void *out = reinterpret_cast<void *>(1);
    EXPECT_EQ(object_obex_lookup(x, gensym("obex_test_missing"), &out), KERNEL_ERR_GENERIC);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object_obex_lookup(nullptr, gensym("x"), &out), KERNEL_ERR_GENERIC);
    freeobject(&x->ob);
}

TEST(Obex, RecordKeysLiveOnlyInTheRecord) {
    auto *x = make<WithSlot>(slotClass());
    auto *patcher = make<Plain>(inletClass());
    ASSERT_EQ(object_obex_store(x, gensym("#P"), patcher), KERNEL_ERR_NONE);
    void *out = nullptr;
    EXPECT_EQ(object_obex_lookup(x, gensym("#P"), &out), KERNEL_ERR_NONE);
    EXPECT_EQ(out, patcher);
    // The "#P" key is answered from the record's patcher field, which is why the table's size
    // stays 0 after a successful store.
    EXPECT_EQ(object_obex_getreginfo(x)->patcher, &patcher->ob);
    EXPECT_EQ(hashtab_getsize(reinterpret_cast<t_hashtab *>(object_obex_get(x))), 0);
    freeobject(&x->ob);
    EXPECT_TRUE(tessel::object::isLiveObject(patcher)); // not owned
    freeobject(&patcher->ob);
}

// Symbols and longs are stored with their own calls. A stored object passes to the obex and is
// freed with it, unless it is chucked first.
TEST(Obex, ValuesByKindAndOwnership) {
    auto *x = make<WithSlot>(slotClass());
    auto *owned = make<Plain>(inletClass());
    auto *kept = make<Plain>(inletClass());
    object_obex_storesym(x, gensym("name"), gensym("obex_test_value"));
    object_obex_storelong(x, gensym("count"), 42);
    object_obex_store(x, gensym("owned"), owned);
    object_obex_store(x, gensym("kept"), kept);
    t_symbol *s = nullptr;
    t_atom_long n = 0;
    EXPECT_EQ(object_obex_lookupsym(x, gensym("name"), &s), KERNEL_ERR_NONE);
    EXPECT_EQ(s, gensym("obex_test_value"));
    EXPECT_EQ(object_obex_lookuplong(x, gensym("count"), &n), KERNEL_ERR_NONE);
    EXPECT_EQ(n, 42);
    // The chuck removes the entry without freeing the object, so kept outlives x while owned does
    // not.
    EXPECT_EQ(object_obex_chuck(x, gensym("kept")), KERNEL_ERR_NONE);
    void *out = nullptr;
    EXPECT_EQ(object_obex_lookup(x, gensym("kept"), &out), KERNEL_ERR_GENERIC);
    freeobject(&x->ob);
    EXPECT_FALSE(tessel::object::isLiveObject(owned));
    EXPECT_TRUE(tessel::object::isLiveObject(kept));
    freeobject(&kept->ob);
}

// The table frees what it owns with its object; the dump outlet and a
// patcher or box it holds are their owners' and stay, whether the table
// holds them alone or beside values of its own.
TEST(Obex, AFreedObexLeavesItsOwnersValuesAlone) {
    // The second pass adds a value the table does own, so the same free has to pick out one entry
    // and leave the others.
    for (bool withOwned : {false, true}) {
        SCOPED_TRACE(withOwned);
        auto *x = make<WithSlot>(slotClass());
        auto *patcher = make<Plain>(inletClass());
        auto *box = make<Plain>(inletClass());
        auto *owned = make<Plain>(inletClass());
        t_outlet *out = outlet_new(x, nullptr);
        ASSERT_EQ(object_obex_store(x, gensym("dumpout"), out), KERNEL_ERR_NONE);
        // Put in the table itself, as code holding the whole table may.
        auto *table = reinterpret_cast<t_hashtab *>(object_obex_get(x));
        // Going through hashtab_store puts the key in the table itself; object_obex_store would
        // have put "#P" in the record.
        ASSERT_EQ(hashtab_store(table, gensym("#P"), &patcher->ob), KERNEL_ERR_NONE);
        ASSERT_EQ(hashtab_store(table, gensym("#B"), &box->ob), KERNEL_ERR_NONE);
        if (withOwned) {
            ASSERT_EQ(object_obex_store(x, gensym("owned"), owned), KERNEL_ERR_NONE);
        }
        freeobject(&x->ob);
        EXPECT_TRUE(tessel::object::isLiveObject(patcher));
        EXPECT_TRUE(tessel::object::isLiveObject(box));
        // In the first pass owned was never stored, so it must still be live and is freed by the
        // test below.
        EXPECT_EQ(tessel::object::isLiveObject(owned), !withOwned);
        freeobject(&patcher->ob);
        freeobject(&box->ob);
        if (!withOwned) freeobject(&owned->ob);
    }
}

TEST(Obex, AnObjectWithoutInletsGetsAContainerInlet) {
    auto *x = make<Plain>(inletClass());
    // Asking for the obex does not make one for this class; the first store does, and the inlet
    // stays null until then.
    EXPECT_EQ(object_obex_get(x), nullptr);
    EXPECT_EQ(x->ob.o_inlet, nullptr);
    ASSERT_EQ(object_obex_storelong(x, gensym("n"), 5), KERNEL_ERR_NONE);
    ASSERT_NE(x->ob.o_inlet, nullptr);
    EXPECT_EQ(object_classname(x->ob.o_inlet), gensym("obex_container"));
    t_atom_long n = 0;
    EXPECT_EQ(object_obex_lookuplong(x, gensym("n"), &n), KERNEL_ERR_NONE);
    EXPECT_EQ(n, 5);
    // Kept aside to check after the free that the container went with its object.
    void *container = x->ob.o_inlet;
    freeobject(&x->ob);
    EXPECT_FALSE(tessel::object::isLiveObject(container));
}

TEST(Obex, ASecondObexForTheFirstInletIsRefused) {
    auto *x = make<Plain>(inletClass());
    // Puts a container at the first inlet, so the place is already taken when the other obex is
    // offered.
    object_obex_enforce(x);
    auto *other = make<WithSlot>(slotClass());
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(object_obex_set_sneaky(x, object_obex_get(other)), KERNEL_ERR_GENERIC);
    EXPECT_TRUE(console.contains("object_obex_set_sneaky: already existing outlet object obex_container for "
                                 "obex_test_inlet"));
    freeobject(&other->ob);
    freeobject(&x->ob);
}

TEST(Obex, ClassWithoutAPlaceKeepsNothing) {
    auto *x = make<Plain>(noObexClass());
    EXPECT_EQ(object_obex_enforce(x), nullptr);
    EXPECT_NE(object_obex_storelong(x, gensym("n"), 1), KERNEL_ERR_NONE);
    EXPECT_EQ(object_obex_get(x), nullptr);
    // The failed store must not fall back to making a container at the inlet.
    EXPECT_EQ(x->ob.o_inlet, nullptr);
    freeobject(&x->ob);
}

TEST(Obex, StickyCategoriesAreClearedByNameOrWhole) {
    auto *x = make<WithSlot>(slotClass());
    auto *a = make<Plain>(inletClass());
    auto *b = make<Plain>(inletClass());
    t_symbol *cat = gensym("obex_test_category");
    // A category holds several objects by name and owns them: clearing a name frees its object.
    EXPECT_EQ(object_sticky(&x->ob, cat, gensym("a"), &a->ob), KERNEL_ERR_NONE);
    EXPECT_EQ(object_sticky(&x->ob, cat, gensym("b"), &b->ob), KERNEL_ERR_NONE);
    // Without a name the object is refused. It stays stored under "b" from the call before.
    EXPECT_EQ(object_sticky(&x->ob, cat, nullptr, &b->ob), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(object_sticky_clear(&x->ob, cat, gensym("a")), KERNEL_ERR_NONE);
    EXPECT_FALSE(tessel::object::isLiveObject(a));
    // The name "all" stands for the whole category. Only b is left in it by now; b is freed and
    // the category's own key goes too, so the lookup below fails.
    EXPECT_EQ(object_sticky_clear(&x->ob, cat, gensym("all")), KERNEL_ERR_NONE);
    EXPECT_FALSE(tessel::object::isLiveObject(b));
    void *out = nullptr;
    EXPECT_EQ(object_obex_lookup(x, cat, &out), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_sticky_clear(&x->ob, gensym("obex_test_nothing"), gensym("x")), KERNEL_ERR_GENERIC);
    freeobject(&x->ob);
}

TEST(Obex, RegistryAccessorsChangeTheRecord) {
    auto *x = make<WithSlot>(slotClass());
    EXPECT_EQ(object_obex_setregname(x, gensym("nobox"), gensym("obex_test_name")), KERNEL_ERR_NONE);
    t_symbol *ns = nullptr, *name = nullptr;
    EXPECT_EQ(object_obex_getregname(x, &ns, &name), KERNEL_ERR_NONE);
    EXPECT_EQ(ns, gensym("nobox"));
    EXPECT_EQ(name, gensym("obex_test_name"));
    // Set by hand so that the check after unregistering can show that object_obex_setregistered
    // with 0 also clears this pointer.
    object_obex_getreginfo(x)->reg_record = x;
    object_obex_setregistered(x, 1);
    object_obex_setattached(x, 1);
    object_obex_setconsoleref(x);
    EXPECT_EQ(object_obex_getregflags(x), uint32_t(OBEX_FLAG_REGISTERED | OBEX_FLAG_HAS_CLIENTS |
                                                   OBEX_FLAG_CONSOLE_REF));
    object_obex_setregistered(x, 0);
    object_obex_setattached(x, 0);
    // Each setter touches only its own bit: the console mark stays while the other two are taken
    // away.
    EXPECT_EQ(object_obex_getregflags(x), uint32_t(OBEX_FLAG_CONSOLE_REF));
    EXPECT_EQ(object_obex_getreginfo(x)->reg_record, nullptr);
    EXPECT_EQ(object_obex_getregflags(nullptr), 0u);
    EXPECT_EQ(object_obex_setregistered(nullptr, 1), KERNEL_ERR_GENERIC);
    freeobject(&x->ob);
}

TEST(Obex, NotifyMethodIsLookedUpOnceAndCalledForClients) {
    auto *listener = make<Plain>(listenerClass());
    auto *silent = make<WithSlot>(slotClass());
    // This class keeps its obex at the inlet, so it is made here to have a record in which the
    // method can be remembered. The silent object has one from its allocation.
    object_obex_enforce(listener);
    EXPECT_EQ(object_obex_getnotifymethod(listener), reinterpret_cast<method>(onNotify));
    EXPECT_EQ(object_obex_getreginfo(listener)->notify_method, reinterpret_cast<method>(onNotify));
    EXPECT_EQ(object_obex_getnotifymethod(silent), nullptr);
    // That a class has no notify method is remembered as well: the record's starting value is
    // replaced by null.
    EXPECT_EQ(object_obex_getreginfo(silent)->notify_method, nullptr);
    t_obex_notification n{gensym("sender"), gensym("obex_test_msg"), silent, nullptr};
    notified = 0;
    EXPECT_EQ(obex_notify_client(&listener->ob, &n), 3);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(notifiedMessage, gensym("obex_test_msg"));
    // An object without a notify method is passed over with 0 instead of an error.
    EXPECT_EQ(obex_notify_client(&silent->ob, &n), 0);
    freeobject(&listener->ob);
    freeobject(&silent->ob);
}

TEST(Obex, ARetainedObjectSurvivesOneFree) {
    auto *x = make<WithSlot>(slotClass());
    // With a count of 2, the first free only lowers it to 1 and leaves the object whole; the
    // second one frees it.
    object_obex_getreginfo(x)->retain_count = 2;
    freeobject(&x->ob);
    ASSERT_TRUE(tessel::object::isLiveObject(x));
    EXPECT_EQ(object_obex_getreginfo(x)->retain_count, 1);
    freeobject(&x->ob);
    EXPECT_FALSE(tessel::object::isLiveObject(x));
}

TEST(Obex, BoxClassesRecordThePatcherAndTheOneShotBox) {
    t_class *k = class_new("obex_test_boxclass", nullptr, nullptr, int32_t(sizeof(WithSlot)), nullptr, 0);
    class_obexoffset_set(k, int32_t(offsetof(WithSlot, obex)));
    // Registering under "box" is what makes this a box class, whose objects take their patcher and
    // box while they are allocated.
    ASSERT_EQ(class_register(gensym("box"), k), KERNEL_ERR_NONE);
    auto *patcher = make<Plain>(inletClass());
    auto *box = make<Plain>(inletClass());
    // Allocation reads the current patcher and box from these two symbols, so they must be set
    // before the first make.
    gensym("#P")->s_thing = patcher;
    gensym("#B")->s_thing = box;
    auto *withoutFlag = make<WithSlot>(k);
    // Raised between two allocations: the next object records the box and uses up the flag, so the
    // one before it and the one after it have none.
    tessel::box::raiseOneShotBoxFlag();
    auto *withFlag = make<WithSlot>(k);
    auto *afterFlag = make<WithSlot>(k);
    // These symbols are shared by the whole process. Left set, they would give later box objects
    // pointers to a patcher and box that are freed below.
    gensym("#P")->s_thing = nullptr;
    gensym("#B")->s_thing = nullptr;
    EXPECT_EQ(object_obex_getreginfo(withoutFlag)->patcher, &patcher->ob);
    EXPECT_EQ(object_obex_getreginfo(withoutFlag)->box, nullptr);
    EXPECT_EQ(object_obex_getreginfo(withFlag)->box, &box->ob);
    EXPECT_EQ(object_obex_getreginfo(afterFlag)->box, nullptr); // the flag is one-shot
    for (auto *o : {withoutFlag, withFlag, afterFlag}) freeobject(&o->ob);
    EXPECT_TRUE(tessel::object::isLiveObject(box)); // never owned by the obex
    freeobject(&patcher->ob);
    freeobject(&box->ob);
}

// A dump message longer than one send can carry is refused with a word,
// never cut to a count that wrapped through 16 bits.
TEST(Obex, DumpoutRefusesWhatOneSendCannotCarry) {
    auto *x = make<WithSlot>(slotClass());
    auto *hearer = make<Plain>(hearerClass());
    t_outlet *out = outlet_new(x, nullptr);
    ASSERT_EQ(outlet_add(out, hearer), 0);
    ASSERT_EQ(object_obex_store(x, gensym("dumpout"), out), KERNEL_ERR_NONE);
    // Long enough for the largest case, so each count lies within the array.
    std::vector<t_atom> atoms(70000);
    for (auto &a : atoms) atom_setlong(&a, 1);
    // The limit is the largest signed 16-bit count, 32767. Cut to 16 bits, 40000 would turn into
    // -25536 and 70000 into 4464, a count that looks valid; both must be refused with nothing
    // sent, so heard stays at -1.
    struct Case {
        int32_t count;
        t_max_err result;
        t_atom_long heard;
    } cases[] = {{3, KERNEL_ERR_NONE, 3}, {32767, KERNEL_ERR_NONE, 32767}, {40000, KERNEL_ERR_GENERIC, -1},
                 {70000, KERNEL_ERR_GENERIC, -1}};
    for (const Case &c : cases) {
        // A new capture for each case keeps an earlier refusal's words from counting for a later
        // one.
        tessel::test::ConsoleCapture console;
        heardAtoms = -1;
        EXPECT_EQ(object_obex_dumpout(x, gensym("state"), c.count, atoms.data()), c.result) << c.count;
        EXPECT_EQ(heardAtoms, c.heard) << c.count;
        EXPECT_EQ(console.mentions("too long"), c.result != KERNEL_ERR_NONE) << c.count;
    }
    object_obex_chuck(x, gensym("dumpout"));
    freeobject(&x->ob);
    freeobject(&hearer->ob);
}

TEST(Obex, ObsoleteQuickrefWarns) {
    tessel::test::ConsoleCapture console;
    // The warning is posted even when all the arguments are null.
    object_obex_quickref(nullptr, nullptr, nullptr);
    EXPECT_TRUE(console.contains("object_obex_quickref obsolete"));
}
