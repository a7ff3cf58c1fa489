// Object defaults: a class attribute with a "defaultname" becomes a global
// default; set by a message to "defs", it goes into what new objects of the
// class are made from and to the objects still holding the old value (not
// to those with a value of their own), and the factory values come back
// with "defaultdefaults". The user's values outlive a run in the defaults
// file; settings-file names that would leave their folder are refused; a
// plug-in's named value is copied into no more room than it gives.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editing/object_defaults.h"
#include "editing_support.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/app/preferences.h"
#include "tessel/editing/defaults.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "support/console_capture.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace {

// The t_object has to come first, as the kernel handles the object through a pointer to it. The
// attribute reaches bgcolor by its offset.
struct Tinted {
    t_object ob;
    double bgcolor[4];
};

// Null until registerTinted has run. The class then stays for the whole process and is shared by
// the tests below.
t_class *tintedClass = nullptr;

// Allocates and does no more: it applies no default to bgcolor. Tests that compare the value
// therefore set it first.
void *tintedNew() { return object_alloc(tintedClass); }

// Safe to repeat: several fixtures and tests call it and only the first call builds the class, so
// none depends on another having run.
void registerTinted() {
    if (tintedClass) return;
    t_class *k = class_new("dftest_tinted", reinterpret_cast<method>(tintedNew), nullptr, int32_t(sizeof(Tinted)),
                           nullptr, 0);
    // Four float64 values stored in the object itself, at the offset of bgcolor. The count offset
    // of 0 means there is no field holding a variable length.
    class_addattr(k, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(Tinted, bgcolor))));
    class_attr_addattr_parse(k, "bgcolor", "label", gensym("symbol"), 0, "Background Color");
    // This is what makes the attribute a global default. The text is parsed into four atoms, and
    // the default is named after class and attribute: dftest_tinted_bgcolor.
    class_attr_addattr_parse(k, "bgcolor", "defaultname", gensym("atom"), 0, "0.5 0.5 0.5 1.");
    // Registered under "box", the namespace the object_new calls below look in, and only after its
    // attributes are complete.
    class_register(gensym("box"), k);
    tintedClass = k;
}

// A count of 0 gives an empty list and never reads av, which may then be null.
std::vector<double> numbers(t_atom_long ac, const t_atom *av) {
    std::vector<double> out;
    for (t_atom_long i = 0; i < ac; ++i) out.push_back(atom_getfloat(av + i));
    return out;
}

std::vector<double> defaultOf(t_object *x) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    char owned = 0;
    // A failure gives an empty list, which can equal none of the four-number values the tests
    // expect.
    if (defaults_getattrdefault(x, gensym("bgcolor"), &ac, &av, &owned) != KERNEL_ERR_NONE) return {};
    std::vector<double> out = numbers(ac, av);
    // The call says through owned whether the atoms are the caller's. They are freed only then,
    // since otherwise they belong to someone else.
    if (owned) sysmem_freeptr(av);
    return out;
}

std::vector<double> valueOf(t_object *x) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // With av null the call allocates the atoms, so this copy is always the caller's to free.
    object_attr_getvalueof(x, gensym("bgcolor"), &ac, &av);
    std::vector<double> out = numbers(ac, av);
    sysmem_freeptr(av);
    return out;
}

std::vector<double> prototypeValue() {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // The atoms are read where they lie in the prototype dictionary, which keeps them, so they are
    // not freed here.
    dictionary_getatoms(dictionary_prototypefromclass(tintedClass), gensym("bgcolor"), &ac, &av);
    return numbers(ac, av);
}

void setColor(t_object *x, std::vector<double> rgba) {
    std::vector<t_atom> atoms(rgba.size());
    for (size_t i = 0; i < rgba.size(); ++i) atom_setfloat(&atoms[i], rgba[i]);
    // Goes through the attribute's setter, as any client would, and not into the struct's field.
    object_attr_setvalueof(x, gensym("bgcolor"), t_atom_long(atoms.size()), atoms.data());
}

