// Reference pages: the page name a class maps to, the documentation flags of
// a method or attribute for its owner, the page name an object answers, and
// the class reference queries, which answer null in this runtime.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "browser/refpage.h"
#include "support/console_capture.h"
#include "tessel/files/nametable.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using tessel::test::ConsoleCapture;

namespace {

// An item carrying the documentation flags as its own attributes, and an
// owner whose help name a test chooses (a class without "helpname" too).
struct Item {
    // The item is allocated by size and cast, and the tests pass &item->ob wherever a t_object is
    // wanted, so the object header has to stay the first member.
    t_object ob;
    t_atom_long undocumented, obsolete, groupreference;
    // The number of names in use in undocumentedfor. The array attribute is built from both
    // offsets, so the two fields must be kept in step. The 40 places are more than the 32 that are
    // read, which leaves room to put a name past that limit.
    t_atom_long forCount;
    t_symbol *undocumentedfor[40];
};

struct Owner {
    t_object ob;
};

// The "helpname" method reads this pointer at each call, so a test can change what an existing
// owner answers without making a new one.
const char *ownerHelpName = "";

// The class is built on the first call and held in a static, so later calls give the same class
// and never register the name twice.
t_class *itemClass() {
    static t_class *c = [] {
        t_class *k = class_new("refpage_test_item", nullptr, nullptr, int32_t(sizeof(Item)), nullptr, 0);
        class_addattr(k, attr_offset_new("undocumented", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Item, undocumented))));
        class_addattr(k, attr_offset_new("obsolete", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Item, obsolete))));
        class_addattr(k, attr_offset_new("groupreference", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Item, groupreference))));
        class_addattr(k, attr_offset_array_new("undocumentedfor", gensym("symbol"), 40, 0, nullptr, nullptr,
                                               int32_t(offsetof(Item, forCount)), int32_t(offsetof(Item, undocumentedfor))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_class *ownerClass(bool withHelpName) {
    static t_class *plain = nullptr, *named = nullptr;
    // The reference picks one of two cached classes, so the assignment below fills the right
    // static and each variant is registered once.
    t_class *&c = withHelpName ? named : plain;
    if (!c) {
        c = class_new(withHelpName ? "refpage_test_named" : "refpage_test_plain", nullptr, nullptr,
                      int32_t(sizeof(Owner)), nullptr, 0);
        if (withHelpName)
            class_addmethod(c, reinterpret_cast<method>(+[](Owner *, char *name) {
                                std::strcpy(name, ownerHelpName);
                                return static_cast<void *>(nullptr);
                            }),
                            "helpname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

// Tests set only the flag they are about and count on the others starting at zero, as the first
// groupreference check below shows.
Item *newItem() { return static_cast<Item *>(object_alloc(itemClass())); }

// The item's "undocumentedfor": the given symbol at the 1-based place,
// other names before it.
void undocumentedForAt(Item *item, int place, const char *name) {
    // With place 33 the loop fills indexes 0 to 32 and the next step overwrites index 32 with the
    // wanted name, so it is the last of 33 entries. The place must lie between 1 and 40, since 0
    // would write before the array.
    item->forCount = place;
    for (int i = 0; i < place; ++i) item->undocumentedfor[i] = gensym(("other" + std::to_string(i)).c_str());
    item->undocumentedfor[place - 1] = gensym(name);
}

} // namespace

TEST(ReferencePages, ClassNamesResolveToTheirPages) {
    nametab_add(gensym("wft.qt.grab"), gensym("wft.qt.grab"), gensym("grabber"));
    nametab_add(gensym("refpage_aliased"), gensym("refpage_aliased"), gensym("refpage_page"));
    struct Case {
        const char *name, *page;
    } cases[] = {
        {"jpatcher", "patcher"},
        {"wft.qt.grab", "wft.qt.grab"}, // keeps its name whatever its alias
        {"refpage_aliased", "refpage_page"},
        {"refpage_without_alias", "refpage_without_alias"},
    };
    // Symbols are interned, so equal names give the same pointer and comparing the pointers is
    // enough.
    for (const Case &c : cases) EXPECT_EQ(refpage_classname_resolve(gensym(c.name)), gensym(c.page)) << c.name;
}

TEST(ReferencePages, AMethodIsUndocumentedByItsFlagsOrForTheOwnersHelpName) {
    t_object *named = static_cast<t_object *>(object_alloc(ownerClass(true)));
    t_object *plain = static_cast<t_object *>(object_alloc(ownerClass(false)));
    ownerHelpName = "counter";

    Item *obsolete = newItem();
    // The obsolete flag alone makes the method undocumented; no name list is set on this item.
    obsolete->obsolete = 1;
    EXPECT_EQ(object_refpage_method_is_undocumented(named, &obsolete->ob), 1);

    Item *listed = newItem();
    undocumentedForAt(listed, 1, "counter");
    EXPECT_EQ(object_refpage_method_is_undocumented(named, &listed->ob), 1);
    // An owner without a help name documents everything its flags allow.
    EXPECT_EQ(object_refpage_method_is_undocumented(plain, &listed->ob), 0);
    // The same owner and item now give 0, because an empty help name matches nothing in the list.
    ownerHelpName = "";
    EXPECT_EQ(object_refpage_method_is_undocumented(named, &listed->ob), 0);
    ownerHelpName = "counter";

    // Only the first 32 names of the list are read.
    Item *far = newItem();
    // Place 32 is index 31, the last one read. Place 33 is index 32, where the same name no longer
    // counts although forCount covers it.
    undocumentedForAt(far, 32, "counter");
    EXPECT_EQ(object_refpage_method_is_undocumented(named, &far->ob), 1);
    undocumentedForAt(far, 33, "counter");
    EXPECT_EQ(object_refpage_method_is_undocumented(named, &far->ob), 0);

    Item *grouped = newItem();
    // The owner may be null here: the answer follows the item's own groupreference flag.
    EXPECT_EQ(object_refpage_method_is_groupreference(nullptr, &grouped->ob), 0);
    grouped->groupreference = 1;
    EXPECT_EQ(object_refpage_method_is_groupreference(nullptr, &grouped->ob), 1);

    for (t_object *o : {named, plain, &obsolete->ob, &listed->ob, &far->ob, &grouped->ob}) object_free(o);
}

TEST(ReferencePages, APageNameComesFromTheObjectsOwnMethod) {
    t_object *plain = static_cast<t_object *>(object_alloc(ownerClass(false)));
    // The buffer starts with known text so the test can tell that an owner without the method
    // leaves it untouched, besides answering null.
    char buffer[512] = "kept";
    EXPECT_EQ(object_getrefpagename(plain, buffer), nullptr);
    EXPECT_STREQ(buffer, "kept");
    object_free(plain);
}

TEST(ReferencePages, NoClassReferenceIsKept) {
    t_object *plain = static_cast<t_object *>(object_alloc(ownerClass(false)));
    EXPECT_EQ(object_refpage_get_class_info_fromclassname(gensym("patcher")), nullptr);
    EXPECT_EQ(object_refpage_get_class_info(plain), nullptr);
    EXPECT_EQ(refpage_object_classname(plain), nullptr);
    object_free(plain);
}

TEST(ReferencePages, CleanupWithoutTheApplicationObjectOnlyWarns) {
    t_symbol *app = gensym("tessel");
    // The symbol's binding is shared by the whole process, so it is saved, cleared only for the
    // call, and put back before the check for the sake of later tests.
    void *bound = app->s_thing;
    app->s_thing = nullptr;
    // The capture must exist before the cleanup runs, or the warning would not be recorded.
    ConsoleCapture console;
    tessel::browser::refpage_cleanup();
    app->s_thing = bound;
    EXPECT_TRUE(console.mentions("killjargon")) << "the send says it found no object";
}
