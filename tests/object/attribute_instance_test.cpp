/*
 * Checks what a single object can carry beyond its class: attributes added, copied, deleted or
 * disabled per instance, methods of its own, and a box reached through its obex. Tests allocate
 * small objects from a few classes, act through the object_* and class_* calls, and often ask a
 * neighbour of the same class to show that nothing leaked over. The classes are function-local
 * statics built on first use, so whatever a test adds to a class stays there for the rest of the
 * process. Message handlers report into one shared vector, which a test clears just before the
 * calls it compares.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/attribute.h"
#include "object/class_record.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/object_methods.h"
#include "tessel/object/obex.h"
#include "tessel/object/registry.h"
#include "tessel/object/typed_call_family.h"
#include "listener_support.h"

using tessel::test::ConsoleCapture;
using tessel::test::heardAs;
using tessel::test::heardLog;
using tessel::test::Listener;
using tessel::test::newListener;

namespace {

// The object header has to be the first field: object_alloc hands back the whole block, and the
// tests pass either the Plain pointer or the address of ob for the same object. The two integers
// are the storage that "long" attributes reach by offset. Classes without such attributes use the
// same layout, so one allocator helper serves them all.
struct Plain {
    t_object ob;
    int32_t size;
    int32_t width;
};

// The fixture does not clear this, only the listener log. A test that compares the whole vector
// must clear it right before the messages it is about, or lines from earlier tests would be
// counted too.
std::vector<std::string> said;

// The words "class" and "own" in the log are the only thing that tells this handler from ownInt,
// since both answer "int" with the same signature and return null.
void *plainInt(Plain *, t_atom_long n) {
    said.push_back("class int " + std::to_string(n));
    return nullptr;
}
void *ownInt(Plain *, t_atom_long n) {
    said.push_back("own int " + std::to_string(n));
    return nullptr;
}

// The lambda runs once, at the first call, and the finished class is kept for every later one.
// Both attributes are made with a null getter and setter, so their values are read and written
// straight in the int32 fields at the given offsets.
t_class *plainClass() {
    static t_class *c = [] {
        t_class *k = class_new("instance_test_plain", nullptr, nullptr, int32_t(sizeof(Plain)), nullptr, 0);
        class_addattr(k, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Plain, size))));
        class_addattr(k,
                      attr_offset_new("width", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Plain, width))));
        class_addmethod(k, reinterpret_cast<method>(plainInt), "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Its own class, so that per-object methods leave the others alone.
t_class *methodsClass() {
    static t_class *c = [] {
        t_class *k = class_new("instance_test_methods", nullptr, nullptr, int32_t(sizeof(Plain)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(plainInt), "int", ATOMTYPE_LONG, 0);
        class_addattr(k, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Plain, size))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A class with no attributes of its own, and none of its instances any
// until a test gives one some.
t_class *bareClass() {
    static t_class *c = [] {
        t_class *k = class_new("instance_test_bare", nullptr, nullptr, int32_t(sizeof(Plain)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The default argument is evaluated at each call, so a plain newPlain() also builds the class if
// no test has needed it yet. The caller owns the object and ends it with freeobject.
Plain *newPlain(t_class *c = plainClass()) { return static_cast<Plain *>(object_alloc(c)); }

// Fetches the attribute object, then reads the inner attribute from it as from any other object. A
// missing inner attribute gives -1, so it cannot be taken for one that holds 0.
t_atom_long attrAttrLong(void *x, const char *attr, const char *name) {
    t_object *aa = object_attr_attr_get(x, gensym(attr), gensym(name));
    return aa ? object_attr_getlong(object_attr_get(x, gensym(attr)), gensym(name)) : -1;
}

// The log of heard messages is global, and DisabledStateIsPerObject compares what it finds there
// exactly, so each test of this fixture starts with it empty.
struct Listened : ::testing::Test {
    void SetUp() override { heardLog().clear(); }
};

using InstanceAttributes = Listened;

} // namespace

TEST_F(InstanceAttributes, AddedAttributesHoldTheirValueAndComeFirst) {
    Plain *x = newPlain();
    ASSERT_EQ(object_addattr_parse(x, "colour", gensym("symbol"), 0, "red"), 0);
    EXPECT_EQ(object_attr_getsym(x, gensym("colour")), gensym("red"));
    // The format "dd" makes the call take two doubles from its variable arguments, so the values
    // must be written as doubles; an integer literal there would be read wrongly.
    ASSERT_EQ(object_addattr_format(x, "range", gensym("float64"), 0, "dd", 0.5, 1.5), 0);
    double r[2] = {};
    EXPECT_EQ(object_attr_getdouble_array(x, gensym("range"), 2, r), 2);
    EXPECT_DOUBLE_EQ(r[1], 1.5);
    // The null object is refused with its own error code, whatever the other arguments are.
    EXPECT_EQ(object_addattr_atoms(nullptr, "n", gensym("long"), 0, 0, nullptr), KERNEL_ERR_INVALID_PTR);
    freeobject(&x->ob);
}

// Guards against a lookup that remembers a miss for too long. The name is asked for while absent,
// then appears by one of three routes: added through the object call, stored directly in the
// table, or added to a new object that may sit at a freed address. Each time the next question
// must find it.
TEST_F(InstanceAttributes, ANameTheOwnTableLackedIsFoundTheMomentItIsAdded) {
    Plain *x = newPlain();
    // This first attribute gives the object a table of its own. The later questions then miss in
    // an existing table, and the obex lookup further down has a table to hand out.
    ASSERT_EQ(object_addattr_parse(x, "colour", gensym("symbol"), 0, "red"), 0);
    // Asked again and again while missing, as a save asks its patcher.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(object_attr_get(x, gensym("mark")), nullptr);
        EXPECT_EQ(object_attr_getlong(x, gensym("mark")), 0);
    }
    ASSERT_EQ(object_addattr_parse(x, "mark", gensym("long"), 0, "7"), 0);
    EXPECT_EQ(object_attr_getlong(x, gensym("mark")), 7);

    // Stored straight into the table its holder was handed.
    EXPECT_EQ(object_attr_get(x, gensym("tint")), nullptr);
    EXPECT_EQ(object_attr_get(x, gensym("tint")), nullptr);
    void *table = nullptr;
    ASSERT_EQ(object_obex_lookup(x, gensym("attributes"), &table), 0);
    ASSERT_NE(table, nullptr);
    t_atom three;
    atom_setlong(&three, 3);
    // Once stored, the attribute belongs to the table: the test frees only x afterwards and not
    // tint.
    t_object *tint = attribute_new_atoms("tint", gensym("long"), 0, 1, &three);
    ASSERT_EQ(hashtab_store(static_cast<t_hashtab *>(table), gensym("tint"), tint), 0);
    EXPECT_EQ(object_attr_get(x, gensym("tint")), tint);
    EXPECT_EQ(object_attr_getlong(x, gensym("tint")), 3);
    freeobject(&x->ob);

    // A new object, perhaps where a freed one lay, is not answered for it.
    Plain *gone = newPlain();
    ASSERT_EQ(object_addattr_parse(gone, "colour", gensym("symbol"), 0, "red"), 0);
    EXPECT_EQ(object_attr_get(gone, gensym("ghost")), nullptr);
    EXPECT_EQ(object_attr_get(gone, gensym("ghost")), nullptr);
    freeobject(&gone->ob);
    // If the allocator gives this object the address gone had, a miss for "ghost" remembered by
    // address alone would hide the attribute added two lines below.
    Plain *next = newPlain();
    ASSERT_EQ(object_addattr_parse(next, "colour", gensym("symbol"), 0, "blue"), 0);
    ASSERT_EQ(object_addattr_parse(next, "ghost", gensym("long"), 0, "5"), 0);
    EXPECT_EQ(object_attr_getlong(next, gensym("ghost")), 5);
    freeobject(&next->ob);
}

// A class of its own, given an attribute after its objects were asked for it.
t_class *lateClass() {
    // Built with no attributes at all. The test lays "late" over the width field only after asking
    // for it, and the class keeps it from then on, so another test must not count on it being
    // absent.
    static t_class *c = [] {
        t_class *k = class_new("instance_test_late", nullptr, nullptr, int32_t(sizeof(Plain)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

int askedGetter = 0;
// The value may be written only after atom_alloc has succeeded, because until then there need not
// be an atom at *av. The counter goes up before that, so a failed call would be counted as well.
t_max_err countingGetter(Plain *x, t_object *, t_atom_long *ac, t_atom **av) {
    ++askedGetter;
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(*av, x->size);
    return KERNEL_ERR_NONE;
}

// Puts the same questions to attributeLongAskedOften, which answers 0 for a missing name. Here a
// name can also turn up on the class, and a custom getter shows that a found value is not simply
// remembered either.
TEST_F(InstanceAttributes, ANameAskedOftenIsAnsweredMissingOnlyUntilTheObjectOrItsClassHasIt) {
    using tessel::object::attributeLongAskedOften;
    Plain *x = newPlain(lateClass());
    ASSERT_EQ(object_addattr_parse(x, "colour", gensym("symbol"), 0, "red"), 0);
    // Set before any attribute covers the field. When "late" is laid over it, the answer must jump
    // from 0, meaning missing, to 9 at once, with no set in between.
    x->width = 9;
    // Asked again and again while missing, as a save asks its patcher.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(attributeLongAskedOften(&x->ob, gensym("late")), 0);
        EXPECT_EQ(attributeLongAskedOften(&x->ob, gensym("mark")), 0);
    }
    // The change is made to the class while x already exists, so an earlier miss noted for x has
    // to lapse although x itself was not touched.
    class_addattr(lateClass(),
                  attr_offset_new("late", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Plain, width))));
    EXPECT_EQ(attributeLongAskedOften(&x->ob, gensym("late")), 9);
    ASSERT_EQ(object_addattr_parse(x, "mark", gensym("long"), 0, "7"), 0);
    EXPECT_EQ(attributeLongAskedOften(&x->ob, gensym("mark")), 7);

    // Stored straight into the table its holder was handed.
    EXPECT_EQ(attributeLongAskedOften(&x->ob, gensym("tint")), 0);
    EXPECT_EQ(attributeLongAskedOften(&x->ob, gensym("tint")), 0);
    void *table = nullptr;
    // Storing in the table goes round object_addattr, so the new name must be noticed from the
    // table itself and not from the adding call.
    ASSERT_EQ(object_obex_lookup(x, gensym("attributes"), &table), 0);
    ASSERT_NE(table, nullptr);
    t_atom three;
    atom_setlong(&three, 3);
    ASSERT_EQ(hashtab_store(static_cast<t_hashtab *>(table), gensym("tint"),
                            attribute_new_atoms("tint", gensym("long"), 0, 1, &three)),
              0);
    EXPECT_EQ(attributeLongAskedOften(&x->ob, gensym("tint")), 3);

    // A getter of its own is called at every question.
    x->size = 4;
    // Covers the size field but brings its own getter, so reading the field by offset would give
    // the same 4 and only the call counter can show which way was taken.
    t_object *counted = attr_offset_new("counted", gensym("long"), 0, reinterpret_cast<method>(countingGetter),
                                        nullptr, int32_t(offsetof(Plain, size)));
    ASSERT_EQ(object_addattr(x, counted), 0);
    askedGetter = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(attributeLongAskedOften(&x->ob, gensym("counted")), 4);
    // Three questions must mean three calls. Remembering the first answer would leave the counter
    // at 1, and reading the field directly would leave it at 0.
    EXPECT_EQ(askedGetter, 3);
    freeobject(&x->ob);

    // A new object, perhaps where a freed one lay, is not answered for it.
    Plain *gone = newPlain();
    ASSERT_EQ(object_addattr_parse(gone, "colour", gensym("symbol"), 0, "red"), 0);
    EXPECT_EQ(attributeLongAskedOften(&gone->ob, gensym("ghost")), 0);
    EXPECT_EQ(attributeLongAskedOften(&gone->ob, gensym("ghost")), 0);
    freeobject(&gone->ob);
    Plain *next = newPlain();
    ASSERT_EQ(object_addattr_parse(next, "colour", gensym("symbol"), 0, "blue"), 0);
    ASSERT_EQ(object_addattr_parse(next, "ghost", gensym("long"), 0, "5"), 0);
    EXPECT_EQ(attributeLongAskedOften(&next->ob, gensym("ghost")), 5);
    freeobject(&next->ob);
}

// For a class without attributes a lookup could give up early on the class alone. The test makes
// both objects miss first, then adds an attribute to one of them: that one must answer for
// "colour" and "getcolour", the other must not.
TEST_F(InstanceAttributes, AnObjectOfAClassWithoutAttributesAnswersForItsOwnTheMomentItHasThem) {
    Plain *asked = newPlain(bareClass());
    Plain *x = newPlain(bareClass());
    auto methodOf = [](Plain *o, const char *s) { return object_attr_method(&o->ob, gensym(s), nullptr, nullptr); };
    EXPECT_EQ(methodOf(asked, "colour"), nullptr);
    EXPECT_EQ(methodOf(x, "getcolour"), nullptr);
    ASSERT_EQ(object_addattr_parse(x, "colour", gensym("symbol"), 0, "red"), 0);
    t_object *attr = nullptr;
    // The third argument receives the attribute that the message belongs to; the next line checks
    // that it is the object's own one. The lambda above passes null there because it needs only
    // the method.
    EXPECT_NE(object_attr_method(&x->ob, gensym("getcolour"), &attr, nullptr), nullptr);
    EXPECT_EQ(attr, object_attr_get(x, gensym("colour")));
    EXPECT_NE(methodOf(x, "colour"), nullptr);
    // This call is compared with method_false, not with null as object_attr_method is, since that
    // is the value to tell a found method from here.
    EXPECT_NE(object_getmethod(x, gensym("colour")), reinterpret_cast<method>(method_false));
    // Its neighbour of the same class holds none of them.
    EXPECT_EQ(methodOf(asked, "colour"), nullptr);
    freeobject(&x->ob);
    freeobject(&asked->ob);
}

TEST_F(InstanceAttributes, DeletingTellsListenersWhileTheAttributeStillExists) {
    Plain *x = newPlain();
    t_symbol *name = gensym("instance_test_deleted");
    object_register(gensym("nobox"), name, x);
    Listener *client = newListener(4);
    object_attach(gensym("nobox"), name, client);
    object_addattr_parse(x, "extra", gensym("long"), 0, "3");
    t_object *extra = object_attr_get(x, gensym("extra"));
    ASSERT_NE(extra, nullptr);
    // The reaction runs during the delete and asks the attribute for its class name. That works
    // only while the attribute is alive, so the notice has to go out before it is freed.
    client->react = [](Listener *, const tessel::test::Heard &h) {
        if (h.msg == gensym("attr_deleted"))
            said.push_back(std::string("deleted ") + object_classname(h.data)->s_name);
    };
    said.clear();
    EXPECT_EQ(object_deleteattr(x, gensym("extra")), 0);
    EXPECT_EQ(said, (std::vector<std::string>{"deleted attribute"}));
    EXPECT_EQ(object_attr_get(x, gensym("extra")), nullptr);

    object_addattr_parse(x, "kept", gensym("long"), 0, "1");
    t_object *kept = object_attr_get(x, gensym("kept"));
    // Chucking takes the attribute out of the object but leaves it alive, unlike deleting. The
    // pointer must be fetched beforehand, because the name no longer finds it, and the caller then
    // has to free it.
    EXPECT_EQ(object_chuckattr(x, gensym("kept")), 0);
    EXPECT_EQ(object_attr_get(x, gensym("kept")), nullptr);
    freeobject(kept);
    EXPECT_EQ(object_deleteattr(x, nullptr), KERNEL_ERR_INVALID_PTR);
    Plain *bare = newPlain();
    // A null name and an absent one give different errors: the first is an invalid pointer, the
    // second a generic failure.
    EXPECT_EQ(object_deleteattr(bare, gensym("extra")), KERNEL_ERR_GENERIC);
    // Dropped before the objects go, so that no notice sent while they are being freed runs the
    // lambda.
    client->react = nullptr;
    freeobject(&bare->ob);
    freeobject(&x->ob);
    freeobject(&client->ob);
}

TEST_F(InstanceAttributes, AnAttributeOfAnAttributeStaysWithItsObject) {
    Plain *a = newPlain();
    Plain *b = newPlain();
    t_object *shared = class_attr_get(plainClass(), gensym("size"));
    // Adding something to an attribute that comes from the class first gives the object its own
    // copy of that attribute. The label lands on the copy, which is why neither b nor the class
    // attribute has it afterwards.
    ASSERT_EQ(object_attr_addattr_parse(a, "size", "label", gensym("symbol"), 0, "Size"), 0);
    t_object *own = object_attr_get(a, gensym("size"));
    EXPECT_NE(own, shared);
    EXPECT_EQ(object_attr_getsym(own, gensym("label")), gensym("Size"));
    EXPECT_EQ(object_attr_attr_get(b, gensym("size"), gensym("label")), nullptr);
    EXPECT_EQ(object_attr_get(shared, gensym("label")), nullptr);
    // The own copy still reaches the object's value.
    object_attr_setlong(a, gensym("size"), 12);
    EXPECT_EQ(a->size, 12);

    // A zero count and a null pointer ask the call to allocate the atoms, so the test frees them.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_attr_attr_getvalueof(a, gensym("size"), gensym("label"), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(av[0].a_w.w_sym, gensym("Size"));
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_attr_getvalueof(b, gensym("size"), gensym("label"), &ac, &av), KERNEL_ERR_GENERIC);

    ConsoleCapture console;
    // There is no "nosuch" to copy, so the step that makes the local copy fails and logs under its
    // own name. The capture has to exist before this call to see the line.
    EXPECT_EQ(object_attr_addattr_parse(a, "nosuch", "label", gensym("symbol"), 0, "x"), KERNEL_ERR_GENERIC);
    EXPECT_TRUE(console.contains("object_attr_enforcelocal: could not enforce nosuch in instance_test_plain"));
    freeobject(&a->ob);
    freeobject(&b->ob);
}

TEST_F(InstanceAttributes, ClassAttributesOfAttributesAreSharedByEveryInstance) {
    Plain *a = newPlain();
    Plain *b = newPlain();
    // Goes to the class attribute itself, which a and b both use as long as they have no copy of
    // their own. The inner attribute stays on the class after the test.
    ASSERT_EQ(class_attr_addattr_parse(plainClass(), "width", "save", gensym("long"), 0, "1"), 0);
    EXPECT_EQ(attrAttrLong(a, "width", "save"), 1);
    EXPECT_EQ(attrAttrLong(b, "width", "save"), 1);
    t_atom two;
    atom_setlong(&two, 2);
    // The change from 1 to 2 is made once, on the class, and b sees it although b was created
    // earlier.
    EXPECT_EQ(class_attr_attr_setvalueof(plainClass(), gensym("width"), gensym("save"), 1, &two), 0);
    EXPECT_EQ(attrAttrLong(b, "width", "save"), 2);
    EXPECT_NE(class_attr_attr_get(plainClass(), gensym("width"), gensym("save")), nullptr);
    EXPECT_EQ(class_attr_addattr_parse(plainClass(), "nosuch", "save", gensym("long"), 0, "1"), KERNEL_ERR_GENERIC);
    EXPECT_EQ(class_addattr_parse(nullptr, "n", gensym("long"), 0, "1"), KERNEL_ERR_INVALID_PTR);
    freeobject(&a->ob);
    freeobject(&b->ob);
}

TEST_F(InstanceAttributes, DisabledStateIsPerObject) {
    Plain *x = newPlain();
    Plain *y = newPlain();
    EXPECT_EQ(object_attr_getdisabled(x, gensym("size")), 0);
    EXPECT_EQ(object_attr_setdisabled(x, gensym("nosuch"), 1), KERNEL_ERR_GENERIC);
    void *table = nullptr;
    // Neither reading the state nor the failed set for an unknown name may create the table, so
    // the lookup must still leave the pointer null.
    object_obex_lookup(x, gensym("disabledattrs"), &table);
    EXPECT_EQ(table, nullptr);

    t_symbol *name = gensym("instance_test_disabled");
    object_register(gensym("nobox"), name, x);
    Listener *client = newListener(5);
    object_attach(gensym("nobox"), name, client);
    // Any nonzero value means disabled and reads back as 1, so the 7 given here is not kept. The
    // object y has to stay at 0.
    EXPECT_EQ(object_attr_setdisabled(x, gensym("size"), 7), 0);
    EXPECT_EQ(object_attr_getdisabled(x, gensym("size")), 1);
    EXPECT_EQ(object_attr_getdisabled(y, gensym("size")), 0);
    // The number before the colon is the one given to newListener. It must be read before the next
    // set, which may send a message of its own.
    EXPECT_EQ(heardAs("attr_setdisabled"), std::vector<std::string>{"5:attr_setdisabled"});
    object_attr_setdisabled(x, gensym("size"), 0);
    EXPECT_EQ(object_attr_getdisabled(x, gensym("size")), 0);

    // Without a table of its own the attribute's "disabled" decides.
    object_attr_addattr_parse(y, "width", "disabled", gensym("long"), 0, "1");
    EXPECT_EQ(object_attr_getdisabled(y, gensym("width")), 1);
    freeobject(&x->ob);
    freeobject(&y->ob);
    freeobject(&client->ob);
}

TEST_F(InstanceAttributes, UserCanGetAsksTheAttribute) {
    Plain *x = newPlain();
    EXPECT_EQ(object_attr_usercanget(x, gensym("size")), 1);
    EXPECT_EQ(object_attr_usercanget(x, gensym("nosuch")), 0);
    // The flag concerns one attribute, so "size" on the same object stays readable for the user.
    // An unknown name above gives 0 as well, not an error.
    object_addattr_parse(x, "secret", gensym("long"), ATTR_FLAG_USER_NO_GET, "1");
    EXPECT_EQ(object_attr_usercanget(x, gensym("secret")), 0);
    freeobject(&x->ob);
}

TEST(ObjectMethods, AnObjectsOwnMethodComesFirst) {
    Plain *x = newPlain(methodsClass());
    Plain *y = newPlain(methodsClass());
    EXPECT_EQ(object_addmethod(nullptr, reinterpret_cast<method>(ownInt), "int", ATOMTYPE_LONG, 0),
              KERNEL_ERR_INVALID_PTR);
    ASSERT_EQ(object_addmethod(x, reinterpret_cast<method>(ownInt), "int", ATOMTYPE_LONG, 0), 0);
    // Giving one object a method marks its whole class, so y's class carries the flag too although
    // y has no method of its own. That is why these tests use a separate class.
    EXPECT_TRUE(methodsClass()->flags & CLASS_FLAG_OBJECT_METHODS);
    t_atom five;
    atom_setlong(&five, 5);
    said.clear();
    // Both objects get the same "int 5"; only x may answer with its own handler, while y falls
    // through to the class.
    typedmess(&x->ob, gensym("int"), 1, &five);
    typedmess(&y->ob, gensym("int"), 1, &five);
    EXPECT_EQ(said, (std::vector<std::string>{"own int 5", "class int 5"}));
    // Attributes and class messages are still reached through the class.
    object_attr_setlong(y, gensym("size"), 3);
    EXPECT_EQ(y->size, 3);
    EXPECT_EQ(object_method(x, gensym("classname")), gensym("instance_test_methods"));

    // Deleting the own method uncovers the class's "int" again, as the next message shows. For y
    // the same call fails, because the class method does not count as its own.
    EXPECT_EQ(object_deletemethod(x, gensym("int")), 0);
    said.clear();
    typedmess(&x->ob, gensym("int"), 1, &five);
    EXPECT_EQ(said, (std::vector<std::string>{"class int 5"}));
    EXPECT_EQ(object_deletemethod(y, gensym("int")), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_chuckmethod(x, nullptr), KERNEL_ERR_INVALID_PTR);
    freeobject(&x->ob);
    freeobject(&y->ob);
}

TEST(SendBox, SendsTheMessageToTheObjectsBox) {
    static t_class *box = [] {
        t_class *k = class_new("instance_test_box", nullptr, nullptr, int32_t(sizeof(Plain)), nullptr, 0);
        // The leading plus turns the lambda, which captures nothing, into a plain function
        // pointer; reinterpret_cast to method cannot take the lambda object itself.
        class_addmethod(k, reinterpret_cast<method>(+[](Plain *, t_symbol *s, t_atom_long ac, t_atom *av) -> void * {
                            said.push_back(std::string(s->s_name) + " " + std::to_string(ac) + " " +
                                           std::to_string(atom_getlong(av)) + " " +
                                           std::to_string(atom_getlong(av + 1)));
                            return nullptr;
                        }),
                        "size", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    static t_class *boxed = [] {
        t_class *k = class_new("instance_test_boxed", nullptr, nullptr, int32_t(sizeof(Plain)), nullptr, 0);
        class_register(gensym("box"), k);
        return k;
    }();
    Plain *b = newPlain(box);
    Plain *x = newPlain(boxed);
    t_atom args[3];
    // The first atom names the message to pass on, and the rest become its arguments. With "size",
    // 10 and 20 the box is sent "size" with two atoms, hence the logged "size 2 10 20".
    atom_setsym(args, gensym("size"));
    atom_setlong(args + 1, 10);
    atom_setlong(args + 2, 20);
    t_atom rv;
    // No box is stored yet, and the call still returns 0, so the return value does not tell
    // whether anything was delivered.
    EXPECT_EQ(object_method_typed(x, gensym("sendbox"), 3, args, &rv), 0);
    // The box is found under the obex key "#B". Storing it there does not hand it over: the test
    // frees b itself, after x.
    object_obex_store(x, gensym("#B"), b);
    said.clear();
    EXPECT_EQ(object_method_typed(x, gensym("sendbox"), 3, args, &rv), 0);
    EXPECT_EQ(said, (std::vector<std::string>{"size 2 10 20"}));
    freeobject(&x->ob);
    freeobject(&b->ob);
}