// A message to "defs" as a message box would send it.
void tellDefs(const char *selector, std::vector<double> values) {
    // With no values the message is sent with a count of 0, as "defaultdefaults" is.
    std::vector<t_atom> atoms(values.size());
    for (size_t i = 0; i < values.size(); ++i) atom_setfloat(&atoms[i], values[i]);
    t_atom rv;
    // The global defaults object is bound to the symbol "defs", so its s_thing is the receiver.
    // The selector is either a command or the name of a default.
    object_method_typed(gensym("defs")->s_thing, gensym(selector), t_atom_long(atoms.size()), atoms.data(), &rv);
}

// Listens to the global defaults object.
struct Listener {
    t_object ob;
    int heard;
};
t_class *listenerClass = nullptr;
void *listenerNotify(Listener *x, t_symbol *, t_symbol *msg, void *, void *) {
    // Other notifications are passed over, so the count is of changed defaults alone.
    if (msg == gensym("defaultvaluechanged")) ++x->heard;
    return nullptr;
}

class ObjectDefaults : public ::testing::Test {
protected:
    // Both classes are made once and reused. The listener's class needs no constructor, as the
    // test allocates it with object_alloc.
    void SetUp() override {
        registerTinted();
        if (!listenerClass) {
            listenerClass = class_new("dftest_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
            class_addmethod(listenerClass, reinterpret_cast<method>(listenerNotify), "notify", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), listenerClass);
        }
    }
    // The defaults are shared by the whole process, so the factory values are put back after each
    // test, even one that failed halfway.
    void TearDown() override { tellDefs("defaultdefaults", {}); }
};

TEST_F(ObjectDefaults, ADefaultSetGoesToNewObjectsAndToThoseStillHoldingTheOldOne) {
    t_object *plain = static_cast<t_object *>(object_new(gensym("box"), gensym("dftest_tinted")));
    t_object *own = static_cast<t_object *>(object_new(gensym("box"), gensym("dftest_tinted")));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(defaultOf(plain), (std::vector<double>{0.5, 0.5, 0.5, 1})) << "registered from the class";
    // Writing the very value of the default still counts as default in the check below: the values
    // are compared, and it does not matter that one was set.
    setColor(plain, {0.5, 0.5, 0.5, 1});
    setColor(own, {0, 0, 1, 1});
    EXPECT_EQ(object_attr_isdefault(plain, gensym("bgcolor")), 1);
    EXPECT_EQ(object_attr_isdefault(own, gensym("bgcolor")), 0);
    auto *listener = static_cast<Listener *>(object_alloc(listenerClass));
    object_attach_byptr(listener, defaults_get());

    // One message with four numbers is one change, so the listener hears it once.
    tellDefs("dftest_tinted_bgcolor", {1, 0, 0, 1});
    EXPECT_EQ(listener->heard, 1);
    EXPECT_EQ(defaultOf(plain), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(prototypeValue(), (std::vector<double>{1, 0, 0, 1})) << "new objects are made with it";
    // What a change tells the objects that follow it.
    const std::vector<t_atom> oldv = [] {
        // The old value as atoms, 0.5 0.5 0.5 1: what an object must still hold to be given the
        // new one.
        std::vector<t_atom> a(4);
        for (int i = 0; i < 4; ++i) atom_setfloat(&a[size_t(i)], i == 3 ? 1 : 0.5);
        return a;
    }();
    std::vector<t_atom> newv(4);
    for (int i = 0; i < 4; ++i) atom_setfloat(&newv[size_t(i)], i == 0 || i == 3 ? 1 : 0);
    // In order: the sender, the old count and atoms, the attribute, the class, the new count and
    // atoms, and the default's name. The record only borrows the atom arrays, so both must live
    // through the calls below.
    const t_defaults_change change{defaults_get(), 4, const_cast<t_atom *>(oldv.data()), gensym("bgcolor"),
                                   gensym("dftest_tinted"), 4, newv.data(), gensym("dftest_tinted_bgcolor")};
    // These two objects sit in no patcher that would pass the change on, so they are told by hand.
    // The first holds the old grey and takes red; the second holds blue, which differs from the
    // old value, and keeps it.
    defaults_updateifunchanged(plain, &change);
    defaults_updateifunchanged(own, &change);
    EXPECT_EQ(valueOf(plain), (std::vector<double>{1, 0, 0, 1})) << "it held the old default";
    EXPECT_EQ(valueOf(own), (std::vector<double>{0, 0, 1, 1})) << "a value of its own stays";

    tellDefs("defaultdefaults", {});
    EXPECT_EQ(defaultOf(plain), (std::vector<double>{0.5, 0.5, 0.5, 1})) << "the factory value is back";
    EXPECT_EQ(prototypeValue(), (std::vector<double>{0.5, 0.5, 0.5, 1}));
    // Putting the factory values back is heard as well: one for the red, one for the return to
    // grey.
    EXPECT_EQ(listener->heard, 2);
    tellDefs("nosuchclass_bgcolor", {1, 1, 1, 1});
    EXPECT_EQ(listener->heard, 2) << "a name that is no default changes nothing";
    // Detached before it is freed, as the defaults object lives on and would keep a client that is
    // gone.
    object_detach_byptr(listener, defaults_get());
    object_free(listener);
    object_free(plain);
    object_free(own);
}

TEST_F(ObjectDefaults, TheUsersValuesOutliveARunInTheDefaultsFile) {
    tellDefs("dftest_tinted_bgcolor", {0, 1, 0, 1});
    defaults_save();
    // Black replaces green in memory after the save. If green is seen after the load, it can only
    // have come from the file.
    tellDefs("dftest_tinted_bgcolor", {0, 0, 0, 1});
    defaults_load();
    t_object *x = static_cast<t_object *>(object_new(gensym("box"), gensym("dftest_tinted")));
    EXPECT_EQ(defaultOf(x), (std::vector<double>{0, 1, 0, 1})) << "read back from the file";
    t_dictionary *file = nullptr;
    ASSERT_EQ(preferences_readdictionary("defaults.tesseldefaults", &file), KERNEL_ERR_NONE);
    t_object *inner = nullptr;
    // The file keeps the values one level down, in a dictionary named "defaults". That inner one
    // belongs to the file's dictionary, so freeing the outer one below is enough.
    dictionary_getdictionary(file, gensym("defaults"), &inner);
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(inner), gensym("dftest_tinted_bgcolor")));
    object_free(file);
    object_free(x);
}

