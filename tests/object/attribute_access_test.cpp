/*
 * Checks how attributes are found, set, read, listed, frozen and locked on an object, and who is
 * told when a value changes. Three classes share one struct: a plain one, one that refuses
 * attribute messages, and one that supplies attributes and redirects values through methods of its
 * own. A call on an object finds the attribute on the instance or its class, runs the setter or
 * getter, and the tests then look at the struct field, the flags and the notifications. Message
 * handlers write to one global log and listeners to another, and the fixture empties both before
 * each test. The classes live on from test to test, so flags and caches on them do too.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "object/class_record.h"
#include "object/class_tables.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "listener_support.h"

using tessel::test::heardAs;
using tessel::test::heardLog;
using tessel::test::Listener;
using tessel::test::newListener;

namespace {

// Its fields back attributes of different types, so a test can compare what an accessor did with
// the raw memory. Tests that expect 0 in a field they never wrote rely on object_alloc returning
// cleared memory.
struct Thing {
    t_object ob;
    int32_t foo;
    int32_t hidden;
    double level;
    t_symbol *label;
    t_object *link;
    uint8_t small;
    int32_t many[8];
    int32_t manyCount;
    Thing *storage; // where "attr_gettarget" sends values, when set
};

std::vector<std::string> events;

// Logs the attribute name, the number of values and the first value, with -1 standing for no
// value: reading foo at 42 gives "dumpout foo 1 42".
void *thingDumpout(Thing *, t_symbol *s, t_atom_long ac, t_atom *av) {
    events.push_back(std::string("dumpout ") + s->s_name + " " + std::to_string(ac) + " " +
                     std::to_string(ac > 0 ? atom_getlong(av) : -1));
    return nullptr;
}

// The catch-all for selectors nothing else takes. It logs only the count of values, which is
// enough to show that a message fell through.
void *thingAnything(Thing *, t_symbol *s, t_atom_long ac, t_atom *) {
    events.push_back(std::string("anything ") + s->s_name + " " + std::to_string(ac));
    return nullptr;
}

t_class *thingClass() {
    static t_class *c = [] {
        t_class *k = class_new("access_test_thing", nullptr, nullptr, int32_t(sizeof(Thing)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(thingDumpout), "dumpout", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(thingAnything), "anything", ATOMTYPE_GIMME, 0);
        class_addattr(k, attr_offset_new("foo", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Thing, foo))));
        // Closed to users in both directions. The struct field remains usable, and another test
        // maps an attribute of its own onto the same offset.
        class_addattr(k, attr_offset_new("hidden", gensym("long"), ATTR_FLAG_USER_NO_SET | ATTR_FLAG_USER_NO_GET,
                                         nullptr, nullptr, int32_t(offsetof(Thing, hidden))));
        class_addattr(k,
                      attr_offset_new("level", gensym("float64"), 0, nullptr, nullptr, int32_t(offsetof(Thing, level))));
        class_addattr(k,
                      attr_offset_new("label", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(Thing, label))));
        class_addattr(k, attr_offset_new("link", gensym("object"), 0, nullptr, nullptr, int32_t(offsetof(Thing, link))));
        class_addattr(k, attr_offset_new("small", gensym("char"), 0, nullptr, nullptr, int32_t(offsetof(Thing, small))));
        class_addattr(k, attr_offset_array_new("many", gensym("long"), 8, 0, nullptr, nullptr,
                                               int32_t(offsetof(Thing, manyCount)), int32_t(offsetof(Thing, many))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

void *plainNoop(void *) { return nullptr; }

t_class *closedClass() {
    static t_class *c = [] {
        t_class *k = class_new("access_test_closed", nullptr, nullptr, int32_t(sizeof(Thing)), nullptr, 0);
        class_addattr(k, attr_offset_new("foo", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Thing, foo))));
        class_addmethod(k, reinterpret_cast<method>(plainNoop), "noop", 0);
        // The class does have a foo attribute; this flag alone is what stops the selector from
        // resolving to it.
        k->flags |= CLASS_FLAG_NOATTRIBUTES;
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

int attrGetCalls = 0;
t_object *dynamicAttr = nullptr;
// Answers for one name only, and null for others such as foo leaves the lookup to the class's
// ordinary attributes. The test that fills dynamicAttr also frees it.
t_object *thingAttrGet(Thing *, t_symbol *s) {
    ++attrGetCalls;
    return s == gensym("dynamic") ? dynamicAttr : nullptr;
}

// An object without a storage is its own target. The storage object can therefore be of the same
// class without being redirected any further.
void *redirectTarget(Thing *x, t_symbol *) { return x->storage ? x->storage : x; }

t_class *dynamicClass() {
    static t_class *c = [] {
        t_class *k = class_new("access_test_dynamic", nullptr, nullptr, int32_t(sizeof(Thing)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(thingAttrGet), "attr_get", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(redirectTarget), "attr_gettarget", ATOMTYPE_CANT, 0);
        class_addattr(k, attr_offset_new("foo", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Thing, foo))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The classes have no constructor, so objects come straight from object_alloc. The caller frees
// each one through its ob member.
Thing *newThing(t_class *c = thingClass()) { return static_cast<Thing *>(object_alloc(c)); }

class AttributeAccess : public ::testing::Test {
protected:
    // Both logs are global, so entries from an earlier test would otherwise show up in the exact
    // comparisons.
    void SetUp() override {
        events.clear();
        heardLog().clear();
    }
};

} // namespace

TEST_F(AttributeAccess, SelectorsResolveToTheGetterOrTheSetter) {
    Thing *x = newThing();
    struct Case {
        const char *selector;
        bool found;
        int64_t getter;
    };
    // "get" by itself is the prefix with no name after it and must not resolve. An unknown
    // "getbar" reports getter 0 although it has the prefix.
    const Case cases[] = {{"foo", true, 0}, {"getfoo", true, 1}, {"bar", false, 0}, {"getbar", false, 0}, {"get", false, 0}};
    for (const Case &c : cases) {
        // Both outputs start with values that are never a right answer, the object itself and 7,
        // so a miss passes only if it really resets them to null and 0.
        t_object *attr = &x->ob;
        int64_t getter = 7;
        method m = object_attr_method(&x->ob, gensym(c.selector), &attr, &getter);
        EXPECT_EQ(m != nullptr, c.found) << c.selector;
        EXPECT_EQ(getter, c.getter) << c.selector;
        EXPECT_EQ(attr, c.found ? class_attr_get(thingClass(), gensym("foo")) : nullptr) << c.selector;
        if (c.found) {
            // The attribute's own accessor is the reference; the lookup through the object and the
            // one through the class must both give the same function.
            method expected = reinterpret_cast<method>(
                object_method(attr, gensym("getmethod"), gensym(c.getter ? "get" : "set")));
            EXPECT_EQ(m, expected);
            EXPECT_EQ(class_attr_method(thingClass(), gensym(c.selector), &attr, &getter), expected);
        }
    }
    freeobject(&x->ob);
}

TEST_F(AttributeAccess, AClassWithoutAttributeMessagesNeverResolvesThem) {
    Thing *x = newThing(closedClass());
    t_object *attr = nullptr;
    int64_t getter = 0;
    EXPECT_EQ(object_attr_method(&x->ob, gensym("foo"), &attr, &getter), nullptr);
    // Outputs start with odd but recognisable values to show that they are left alone. The call
    // reports no error here, so a caller that did not initialise its count and names could not
    // tell that nothing was listed.
    t_atom_long count = 99;
    t_symbol **names = reinterpret_cast<t_symbol **>(&count);
    EXPECT_EQ(object_attr_getnames(x, &count, &names), KERNEL_ERR_NONE);
    EXPECT_EQ(count, 99);
    EXPECT_EQ(names, reinterpret_cast<t_symbol **>(&count));
    freeobject(&x->ob);
}

TEST_F(AttributeAccess, TypedMessagesNamedLikeAttributesSetAndGetThem) {
    Thing *x = newThing();
    t_atom a;
    atom_setlong(&a, 42);
    typedmess(&x->ob, gensym("foo"), 1, &a);
    EXPECT_EQ(x->foo, 42);
    // The getter's answer comes back through "dumpout" under the attribute's name, foo, and not
    // under the selector getfoo.
    typedmess(&x->ob, gensym("getfoo"), 0, nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"dumpout foo 1 42"});
    // An attribute users cannot set falls through to "anything".
    events.clear();
    typedmess(&x->ob, gensym("hidden"), 1, &a);
    EXPECT_EQ(x->hidden, 0);
    EXPECT_EQ(events, std::vector<std::string>{"anything hidden 1"});
    freeobject(&x->ob);
}

TEST_F(AttributeAccess, SettingMarksTheAttributeAndNotifiesListeners) {
    Thing *x = newThing();
    t_symbol *name = gensym("access_test_notified");
    // Listeners attach by namespace and name, so the object is registered under one first.
    object_register(gensym("nobox"), name, x);
    Listener *client = newListener(1);
    object_attach(gensym("nobox"), name, client);
    t_object *foo = class_attr_get(thingClass(), gensym("foo"));
    // Clears all flags. The attribute belongs to the shared class, and a mark left by an earlier
    // test would make the check below pass without proof.
    object_method(foo, gensym("setflags"), nullptr);
    EXPECT_EQ(object_attr_setlong(x, gensym("foo"), 3), KERNEL_ERR_NONE);
    EXPECT_TRUE(intptr_t(object_method(foo, gensym("getflags"))) & ATTR_FLAG_SET_SINCE_CREATION);
    ASSERT_EQ(heardAs(), std::vector<std::string>{"1:attr_modified"});
    // The notification carries the attribute object, not its name or value.
    EXPECT_EQ(heardLog()[0].data, foo);
    // Through a word call: the setter notifies, the getter does not.
    heardLog().clear();
    t_atom a;
    atom_setlong(&a, 8);
    // A word call passes plain pointer-sized arguments, so the count 1 is cast to a pointer and
    // followed by the atoms.
    object_method(x, gensym("foo"), reinterpret_cast<void *>(1), &a);
    EXPECT_EQ(x->foo, 8);
    // A zero count and a null pointer leave the allocation to the getter, and the caller frees the
    // atoms afterwards.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_method(x, gensym("getfoo"), &ac, &av);
    EXPECT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 8);
    sysmem_freeptr(av);
    // Still a single entry: it came from the set of 8, and reading added none.
    EXPECT_EQ(heardAs(), std::vector<std::string>{"1:attr_modified"});
    EXPECT_EQ(object_attr_touch(x, gensym("foo")), KERNEL_ERR_NONE);
    EXPECT_EQ(object_attr_touch(x, gensym("nothing")), KERNEL_ERR_GENERIC);
    heardLog().clear();
    // foo and level are touched, while "nothing" and "5" name no attribute. A bad name turns the
    // result into an error but does not stop the names after it, hence two notifications.
    EXPECT_EQ(object_attr_touch_parse(x, "foo nothing level 5"), KERNEL_ERR_GENERIC);
    EXPECT_EQ(heardAs(), (std::vector<std::string>{"1:attr_modified", "1:attr_modified"}));
    freeobject(&client->ob);
    freeobject(&x->ob);
}

namespace {
// A setter of its own that frees what it sets at the value 99, and one that
// counts its calls.
t_max_err freeingSetter(Thing *x, t_object *, t_atom_long ac, t_atom *av) {
    x->foo = ac > 0 ? int32_t(atom_getlong(av)) : 0;
    // The last use of x. After this the object may be gone, so the return must not depend on it.
    if (x->foo == 99) freeobject(&x->ob);
    return KERNEL_ERR_NONE;
}
int countedSets = 0;
// Multiplies by ten so that its result differs from the default setter's: 5 is stored as 50.
t_max_err countingSetter(Thing *x, t_object *, t_atom_long ac, t_atom *av) {
    ++countedSets;
    x->foo = ac > 0 ? int32_t(atom_getlong(av)) * 10 : 0;
    return KERNEL_ERR_NONE;
}
} // namespace

// Takes one instance attribute through the default setter, a replaced one, the default again and
// one that frees the object. The mark and the notification have to come from the set path around
// the setter, since neither custom setter produces them.
TEST_F(AttributeAccess, EverySetterKindMarksAndNotifiesAndASetterMayFreeItsObject) {
    Thing *x = newThing();
    object_register(gensym("nobox"), gensym("access_test_setters"), x);
    Listener *client = newListener(1);
    object_attach(gensym("nobox"), gensym("access_test_setters"), client);
    // An instance attribute: its own setter, then replaced, then the default again.
    t_object *own = attr_offset_new("own", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Thing, foo)));
    ASSERT_EQ(object_addattr(x, own), KERNEL_ERR_NONE);
    heardLog().clear();
    // Empties the log and the flags before each set, so the mark and the one notification can only
    // come from that set. The ASSERT leaves the lambda when the log is not as expected, before the
    // first entry is read.
    auto setAndHear = [&](t_atom_long v) {
        heardLog().clear();
        object_method(own, gensym("setflags"), nullptr);
        EXPECT_EQ(object_attr_setlong(x, gensym("own"), v), KERNEL_ERR_NONE);
        EXPECT_TRUE(intptr_t(object_method(own, gensym("getflags"))) & ATTR_FLAG_SET_SINCE_CREATION);
        ASSERT_EQ(heardAs(), std::vector<std::string>{"1:attr_modified"});
        EXPECT_EQ(heardLog()[0].data, own);
    };
    setAndHear(4);
    EXPECT_EQ(x->foo, 4);
    object_method(own, gensym("setmethod"), gensym("set"), reinterpret_cast<method>(countingSetter));
    setAndHear(5);
    EXPECT_EQ(x->foo, 50);
    EXPECT_EQ(countedSets, 1);
    // A null method brings the default setter back: 6 arrives as 6 and the call count stays at 1.
    object_method(own, gensym("setmethod"), gensym("set"), nullptr);
    setAndHear(6);
    EXPECT_EQ(x->foo, 6);
    EXPECT_EQ(countedSets, 1);

    // A setter that frees the object it sets: nothing is told of it after.
    object_method(own, gensym("setmethod"), gensym("set"), reinterpret_cast<method>(freeingSetter));
    // With any value but 99 this setter behaves normally, so the same set first proves that it
    // does notify.
    setAndHear(7);
    heardLog().clear();
    // The object is freed inside this call, so from here on x serves only as an address for the
    // liveness check and is not freed again. The log is searched for attr_modified alone, because
    // the listener may hear of other things.
    object_attr_setlong(x, gensym("own"), 99);
    EXPECT_FALSE(tessel::object::isLiveObject(x));
    EXPECT_TRUE(heardAs("attr_modified").empty());
    freeobject(&client->ob);
}

TEST_F(AttributeAccess, MissingObjectsAttributesAndAccessorsGiveMinusOne) {
    Thing *x = newThing();
    t_atom a;
    atom_setlong(&a, 1);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_attr_setvalueof(nullptr, gensym("foo"), 1, &a), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_attr_setvalueof(x, gensym("nothing"), 1, &a), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_attr_getvalueof(x, gensym("nothing"), &ac, &av), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_attr_get(nullptr, gensym("foo")), nullptr);
    EXPECT_EQ(object_attr_usercanset(x, gensym("nothing")), nullptr);
    EXPECT_NE(object_attr_usercanset(x, gensym("foo")), nullptr);
    EXPECT_EQ(object_attr_usercanset(x, gensym("hidden")), nullptr);
    // The typed getters return the value itself and have no room for an error. A missing attribute
    // reads as 0 or null, the same as one that holds that value.
    EXPECT_EQ(object_attr_getlong(x, gensym("nothing")), 0);
    EXPECT_EQ(object_attr_getfloat(nullptr, gensym("level")), 0.0);
    EXPECT_EQ(object_attr_getsym(x, nullptr), nullptr);
    EXPECT_EQ(object_attr_setlong(nullptr, gensym("foo"), 1), KERNEL_ERR_GENERIC);
    // A count of 3 without an array is refused when setting, and when reading it gives 0 values.
    EXPECT_EQ(object_attr_setlong_array(x, gensym("many"), 3, nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_attr_getlong_array(x, gensym("many"), 3, nullptr), 0);
    freeobject(&x->ob);
}

TEST_F(AttributeAccess, TypedAccessorsConvertTheirValues) {
    Thing *x = newThing();
    Thing *other = newThing();
    EXPECT_EQ(object_attr_setfloat(x, gensym("level"), 0.25), KERNEL_ERR_NONE);
    EXPECT_EQ(object_attr_getfloat(x, gensym("level")), 0.25);
    // The fraction is dropped, so 0.25 reads as the long 0.
    EXPECT_EQ(object_attr_getlong(x, gensym("level")), 0);
    object_attr_setsym(x, gensym("label"), gensym("hello"));
    EXPECT_EQ(object_attr_getsym(x, gensym("label")), gensym("hello"));
    object_attr_setobj(x, gensym("link"), other);
    EXPECT_EQ(object_attr_getobj(x, gensym("link")), other);
    // A char is read as a signed byte: 200 reaches a long attribute as -56,
    // a char attribute keeps the byte.
    object_attr_setchar(x, gensym("foo"), 200);
    EXPECT_EQ(x->foo, -56);
    object_attr_setchar(x, gensym("small"), 200);
    EXPECT_EQ(object_attr_getchar(x, gensym("small")), 200);
    EXPECT_EQ(object_attr_getchar(x, gensym("foo")), 200); // the low 8 bits

    t_atom_long longs[5] = {1, 2, 3, 4, 5};
    object_attr_setlong_array(x, gensym("many"), 5, longs);
    t_atom_long back[2] = {};
    // The result is the number of values the attribute holds, 5, and not the number copied. Only
    // the first 2 are written, so a caller must not read up to the result without comparing it
    // with its own room.
    EXPECT_EQ(object_attr_getlong_array(x, gensym("many"), 2, back), 5);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[1], 2);
    float floats[3] = {1.5f, 2.5f, 3.5f};
    // Stored in a long attribute, 3.5 loses its fraction and becomes 3. The set also shortens the
    // array from 5 values to 3, which the next read reports.
    object_attr_setfloat_array(x, gensym("many"), 3, floats);
    EXPECT_EQ(x->many[2], 3);
    double dback[3];
    EXPECT_EQ(object_attr_getdouble_array(x, gensym("many"), 3, dback), 3);
    EXPECT_EQ(dback[0], 1.0);
    uint8_t bytes[2] = {250, 7};
    object_attr_setchar_array(x, gensym("many"), 2, bytes);
    // The array form treats each byte as unsigned, so 250 stays 250. The single setter above would
    // have made it -6.
    EXPECT_EQ(x->many[0], 250);
    uint8_t bback[2];
    EXPECT_EQ(object_attr_getchar_array(x, gensym("many"), 2, bback), 2);
    EXPECT_EQ(bback[0], 250);
    // More than the local array's 256 values still all arrive.
    std::vector<t_atom_long> lots(300, 9);
    // Has no offset into the struct and keeps its values itself, since many has room for only 8.
    t_object *big = attribute_new("big", gensym("long"), 0, nullptr, nullptr);
    object_addattr(x, big);
    object_attr_setlong_array(x, gensym("big"), 300, lots.data());
    // With room for 0 values nothing is written to back, yet the full count is still returned.
    EXPECT_EQ(object_attr_getlong_array(x, gensym("big"), 0, back), 300);
    freeobject(&other->ob);
    freeobject(&x->ob);
}

TEST_F(AttributeAccess, InstanceAttributesComeFirstAndAreListedOnce) {
    Thing *x = newThing();
    // Has the same name as a class attribute and must hide it, both in the lookup and in the list
    // of names.
    t_object *own = attribute_new("foo", gensym("long"), 0, nullptr, nullptr);
    t_object *extra = attribute_new("extra", gensym("long"), 0, nullptr, nullptr);
    ASSERT_EQ(object_addattr(x, own), KERNEL_ERR_NONE);
    ASSERT_EQ(object_addattr(x, extra), KERNEL_ERR_NONE);
    EXPECT_EQ(object_attr_get(x, gensym("foo")), own);
    t_atom_long count = 0;
    t_symbol **names = nullptr;
    ASSERT_EQ(object_attr_getnames(x, &count, &names), KERNEL_ERR_NONE);
    int fooSeen = 0;
    bool extraSeen = false;
    for (t_atom_long i = 0; i < count; ++i) {
        fooSeen += names[i] == gensym("foo");
        extraSeen |= names[i] == gensym("extra");
    }
    EXPECT_EQ(fooSeen, 1);
    EXPECT_TRUE(extraSeen);
    EXPECT_EQ(names[count - 1], gensym("extra")); // class names first
    sysmem_freeptr(names);
    // The class's own attribute names, for an object without a table.
    Thing *plain = newThing();
    ASSERT_EQ(object_attr_getnames(plain, &count, &names), KERNEL_ERR_NONE);
    // The seven attributes that thingClass adds; hidden is listed too, although users can neither
    // set nor get it.
    EXPECT_EQ(count, 7);
    sysmem_freeptr(names);
    freeobject(&plain->ob);
    freeobject(&x->ob);
    // The object owns the attributes added to it, so freeing x has freed own as well.
    EXPECT_FALSE(tessel::object::isLiveObject(own));
}

TEST_F(AttributeAccess, AClassAttrGetIsLookedUpOnceAndSuppliesAttributes) {
    Thing *x = newThing(dynamicClass());
    // Mapped onto hidden, so a set through the supplied attribute can be seen in a field that foo
    // does not share.
    dynamicAttr = attr_offset_new("dynamic", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Thing, hidden)));
    attrGetCalls = 0;
    EXPECT_EQ(object_attr_get(x, gensym("dynamic")), dynamicAttr);
    object_attr_setlong(x, gensym("dynamic"), 12);
    EXPECT_EQ(x->hidden, 12);
    // The first lookup leaves the method in the class, ready for the lookups that follow.
    EXPECT_EQ(dynamicClass()->attr_get_cache, reinterpret_cast<method>(thingAttrGet));
    // A class without one is marked as having none after the first miss.
    Thing *plain = newThing();
    object_attr_get(plain, gensym("absent"));
    // All bits set means the class was searched and has no such method. It is no real address, so
    // it must be told apart from a method before anything is called through the cache.
    EXPECT_EQ(thingClass()->attr_get_cache, reinterpret_cast<method>(~uintptr_t(0)));
    EXPECT_EQ(object_attr_get(plain, gensym("absent")), nullptr);
    // Neither the object nor its class owns the supplied attribute, so the test frees it.
    freeobject(dynamicAttr);
    freeobject(&plain->ob);
    freeobject(&x->ob);
}

// Setting foo on x writes 5 into store and leaves x->foo at 0, and reading through x follows the
// same path back. Listeners on x hear of the change first, then those on store.
TEST_F(AttributeAccess, ValuesGoToTheTargetAndBothAreNotified) {
    Thing *x = newThing(dynamicClass());
    Thing *store = newThing(dynamicClass());
    x->storage = store;
    object_register(gensym("nobox"), gensym("access_test_front"), x);
    object_register(gensym("nobox"), gensym("access_test_store"), store);
    Listener *front = newListener(1), *back = newListener(2);
    object_attach(gensym("nobox"), gensym("access_test_front"), front);
    object_attach(gensym("nobox"), gensym("access_test_store"), back);
    EXPECT_EQ(object_attr_gettarget(x, gensym("foo")), store);
    object_attr_setlong(x, gensym("foo"), 5);
    EXPECT_EQ(store->foo, 5);
    EXPECT_EQ(x->foo, 0);
    EXPECT_EQ(object_attr_getlong(x, gensym("foo")), 5);
    EXPECT_EQ(heardAs(), (std::vector<std::string>{"1:attr_modified", "2:attr_modified"}));
    freeobject(&front->ob);
    freeobject(&back->ob);
    freeobject(&store->ob);
    freeobject(&x->ob);
}

TEST_F(AttributeAccess, FreezingKeepsTheValueAside) {
    Thing *x = newThing();
    Thing *y = newThing();
    // Unfreezing what was never frozen is an error and must not create the "frozen" attribute as a
    // side effect.
    EXPECT_EQ(object_attr_setfrozen(x, gensym("foo"), 0), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_attr_get(object_attr_get(x, gensym("foo")), gensym("frozen")), nullptr);
    EXPECT_EQ(object_attr_setfrozen(x, gensym("nothing"), 1), KERNEL_ERR_GENERIC);
    object_attr_setlong(x, gensym("foo"), 17);
    // Gives x a copy of the class attribute and records the current value, 17, on it. Working on
    // the copy is what keeps other objects of the class out of it.
    ASSERT_EQ(object_attr_setfrozen(x, gensym("foo"), 1), KERNEL_ERR_NONE);
    t_object *mine = object_attr_get(x, gensym("foo"));
    EXPECT_NE(mine, class_attr_get(thingClass(), gensym("foo"))); // a local copy
    EXPECT_EQ(object_attr_getlong(mine, gensym("frozen")), 1);
    EXPECT_EQ(object_attr_getlong(mine, gensym("freezevalue")), 17);
    // Other objects and the class keep their attribute untouched.
    EXPECT_EQ(object_attr_get(class_attr_get(thingClass(), gensym("foo")), gensym("frozen")), nullptr);
    EXPECT_EQ(object_attr_get(y, gensym("foo")), class_attr_get(thingClass(), gensym("foo")));
    // Freezing does not block writes: the field becomes 4 while freezevalue keeps 17.
    object_attr_setlong(x, gensym("foo"), 4);
    EXPECT_EQ(x->foo, 4);
    // Only the frozen flag goes back to 0. The copy and its saved value stay, so mine is still
    // valid here.
    EXPECT_EQ(object_attr_setfrozen(x, gensym("foo"), 0), KERNEL_ERR_NONE);
    EXPECT_EQ(object_attr_getlong(mine, gensym("frozen")), 0);
    EXPECT_EQ(object_attr_getlong(mine, gensym("freezevalue")), 17);
    freeobject(&y->ob);
    freeobject(&x->ob);
}

TEST_F(AttributeAccess, TheAttributeLockIsMadeOnceAndNeedsALockToUnlock) {
    Thing *x = newThing();
    // No lock has been taken on this object yet, so there is nothing to unlock and the call
    // reports an error.
    EXPECT_EQ(object_attr_unlock(x), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_attr_lock(nullptr), KERNEL_ERR_GENERIC);
    int counter = 0;
    std::vector<std::thread> threads;
    // Four threads race for the first lock. If two of them each made their own, they would not
    // exclude each other, and increments could be lost from the 4 x 1000 expected.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                object_attr_lock(x);
                // A plain int, guarded by nothing but the attribute lock.
                ++counter;
                object_attr_unlock(x);
            }
        });
    // The threads use x and counter by reference, so they must end before either is read or freed.
    for (auto &t : threads) t.join();
    EXPECT_EQ(counter, 4000);
    EXPECT_EQ(object_attr_lock(x), KERNEL_ERR_NONE);
    EXPECT_EQ(object_attr_unlock(x), KERNEL_ERR_NONE);
    freeobject(&x->ob);
}

TEST_F(AttributeAccess, ArgumentsOfThePatcherReplaceDollarArguments) {
    Thing *x = newThing();
    t_atom atoms[2];
    atom_setsym(atoms, gensym("#1"));
    atom_setlong(atoms + 1, 4);
    EXPECT_EQ(object_replaceargs(x, 2, atoms, '#', 0), KERNEL_ERR_GENERIC); // no patcher
    Thing *patcher = newThing();
    // Of type atom, so the list can hold symbols as well as numbers.
    t_object *args = attribute_new("arguments", gensym("atom"), 0, nullptr, nullptr);
    object_addattr(patcher, args);
    t_atom values[2];
    atom_setsym(values, gensym("zero"));
    atom_setsym(values + 1, gensym("one"));
    object_attr_setvalueof(patcher, gensym("arguments"), 2, values);
    // object_replaceargs finds the patcher through this entry; the same call failed above while it
    // was absent.
    object_obex_store(x, gensym("#P"), patcher);
    EXPECT_EQ(object_replaceargs(x, 2, atoms, '#', 0), KERNEL_ERR_NONE);
    // The number after # counts the values from 0, so #1 picks the second one, "one". An atom that
    // is not such a symbol, like the 4, stays as it was.
    EXPECT_EQ(atom_getsym(atoms), gensym("one"));
    EXPECT_EQ(atom_getlong(atoms + 1), 4);
    freeobject(&x->ob);
    freeobject(&patcher->ob);
}

TEST_F(AttributeAccess, AClassStickyAttributeIsCopiedIntoEachAttributeItAdds) {
    t_class *k = class_new("access_test_sticky", nullptr, nullptr, int32_t(sizeof(Thing)), nullptr, 0);
    t_hashtab *sticky = hashtab_new(0);
    t_object *label = attribute_new("label", gensym("symbol"), 0, nullptr, nullptr);
    t_atom a;
    atom_setsym(&a, gensym("Volume"));
    // Called with no object, the setter stores "Volume" in the attribute itself, which is what the
    // copy must carry over.
    object_method(label, gensym("set"), nullptr, reinterpret_cast<void *>(1), &a);
    hashtab_store(sticky, gensym("label"), label);
    // Has to be in place before class_addattr, since the copying happens while an attribute is
    // being added.
    tessel::object::classExtraStore(k, gensym("sticky_attr"), sticky, 0);
    t_object *gain = attr_offset_new("gain", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Thing, foo)));
    ASSERT_EQ(class_addattr(k, gain), KERNEL_ERR_NONE);
    t_object *copy = object_attr_get(gain, gensym("label"));
    ASSERT_NE(copy, nullptr);
    // Each attribute gets a label of its own, so changing one later does not change the pattern
    // held by the class.
    EXPECT_NE(copy, label);
    EXPECT_EQ(object_attr_getsym(gain, gensym("label")), gensym("Volume"));
    // The class was never registered, so the test can dispose of it directly, and gain and its
    // copied label must not be used after this.
    class_free(k);
}
