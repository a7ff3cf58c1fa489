/*
 * Exercises the life of a class: building its message list, registering it in a namespace, finding
 * or loading it by name, aliasing or copying it, and giving it methods, wrappers and attributes.
 * Most tests start from newClass and compare symbols by pointer, which works because gensym gives
 * one symbol per string. Namespaces, the file loader and the diagnostics switch are shared by the
 * whole program, so class names differ between tests and the switches are put back after use.
 * Several tests repeat a lookup around a change, so that an answer remembered from before the
 * change would show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/diagnostics.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "support/console_capture.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

void *noop(void *) { return nullptr; }
// The result 1 is a marker that is compared and not dereferenced. It lets a test tell that this
// function really ran, since noop and a failed call can both give null.
void *other(void *) { return reinterpret_cast<void *>(1); }

// Reads up to the first zero type and at most the eight slots m_type has, so a list without a
// terminator cannot run past the array.
std::vector<int> constructorTypes(t_class *c) {
    std::vector<int> out;
    for (int i = 0; i < 8 && c->constructor->m_type[i]; ++i) out.push_back(c->constructor->m_type[i]);
    return out;
}

std::vector<t_symbol *> loaderAsked;
t_max_err recordingLoader(t_symbol *name) {
    // The name is logged before it is judged, so requests that fail are counted too.
    loaderAsked.push_back(name);
    if (std::strcmp(name->s_name, "class_test_loadable") == 0) {
        t_class *c = class_new("class_test_loadable", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        // The loader hands back only an error code. The class reaches the caller by being
        // registered in box here, where class_findbyname then finds it.
        class_register(gensym("box"), c);
        return KERNEL_ERR_NONE;
    }
    return KERNEL_ERR_GENERIC;
}

// Installs recordingLoader with an empty log and takes it out again in the destructor. That also
// happens when a failed ASSERT leaves the test early, so later tests do not inherit the loader.
struct LoaderScope {
    LoaderScope() {
        loaderAsked.clear();
        tessel::object::setClassFileLoader(recordingLoader);
    }
    ~LoaderScope() { tessel::object::setClassFileLoader(nullptr); }
};

t_class *newClass(const char *name) {
    return class_new(name, reinterpret_cast<method>(noop), nullptr, int32_t(sizeof(t_object)), nullptr, 0);
}

} // namespace

TEST(Class, NewBuildsHeaderClassnameAndTerminator) {
    t_class *c = newClass("class_test_layout");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, gensym("class_test_layout"));
    EXPECT_EQ(c->file_name, c->name);
    // The three entries are the header, whose m_sym slot carries the class pointer instead of a
    // symbol, the classname method, and a terminator with a null symbol.
    EXPECT_EQ(c->message_count, 3);
    EXPECT_EQ(reinterpret_cast<t_class *>(c->messages[0].m_sym), c);
    uint64_t mark;
    // The eight type bytes of the header are read as one number. Comparing all 64 bits also
    // requires the upper half to be zero.
    std::memcpy(&mark, c->messages[0].m_type, 8);
    EXPECT_EQ(mark, 0x6F626578u);
    EXPECT_EQ(c->messages[1].m_sym, gensym("classname"));
    EXPECT_EQ(c->messages[1].m_type[0], ATOMTYPE_CANT);
    EXPECT_EQ(c->messages[2].m_sym, nullptr);
    EXPECT_EQ(c->constructor->m_sym, c->name);
    class_free(c);
}

TEST(Class, ConstructorTypesStopAtGimmeAndAtSix) {
    const struct {
        std::vector<int> given;
        std::vector<int> kept;
    } cases[] = {
        {{8, 1, 2}, {8}},
        {{9, 1}, {9}},
        {{14, 3}, {14}},
        {{1, 2, 3}, {1, 2, 3}},
        {{1, 2, 3, 5, 6, 7, 1}, {1, 2, 3, 5, 6, 7}},
        {{}, {}},
    };
    for (auto &c : cases) {
        // Padding with zeros to eight makes every index in the call below valid and ends the
        // argument list. The longest case has seven types, so its eighth argument is still 0; six
        // of the seven are kept.
        std::vector<int> a = c.given;
        a.resize(8, 0);
        t_class *k = class_new("class_test_ctor", reinterpret_cast<method>(noop), nullptr, 32, nullptr,
                               int16_t(a[0]), a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        EXPECT_EQ(constructorTypes(k), c.kept);
        // Slot 6 stays zero even when six types are kept, so the stored list always has its end
        // mark.
        EXPECT_EQ(k->constructor->m_type[6], 0);
        class_free(k);
    }
}

TEST(Class, AddingAMethodTwiceReplacesItInPlace) {
    t_class *c = newClass("class_test_replace");
    class_addmethod(c, reinterpret_cast<method>(noop), "foo", ATOMTYPE_LONG, 0);
    // Three entries come from class_new and foo makes four. The second add has to overwrite that
    // entry, function and types together, and leave the count at 4.
    EXPECT_EQ(c->message_count, 4);
    class_addmethod(c, reinterpret_cast<method>(other), "foo", ATOMTYPE_FLOAT, 0);
    EXPECT_EQ(c->message_count, 4);
    t_messlist *m = class_messlist_lookup(c, gensym("foo"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_fun, reinterpret_cast<method>(other));
    EXPECT_EQ(m->m_type[0], ATOMTYPE_FLOAT);
    EXPECT_EQ(class_addmethod(nullptr, reinterpret_cast<method>(noop), "x", 0), KERNEL_ERR_INVALID_PTR);
    class_free(c);
}

// An instance finds its class through the list it was made with; methods
// added later must neither leave it pointing into a freed list nor be
// missed when it is sent them.
TEST(Class, MethodsAddedAfterAnInstanceIsMadeReachIt) {
    t_class *c = newClass("class_test_grows");
    class_register(gensym("nobox"), c);
    auto *x = static_cast<t_object *>(object_alloc(c));
    ASSERT_NE(x, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("late" + std::to_string(i));
    for (const std::string &n : names) class_addmethod(c, reinterpret_cast<method>(other), n.c_str(), ATOMTYPE_CANT, 0);
    EXPECT_EQ(object_class(x), c);
    // late0 and late39 are the first and last of the forty additions, so both ends of the grown
    // list are checked through an instance made before any of them.
    EXPECT_EQ(object_getmethod(x, gensym("late39")), reinterpret_cast<method>(other));
    EXPECT_EQ(object_method(x, gensym("late0")), reinterpret_cast<void *>(1));
    object_free(x);
}

TEST(Class, TooManyMethodTypesKeepsSeven) {
    t_class *c = newClass("class_test_toomany");
    tessel::test::ConsoleCapture console;
    // Eight types are given before the closing 0. m_type has eight slots and the last must stay
    // zero, so the eighth type, 2, is dropped, a message is posted and the method is still added.
    class_addmethod(c, reinterpret_cast<method>(noop), "many", 1, 2, 3, 1, 2, 3, 1, 2, 0);
    EXPECT_TRUE(console.contains("class_addmethod: too many args!"));
    EXPECT_EQ(console.entries().at(0).kind, 3);
    t_messlist *m = class_messlist_lookup(c, gensym("many"));
    ASSERT_NE(m, nullptr);
    const int8_t want[8] = {1, 2, 3, 1, 2, 3, 1, 0};
    EXPECT_EQ(std::memcmp(m->m_type, want, 8), 0);
    class_free(c);
}

TEST(Class, RegisteringANameTwiceKeepsTheFirst) {
    t_class *a = newClass("class_test_twice");
    t_class *b = newClass("class_test_twice");
    EXPECT_EQ(class_register(gensym("box"), a), KERNEL_ERR_NONE);
    EXPECT_EQ(class_register(gensym("box"), b), KERNEL_ERR_DUPLICATE);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("class_test_twice")), a);
    EXPECT_EQ(class_register(gensym("box"), nullptr), KERNEL_ERR_INVALID_PTR);
    // Only b is freed: its registration was refused, while a is still reachable through box.
    class_free(b);
}

TEST(Class, RegistrationRecordsNamespaceAndBoxFlag) {
    t_class *box = newClass("class_test_boxed");
    t_class *plain = newClass("class_test_plain");
    ASSERT_EQ(class_register(gensym("box"), box), 0);
    // A null namespace stands for nobox, both when registering here and when looking up with
    // class_getifloaded below.
    ASSERT_EQ(class_register(nullptr, plain), 0);
    EXPECT_EQ(class_namespace(box), gensym("box"));
    EXPECT_EQ(class_namespace(plain), gensym("nobox"));
    EXPECT_EQ(class_is_box(box), 1);
    EXPECT_EQ(class_is_box(plain), 0);
    // No test code adds sendbox. It appears on the class registered in box and is absent from the
    // one in nobox.
    EXPECT_NE(class_messlist_lookup(box, gensym("sendbox")), nullptr);
    EXPECT_EQ(class_messlist_lookup(plain, gensym("sendbox")), nullptr);
    EXPECT_EQ(class_getifloaded(nullptr, gensym("class_test_plain")), plain);
    EXPECT_EQ(class_namespace(nullptr), gensym(""));

    // The same class under a second namespace moves its "namespace" extra.
    tessel::test::ConsoleCapture console;
    // A second namespace is accepted with a warning and returns 0, unlike a second class of the
    // same name in one namespace, which is refused as a duplicate.
    ASSERT_EQ(class_register(gensym("class_test_ns"), plain), 0);
    EXPECT_TRUE(console.contains(
        "warning duplicate class registration for class_test_plain (was nobox, registering class_test_ns)"));
    EXPECT_EQ(class_namespace(plain), gensym("class_test_ns"));
}

TEST(Class, ALookupSeesEveryChangeToItsNamespaceSinceTheLastAnswer) {
    // Enough names that every slot of the namespace's table holds several,
    // each asked again after each change, the changes made through the
    // table itself as well as by registration.
    t_symbol *ns = gensym("class_test_changing");
    std::vector<t_class *> classes;
    std::vector<t_symbol *> names;
    for (int i = 0; i < 300; ++i) {
        std::string name = "class_test_changing_" + std::to_string(i);
        names.push_back(gensym(name.c_str()));
        // Asking before the class exists gives a miss that the registration just below has to
        // overturn.
        EXPECT_EQ(class_getifloaded(ns, names.back()), nullptr);
        classes.push_back(newClass(name.c_str()));
        ASSERT_EQ(class_register(ns, classes.back()), 0);
        EXPECT_EQ(class_getifloaded(ns, names.back()), classes.back());
    }
    for (int i = 0; i < 300; ++i) EXPECT_EQ(class_getifloaded(ns, names[size_t(i)]), classes[size_t(i)]) << i;
    t_hashtab *table = class_namespace_findorcreate(ns);
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 300; i += 7) {
        EXPECT_EQ(class_getifloaded(ns, names[size_t(i)]), classes[size_t(i)]);
        // Removing the key must not free the class, because the same pointer is stored again
        // further down. The round covers three kinds of change: a removal, an insertion under the
        // now empty key, and a replacement of a value that is present.
        ASSERT_EQ(hashtab_chuckkey(table, names[size_t(i)]), KERNEL_ERR_NONE);
        EXPECT_EQ(class_getifloaded(ns, names[size_t(i)]), nullptr) << i;
        // Its neighbours in the slot keep their answers.
        if (i + 1 < 300) {
            EXPECT_EQ(class_getifloaded(ns, names[size_t(i + 1)]), classes[size_t(i + 1)]);
        }
        // Borrows the next class as a visibly different value: for i = 7 the name of class 7 leads
        // to class 8 until the original is put back. Inside this loop the name hides the function
        // other.
        t_class *other = classes[size_t((i + 1) % 300)];
        ASSERT_EQ(hashtab_storeflags(table, names[size_t(i)], reinterpret_cast<t_object *>(other), COLLFLAG_DATA),
                  KERNEL_ERR_NONE);
        EXPECT_EQ(class_getifloaded(ns, names[size_t(i)]), other) << i;
        ASSERT_EQ(hashtab_storeflags(table, names[size_t(i)], reinterpret_cast<t_object *>(classes[size_t(i)]),
                                     COLLFLAG_DATA),
                  KERNEL_ERR_NONE);
        EXPECT_EQ(class_getifloaded(ns, names[size_t(i)]), classes[size_t(i)]) << i;
    }
    // The table is emptied before the classes are freed, so no name in the namespace leads to a
    // freed class. The classes have to survive the clearing, since each is freed by hand
    // afterwards.
    hashtab_clear(table);
    for (int i = 0; i < 300; i += 13) EXPECT_EQ(class_getifloaded(ns, names[size_t(i)]), nullptr) << i;
    for (t_class *c : classes) class_free(c);
}

TEST(Class, PatcherNamesAreNeverSearchedForInBox) {
    LoaderScope loader;
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("p")), nullptr);
    EXPECT_EQ(class_findbyname(nullptr, gensym("patcher")), nullptr);
    EXPECT_TRUE(loaderAsked.empty());
    // An ordinary missing name does reach the loader, which shows that the empty log above comes
    // from the names p and patcher and not from a loader that was not installed.
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("class_test_absent")), nullptr);
    ASSERT_EQ(loaderAsked.size(), 1u);
    EXPECT_EQ(loaderAsked[0], gensym("class_test_absent"));
}

TEST(Class, AMissingClassIsLoadedFromItsFileThenFound) {
    LoaderScope loader;
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("class_test_loadable")), nullptr);
    t_class *c = class_findbyname(gensym("box"), gensym("class_test_loadable"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, gensym("class_test_loadable"));
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("class_test_loadable")), c);
    // Three lookups lead to one request: class_getifloaded does not ask the loader, the first
    // class_findbyname does, and the second finds the class already registered.
    EXPECT_EQ(loaderAsked.size(), 1u);
    tessel::object::setClassFileLoader(nullptr);
    EXPECT_EQ(class_loadbyname(gensym("anything")), KERNEL_ERR_GENERIC);
}

TEST(Class, PluginSuffixAndCaseFreeLookups) {
    t_class *c = newClass("class_test_Suffix");
    ASSERT_EQ(class_register(gensym("box"), c), 0);
    // The .tse64 ending is dropped before the name is compared, but case still counts here. The
    // casefree calls ignore case in the name and in the ending.
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("class_test_Suffix.tse64")), c);
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("class_test_suffix")), nullptr);
    EXPECT_EQ(class_getifloaded_casefree(gensym("box"), gensym("CLASS_TEST_SUFFIX")), c);
    EXPECT_EQ(class_getifloaded_casefree(gensym("box"), gensym("class_test_suffix.TSE64")), c);
    EXPECT_EQ(class_findbyname_casefree(gensym("box"), gensym("Class_Test_Suffix")), c);
}

TEST(Class, StaticEntriesForFreeAndMissingClasses) {
    t_class *c = newClass("class_test_static");
    // The class was given no free method, so this entry comes from outside its own list. A null
    // class likewise gets a usable entry, nonmethod, whereas a plain missing method on a real
    // class gives null.
    t_messlist *f = class_mess(c, gensym("free"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_sym, gensym("free"));
    EXPECT_EQ(f->m_fun, reinterpret_cast<method>(object_free));
    t_messlist *n = class_mess(nullptr, gensym("bang"));
    EXPECT_EQ(n->m_sym, gensym("nonmethod"));
    EXPECT_EQ(n->m_fun, reinterpret_cast<method>(method_false));
    EXPECT_EQ(class_mess(c, gensym("bang")), nullptr);
    EXPECT_EQ(class_method(c, gensym("free")), reinterpret_cast<method>(object_free));
    // class_method answers method_false where class_mess gives null, so its result can be called
    // without a check in these cases.
    EXPECT_EQ(class_method(c, gensym("bang")), reinterpret_cast<method>(method_false));
    EXPECT_EQ(class_method(nullptr, gensym("bang")), reinterpret_cast<method>(method_false));
    EXPECT_EQ(class_clonable(c), 0);
    class_addmethod(c, reinterpret_cast<method>(object_clone_generic), "object_clone", ATOMTYPE_CANT, 0);
    // Being clonable follows from having an object_clone method: the answer turns from 0 to 1 once
    // it is added.
    EXPECT_EQ(class_clonable(c), 1);
    EXPECT_EQ(class_clonable(nullptr), 0);
    class_free(c);
}

TEST(Class, AliasSharesItsSourceAndIsFoundByItsOwnName) {
    t_class *c = newClass("class_test_aliased");
    class_addmethod(c, reinterpret_cast<method>(other), "bang", 0);
    ASSERT_EQ(class_register(gensym("box"), c), 0);
    ASSERT_EQ(class_alias(c, gensym("class_test_alias")), 0);
    t_class *a = class_getifloaded(gensym("box"), gensym("class_test_alias"));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, c);
    // The alias is a class record of its own but points at the same message list as its source.
    // Neither is freed here, as both stay registered.
    EXPECT_EQ(a->messages, c->messages);
    EXPECT_TRUE(a->flags & CLASS_FLAG_ALIAS);
    EXPECT_EQ(class_is_box(a), 1);
    EXPECT_EQ(class_alias(c, gensym("class_test_alias")), KERNEL_ERR_DUPLICATE);
}

TEST(Class, CopyRegistersUnderTheNewNameAndKeepsTheBoxFlag) {
    t_class *c = newClass("class_test_copied");
    ASSERT_EQ(class_register(gensym("box"), c), 0);
    // The null third argument names no target namespace, and the copy is found in box, where its
    // source is.
    ASSERT_EQ(class_copy(gensym("box"), gensym("class_test_copied"), nullptr, gensym("class_test_copy")), 0);
    t_class *k = class_getifloaded(gensym("box"), gensym("class_test_copy"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(class_is_box(k), 1);
    EXPECT_TRUE(k->flags & CLASS_FLAG_ALIAS);
    EXPECT_EQ(class_copy(gensym("box"), gensym("class_test_no_source"), nullptr, gensym("x")), KERNEL_ERR_GENERIC);
}

TEST(Class, SmallAccessors) {
    t_class *c = newClass("class_test_accessors");
    EXPECT_EQ(class_nameget(c), gensym("class_test_accessors"));
    EXPECT_EQ(class_nameget(nullptr), nullptr);
    // No instance is made in this test, so 40 need not be the place of a real field; it only has
    // to come back unchanged.
    class_obexoffset_set(c, 40);
    EXPECT_EQ(class_obexoffset_get(c), 40);
    EXPECT_EQ(class_obexoffset_get(nullptr), 0);
    // Takes the address of the class pointer, not the pointer itself. The null call below must
    // simply return.
    class_noinlet(&c);
    EXPECT_EQ(c->no_inlet, 1);
    class_noinlet(nullptr);
    EXPECT_EQ(class_is_ui(c), 0);
    c->flags |= CLASS_FLAG_UIOBJECT;
    EXPECT_EQ(class_is_ui(c), 1);
    EXPECT_EQ(class_free(nullptr), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(class_free(c), KERNEL_ERR_NONE);
}

TEST(Class, InstancesFindTheirClassThroughTheHeaderEntry) {
    t_class *c = newClass("class_test_instances");
    class_addmethod(c, reinterpret_cast<method>(other), "bang", 0);
    auto *x = static_cast<t_object *>(object_alloc(c));
    // An instance points one entry past the header, so stepping back by one from o_messlist
    // reaches the entry that holds the class pointer.
    EXPECT_EQ(x->o_messlist, c->messages + 1);
    EXPECT_EQ(object_class(x), c);
    EXPECT_EQ(object_method(x, gensym("bang")), reinterpret_cast<void *>(1));
    // The instance goes first, because its o_messlist points into the list of the class.
    freeobject(x);
    class_free(c);
}

TEST(Class, StartUpRegistersTheKernelClassesInNobox) {
    // Nothing in this test registers these classes; it relies on start-up having done so before
    // the tests run.
    for (const char *name : {"hashtab", "hashtab_entry", "linklist", "symobject"}) {
        t_class *c = class_getifloaded(gensym("nobox"), gensym(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(class_namespace(c), gensym("nobox")) << name;
    }
    EXPECT_NE(class_namespace_findorcreate(gensym("nobox")), nullptr);
}

TEST(Class, TypedWrappersAreKeptPerSelector) {
    t_class *c = newClass("class_test_wrappers");
    EXPECT_EQ(class_typedwrapper_get(c, gensym("w")), nullptr);
    EXPECT_EQ(class_addtypedwrapper(c, reinterpret_cast<method>(noop), "w", ATOMTYPE_LONG, 0), 0);
    // The second wrapper for w takes the place of the first, function and types together, as
    // happens with methods.
    EXPECT_EQ(class_addtypedwrapper(c, reinterpret_cast<method>(other), "w", ATOMTYPE_FLOAT, 0), 0);
    t_messlist *m = class_typedwrapper_get(c, gensym("w"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_fun, reinterpret_cast<method>(other));
    EXPECT_EQ(m->m_type[0], ATOMTYPE_FLOAT);
    EXPECT_EQ(class_addtypedwrapper(nullptr, reinterpret_cast<method>(noop), "w", 0), KERNEL_ERR_INVALID_PTR);
    class_free(c);
}

namespace {
// Stands in for an attribute with nothing but a name. class_addattr learns the key by sending
// getname, so an object that answers it is enough.
struct FakeAttr {
    t_object ob;
    t_symbol *name;
};
void *fakeAttrName(FakeAttr *x) { return x->name; }
t_class *fakeAttrClass() {
    // The static initializer runs once even if several threads arrive together. A second run would
    // try to register the same name again and be refused as a duplicate.
    static t_class *c = [] {
        t_class *k = class_new("class_test_fake_attr", nullptr, nullptr, int32_t(sizeof(FakeAttr)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(fakeAttrName), "getname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}
} // namespace

TEST(Class, AttributesAreKeptByTheNameTheyAnswer) {
    t_class *c = newClass("class_test_attrs");
    auto *attr = static_cast<FakeAttr *>(object_alloc(fakeAttrClass()));
    attr->name = gensym("width");
    EXPECT_EQ(class_addattr(c, &attr->ob), KERNEL_ERR_NONE);
    EXPECT_EQ(class_attr_get(c, gensym("width")), &attr->ob);
    EXPECT_EQ(class_attr_get(c, gensym("height")), nullptr);
    // name is left unset, and the test counts on it being null in a new object, so getname answers
    // null. The refused object remains the caller's, which is why it is freed by hand below.
    auto *unnamed = static_cast<FakeAttr *>(object_alloc(fakeAttrClass()));
    EXPECT_EQ(class_addattr(c, &unnamed->ob), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(class_addattr(c, nullptr), KERNEL_ERR_INVALID_PTR);
    freeobject(&unnamed->ob);
    class_free(c); // the attribute table owns its attributes
    EXPECT_FALSE(tessel::object::isLiveObject(attr));
}

TEST(Class, AnAttributeAddedAfterALookupIsFoundByEveryThreadThatLookedBefore) {
    t_class *c = newClass("class_test_attrs_later");
    auto *width = static_cast<FakeAttr *>(object_alloc(fakeAttrClass()));
    width->name = gensym("width");
    ASSERT_EQ(class_addattr(c, &width->ob), KERNEL_ERR_NONE);
    t_symbol *depth = gensym("depth");
    // Each variable starts with the opposite of the expected answer, so a thread that did not
    // store its result would fail the check.
    t_object *seenBefore = &width->ob, *seenAfter = nullptr;
    // Each thread is joined before the next step, so lookups and additions do not overlap. What is
    // tested is that a miss remembered by one thread does not outlive the addition of depth.
    std::thread before([&] { seenBefore = class_attr_get(c, depth); });
    before.join();
    EXPECT_EQ(seenBefore, nullptr);
    EXPECT_EQ(class_attr_get(c, depth), nullptr);
    auto *added = static_cast<FakeAttr *>(object_alloc(fakeAttrClass()));
    added->name = depth;
    ASSERT_EQ(class_addattr(c, &added->ob), KERNEL_ERR_NONE);
    EXPECT_EQ(class_attr_get(c, depth), &added->ob);
    std::thread after([&] { seenAfter = class_attr_get(c, depth); });
    after.join();
    EXPECT_EQ(seenAfter, &added->ob);
    // A second attribute of a name takes the first one's place.
    EXPECT_EQ(class_attr_get(c, gensym("width")), &width->ob);
    auto *replacing = static_cast<FakeAttr *>(object_alloc(fakeAttrClass()));
    replacing->name = gensym("width");
    ASSERT_EQ(class_addattr(c, &replacing->ob), KERNEL_ERR_NONE);
    EXPECT_EQ(class_attr_get(c, gensym("width")), &replacing->ob);
    class_free(c);
    // Whether the replaced attribute is still alive at this point is left open. The check frees it
    // only if it is, which avoids freeing it twice.
    if (tessel::object::isLiveObject(width)) freeobject(&width->ob);
}

TEST(Class, DiagnosticsReportEachRegistration) {
    t_class *c = newClass("class_test_diagnosed");
    tessel::kernel::setDiagnostics(true);
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(class_register(gensym("box"), c), 0);
    // Diagnostics are switched off before the message is checked. The registration uses EXPECT
    // rather than ASSERT, so a failure there still reaches this line.
    tessel::kernel::setDiagnostics(false);
    EXPECT_TRUE(console.contains("registering class class_test_diagnosed in box"));
}

namespace {

// A class attribute lookup by a thread-exit step that runs after the thread's
// own blocks are gone.
struct LookupAtThreadEnd {
    t_class *c = nullptr;
    t_object **out = nullptr;
    ~LookupAtThreadEnd() {
        // With c still null the destructor does nothing, so a thread that ends before the fields
        // are set makes no lookup.
        if (c) *out = class_attr_get(c, gensym("width"));
    }
};

} // namespace

TEST(Class, AnAttributeLookupAfterTheThreadsEndIsAnsweredFromTheTable) {
    t_class *c = newClass("class_test_attrs_thread_end");
    auto *width = static_cast<FakeAttr *>(object_alloc(fakeAttrClass()));
    width->name = gensym("width");
    ASSERT_EQ(class_addattr(c, &width->ob), KERNEL_ERR_NONE);
    t_object *during = nullptr, *afterEnd = nullptr;
    std::thread t([&] {
        // Thread-local objects are destroyed in reverse order of construction. late therefore has
        // to be constructed before the first lookup sets up the thread's own blocks; declared
        // after it, late would end while they still exist.
        thread_local LookupAtThreadEnd late; // ends after the thread's blocks
        late.c = c;
        late.out = &afterEnd;
        during = class_attr_get(c, gensym("width"));
    });
    // join returns only after the thread-local destructors have run, so afterEnd is written by
    // then, and the class and the local variables outlive the late lookup.
    t.join();
    EXPECT_EQ(during, &width->ob);
    EXPECT_EQ(afterEnd, &width->ob);
    class_free(c);
}