TEST_F(ObjectDefaults, SettingsFileNamesThatWouldLeaveTheirFolderAreRefused) {
    // Blue is the marker: it is not the factory value, so a skin that was loaded, or a reset,
    // would show as another colour.
    tellDefs("dftest_tinted_bgcolor", {0, 0, 1, 1});
    t_object *x = static_cast<t_object *>(object_new(gensym("box"), gensym("dftest_tinted")));
    // Tries a step to the parent folder, with and without a name after it, and both kinds of path
    // separator.
    for (const char *name : {"../defaults", "a/b", "a\\\\b", "..", ""}) {
        t_atom a;
        atom_setsym(&a, gensym(name));
        t_atom rv;
        object_method_typed(gensym("defs")->s_thing, gensym("loadskin"), 1, &a, &rv);
        EXPECT_EQ(defaultOf(x), (std::vector<double>{0, 0, 1, 1})) << name;
    }
    object_free(x);
}

class DefaultsInPatchers : public tessel::test::EditingTest {
protected:
    void SetUp() override { registerTinted(); }
    void TearDown() override {
        // The order matters: the defaults go back while the test's patchers still exist, and only
        // then does the base class free them.
        tellDefs("defaultdefaults", {});
        EditingTest::TearDown();
    }
};

// A patcher told of a change by a defaults object of its own: its box's
// object still holding the old value takes the new one.
TEST_F(DefaultsInPatchers, APatcherToldOfAChangeLetsItsBoxesFollow) {
    t_object *p = make(tessel::test::patcherWith({tessel::test::objectBox("t", "dftest_tinted", 20, 20)}));
    ASSERT_NE(p, nullptr);
    t_object *inside = jbox_get_object(box(p, "t"));
    ASSERT_NE(inside, nullptr);
    // Makes sure the box really holds the test's class before its colour is used.
    ASSERT_EQ(object_classname(inside), gensym("dftest_tinted"));
    setColor(inside, {0.5, 0.5, 0.5, 1});
    std::vector<t_atom> oldv(4), newv(4);
    for (int i = 0; i < 4; ++i) {
        // The old value is 0.5 0.5 0.5 1, the same as set on the object above, and the new one is
        // green, 0 1 0 1. If the old value did not match, the object would keep its grey.
        atom_setfloat(&oldv[size_t(i)], i == 3 ? 1 : 0.5);
        atom_setfloat(&newv[size_t(i)], i == 1 || i == 3 ? 1 : 0);
    }
    // A separate defaults object, so the global one is neither changed nor heard in this test.
    t_object *local = defaults_new();
    t_defaults_change change{local, 4, oldv.data(), gensym("bgcolor"), gensym("dftest_tinted"), 4, newv.data(),
                             gensym("dftest_tinted_bgcolor")};
    // Sends the patcher what a notification carries: the namespace, the message, the sender and
    // its data. The patcher has to find the object in its box and pass the change on.
    object_method(p, gensym("notify"), gensym("nobox"), gensym("defaultvaluechanged"), local, &change);
    EXPECT_EQ(valueOf(inside), (std::vector<double>{0, 1, 0, 1}));
    object_free(local);
}

// As valueOf, but for an attribute of any name and length. The atoms are allocated by the call and
// freed here.
std::vector<double> numbersOn(t_object *x, const char *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, gensym(name), &ac, &av);
    std::vector<double> out = numbers(ac, av);
    sysmem_freeptr(av);
    return out;
}

t_symbol *attrAttrSym(t_object *x, const char *name, const char *key) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_attr_getvalueof(x, gensym(name), gensym(key), &ac, &av) != KERNEL_ERR_NONE) return nullptr;
    // The symbol is read before the atoms are freed; it stays good afterwards, as symbols live in
    // the kernel's table. A missing attribute or an empty value gives null.
    t_symbol *s = ac >= 1 && av ? atom_getsym(av) : nullptr;
    sysmem_freeptr(av);
    return s;
}

// Every default is an attribute of "defs", shown with its label, style and
// category, and set through it as the Object Defaults window sets it: a
// patcher made then takes the value, and when the factory values come
// back, that patcher, still holding the default, follows them.
TEST_F(DefaultsInPatchers, ADefaultSetAsAnAttributeGoesToANewPatcherAndIsTakenBackWithIt) {
    t_object *defs = defaults_get();
    ASSERT_NE(object_attr_get(defs, gensym("dftest_tinted_bgcolor")), nullptr) << "a class default is listed";
    EXPECT_EQ(attrAttrSym(defs, "dftest_tinted_bgcolor", "category"), gensym("dftest_tinted"));
    EXPECT_EQ(attrAttrSym(defs, "dftest_tinted_bgcolor", "label"), gensym("Background Color"));
    const char *key = "jpatcher_locked_bgcolor";
    ASSERT_NE(object_attr_get(defs, gensym(key)), nullptr);
    EXPECT_EQ(attrAttrSym(defs, key, "category"), gensym("Patcher"));
    EXPECT_EQ(attrAttrSym(defs, key, "style"), gensym("rgba"));
    // category_first is on the patcher's default but not on the class's, so its absence here is
    // expected.
    EXPECT_EQ(object_attr_attr_get(defs, gensym("dftest_tinted_bgcolor"), gensym("category_first")), nullptr);
    EXPECT_NE(object_attr_attr_get(defs, gensym(key), gensym("category_first")), nullptr);
    // Read from the object and not written out as numbers, so the test holds whatever the factory
    // colour is.
    const std::vector<double> factory = numbersOn(defs, key);
    ASSERT_EQ(factory.size(), 4u);

    std::vector<t_atom> red(4);
    for (int i = 0; i < 4; ++i) atom_setfloat(&red[size_t(i)], i == 0 || i == 3 ? 1 : 0);
    // Set as an attribute here, where the other tests send a message named after the default.
    ASSERT_EQ(object_attr_setvalueof(defs, gensym(key), 4, red.data()), KERNEL_ERR_NONE);
    EXPECT_EQ(numbersOn(defs, key), (std::vector<double>{1, 0, 0, 1}));
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    // The patcher's attribute has the default's name without the jpatcher_ in front. The patcher
    // was made after the change, so it starts out red.
    EXPECT_EQ(numbersOn(p, "locked_bgcolor"), (std::vector<double>{1, 0, 0, 1})) << "made with the default";
    EXPECT_EQ(object_attr_isdefault(p, gensym("locked_bgcolor")), 1);

    tellDefs("defaultdefaults", {});
    EXPECT_EQ(numbersOn(defs, key), factory);
    // No change record is built by hand this time: the patcher hears of the reset itself, and
    // since it still held red, the default until then, it goes back too.
    EXPECT_EQ(numbersOn(p, "locked_bgcolor"), factory) << "it held the default and follows its removal";
}

TEST(PatcherDefaults, ANamedValueIsCopiedIntoNoMoreRoomThanGiven) {
    // Not a real object: the address serves only as a key for the stored values. It must not be
    // given to a call that would look inside a patcher.
    t_object *patcher = reinterpret_cast<t_object *>(intptr_t(0x10));
    std::vector<t_atom> five(5);
    for (int i = 0; i < 5; ++i) atom_setlong(&five[size_t(i)], i + 1);
    // The address -1 stands for every patcher: a value stored under it answers for patchers that
    // have none of their own.
    EXPECT_EQ(patcher_setdefault(reinterpret_cast<t_object *>(intptr_t(-1)), gensym("pdtest"), 5, five.data()),
              KERNEL_ERR_NONE);
    t_atom room[3];
    // A mark just behind the two atoms that are offered below. A copy that went on to a third
    // would overwrite the 99 with 3.
    atom_setlong(room + 2, 99);
    t_atom_long n = 0;
    EXPECT_EQ(patcher_getdefault(patcher, gensym("pdtest"), &n, room, 2), KERNEL_ERR_NONE) << "every patcher's";
    // The full count of 5 is told although only two atoms were copied, so a caller must not read n
    // atoms without comparing n to its room.
    EXPECT_EQ(n, 5) << "the count it holds";
    EXPECT_EQ(atom_getlong(room + 1), 2);
    EXPECT_EQ(atom_getlong(room + 2), 99) << "nothing past the room";
    std::vector<t_atom> one(1);
    atom_setlong(one.data(), 7);
    patcher_setdefault(patcher, gensym("pdtest"), 1, one.data());
    EXPECT_EQ(patcher_getdefault(patcher, gensym("pdtest"), &n, room, 3), KERNEL_ERR_NONE);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(atom_getlong(room), 7) << "the patcher's own first";
    EXPECT_EQ(patcher_removedefault(patcher, gensym("pdtest")), KERNEL_ERR_NONE);
    // The first removal took the patcher's own value, so there is nothing left to remove. The
    // value shared by every patcher is not touched by it.
    EXPECT_EQ(patcher_removedefault(patcher, gensym("pdtest")), KERNEL_ERR_GENERIC);
    patcher_getdefault(patcher, gensym("pdtest"), &n, room, 3);
    EXPECT_EQ(atom_getlong(room), 1) << "every patcher's again";
    // The shared value would outlive the test, so it is removed as well; then neither place has an
    // answer and the lookup fails.
    patcher_removedefault(reinterpret_cast<t_object *>(intptr_t(-1)), gensym("pdtest"));
    EXPECT_EQ(patcher_getdefault(patcher, gensym("pdtest"), &n, room, 3), KERNEL_ERR_GENERIC);
}

} // namespace

namespace {

// A definition file names defaults of classes that need not be loaded: a
// definition without a class or an attribute is skipped, a default known
// already is left alone.
TEST(DefaultDefinitions, AFoldersDefinitionFilesBecomeDefaults) {
    // Makes dftest_tinted_bgcolor a known default before the file is read, so the third definition
    // meets one that exists.
    registerTinted();
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "dftest_definitions";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the folder is read.
    std::ofstream(dir / "plugin.json")
        << R"({"definitions": [{"class": "dftest_later", "attr": "ringcolor", "default": [0.1, 0.2, 0.3, 1.0],
               "label": "Ring Color", "style": "rgba"},
              {"class": "dftest_later", "default": 5},
              {"class": "dftest_tinted", "attr": "bgcolor", "default": [9, 9, 9, 9]}]})";
    char name[MAX_PATH_CHARS];
    t_pathid folder = 0;
    ASSERT_EQ(path_frompathname(dir.string().c_str(), &folder, name), 0);
    tessel::editing::defaults_readdefinitions(folder);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // This is the library's function and not the helper above: it takes the default's full name
    // and hands out atoms the caller frees. No class dftest_later was ever registered here, and
    // the default exists all the same.
    ASSERT_EQ(tessel::editing::defaultOf(defaults_get(), gensym("dftest_later_ringcolor"), &ac, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(numbers(ac, av), (std::vector<double>{0.1, 0.2, 0.3, 1}));
    sysmem_freeptr(av);
    ASSERT_EQ(tessel::editing::defaultOf(defaults_get(), gensym("dftest_tinted_bgcolor"), &ac, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(numbers(ac, av), (std::vector<double>{0.5, 0.5, 0.5, 1})) << "the class's own stays";
    sysmem_freeptr(av);
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// A class's defaults written as a definition file read back as the same
// definitions; a class with none writes nothing; an unknown class, or no
// definitions folder to write into, is told on the console.
TEST(DefaultDefinitions, AClassDumpedIsReadBackAsItsDefinitions) {
    registerTinted();
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "dftest_dumped";
    // Clears what an earlier run may have left, or the check further down that no file was written
    // could fail for an old one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    char name[MAX_PATH_CHARS];
    t_pathid folder = 0;
    ASSERT_EQ(path_frompathname(dir.string().c_str(), &folder, name), 0);
    ASSERT_TRUE(tessel::editing::defaults_dumpclass(tintedClass, folder));
    t_dictionary *file = nullptr;
    ASSERT_EQ(dictionary_read("dftest_tinted.tesseldefines", folder, &file), KERNEL_ERR_NONE);
    t_atom_long n = 0;
    t_atom *defs = nullptr;
    ASSERT_EQ(dictionary_getatoms(file, gensym("definitions"), &n, &defs), KERNEL_ERR_NONE);
    ASSERT_EQ(n, 1);
    ASSERT_TRUE(atomisdictionary(defs));
    // Borrowed from the file's dictionary, as are the atoms read from it below. They are used up
    // before object_free(file), which takes them along.
    auto *def = reinterpret_cast<t_dictionary *>(defs[0].a_w.w_obj);
    t_symbol *cls = nullptr, *attr = nullptr, *label = nullptr;
    dictionary_getsym(def, gensym("class"), &cls);
    dictionary_getsym(def, gensym("attr"), &attr);
    dictionary_getsym(def, gensym("label"), &label);
    EXPECT_EQ(cls, gensym("dftest_tinted"));
    EXPECT_EQ(attr, gensym("bgcolor"));
    EXPECT_EQ(label, gensym("Background Color")) << (label ? label->s_name : "null");
    EXPECT_FALSE(dictionary_hasentry(def, gensym("style"))) << "no style: no entry";
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(def, gensym("default"), &ac, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(numbers(ac, av), (std::vector<double>{0.5, 0.5, 0.5, 1}));
    object_free(file);

    // Has the same attribute at the same offset but no defaultname, so it has no default to dump.
    // It is not registered, which is why it can be freed again below.
    t_class *plain = class_new("dftest_plain", nullptr, nullptr, int32_t(sizeof(Tinted)), nullptr, 0);
    class_addattr(plain, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(Tinted, bgcolor))));
    // False tells that nothing was written, and the next check makes sure that not even an empty
    // file was left.
    EXPECT_FALSE(tessel::editing::defaults_dumpclass(plain, folder));
    EXPECT_FALSE(std::filesystem::exists(dir / "dftest_plain.tesseldefines"));
    class_free(plain);
    // Made just before the message is sent, so it catches the console text of that call.
    tessel::test::ConsoleCapture console;
    t_atom unknown;
    atom_setsym(&unknown, gensym("dftest_no_such_class"));
    // Sent by name, as a message box would, so the class is looked up from a symbol. The direct
    // calls above take a class pointer and cannot meet an unknown one.
    object_method_typed(defaults_get(), gensym("dumpclass"), 1, &unknown, nullptr);
    EXPECT_TRUE(console.mentions("defaults dump: unknown class dftest_no_such_class"));
    std::filesystem::remove_all(dir);
}

} // namespace
