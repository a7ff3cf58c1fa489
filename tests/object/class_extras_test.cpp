/*
 * Exercises what a class can carry beside its methods: keyed extras, sticky attributes,
 * adornments, a file path, generated get messages and the name of its file attribute. Each test
 * builds a class around Item under a name of its own, changes it and reads the result back through
 * lookups. One test also messages a live instance, whose reply passes through itemDumpout into the
 * shared list dumped. Tests that register their class leave it in its namespace; the others end
 * with class_free.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/class_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/method_object.h"
#include "tessel/object/object.h"
#include "tessel/object/typed_call_family.h"

namespace {

// The t_object header comes first, so a pointer to an Item and one to its ob hold the same
// address. The attributes below reach foo and hidden by offsetof.
struct Item {
    t_object ob;
    int32_t foo;
    int32_t hidden;
};

std::vector<std::string> dumped;

void *itemDumpout(Item *, t_symbol *s, t_atom_long ac, t_atom *av) {
    // With no atoms the value is written as -1 and av is not read. One atom holding 17 under the
    // symbol foo gives "foo 1 17".
    dumped.push_back(std::string(s->s_name) + " " + std::to_string(ac) + " " +
                     std::to_string(ac > 0 ? atom_getlong(av) : -1));
    return nullptr;
}
void *itemBang(Item *) { return nullptr; }

t_class *newItemClass(const char *name) {
    t_class *k = class_new(name, nullptr, nullptr, int32_t(sizeof(Item)), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(itemDumpout), "dumpout", ATOMTYPE_CANT, 0);
    return k;
}

t_object *longAttr(const char *name, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return attribute_new_atoms(name, gensym("long"), 0, 1, &a);
}

// -1 stands for a missing attribute, so the tests store other values. Asking object_attr_get first
// keeps a missing attribute apart from one that holds 0.
t_atom_long attrOfAttr(t_object *attr, const char *name) {
    return object_attr_get(attr, gensym(name)) ? object_attr_getlong(attr, gensym(name)) : -1;
}

} // namespace

TEST(ClassExtras, StoreFlagsRefusesNullsAndStoreReplaces) {
    t_class *c = newItemClass("extras_test_store");
    t_object *value = longAttr("v", 1);
    EXPECT_EQ(class_extra_storeflags(c, gensym("k"), nullptr, 0), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(class_extra_lookup(c, gensym("k")), nullptr);
    EXPECT_EQ(class_extra_storeflags(nullptr, gensym("k"), value, 0), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(class_extra_store(c, gensym("k"), value), 0);
    EXPECT_EQ(class_extra_lookup(c, gensym("k")), value);
    t_object *other = longAttr("w", 2);
    EXPECT_EQ(class_extra_store(c, gensym("k"), other), 0); // the owned value before it goes
    EXPECT_EQ(class_extra_lookup(c, gensym("k")), other);
    EXPECT_EQ(class_extra_lookup(nullptr, gensym("k")), nullptr);
    class_free(c);
}

TEST(ClassExtras, StickyAttributesReachEachAttributeWhileTheyHold) {
    t_class *c = newItemClass("extras_test_sticky");
    t_symbol *cat = gensym("sticky_attr");
    ASSERT_EQ(class_sticky(c, cat, gensym("category"), longAttr("category", 1)), 0);
    ASSERT_EQ(class_sticky(c, cat, gensym("other"), longAttr("other", 2)), 0);
    t_object *first = attr_offset_new("first", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Item, foo)));
    class_addattr(c, first);
    // Clearing a name touches later additions alone: first keeps both values, while second is left
    // with other = 2.
    class_sticky_clear(c, cat, gensym("category"));
    t_object *second = attr_offset_new("second", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Item, foo)));
    class_addattr(c, second);
    // The name "all" drops the whole category, so third gets nothing and the extra kept under the
    // category's symbol is gone too.
    EXPECT_EQ(class_sticky_clear(c, cat, gensym("all")), 0);
    t_object *third = attr_offset_new("third", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Item, foo)));
    class_addattr(c, third);

    EXPECT_EQ(attrOfAttr(first, "category"), 1);
    EXPECT_EQ(attrOfAttr(first, "other"), 2);
    EXPECT_EQ(attrOfAttr(second, "category"), -1);
    EXPECT_EQ(attrOfAttr(second, "other"), 2);
    EXPECT_EQ(attrOfAttr(third, "other"), -1);
    EXPECT_EQ(class_extra_lookup(c, cat), nullptr);
    // A category that is gone has nothing to clear by name.
    EXPECT_EQ(class_sticky_clear(c, cat, gensym("other")), KERNEL_ERR_GENERIC);
    EXPECT_EQ(class_sticky(c, cat, nullptr, first), KERNEL_ERR_INVALID_PTR);
    class_free(c);
}

TEST(ClassExtras, StickyMethodAttributesReachMethodObjects) {
    t_class *c = newItemClass("extras_test_sticky_method");
    class_sticky(c, gensym("sticky_method"), gensym("undocumented"), longAttr("undocumented", 1));
    class_addmethod(c, reinterpret_cast<method>(itemBang), "bang", 0);
    // A null name clears the category as well. bang was added before this point and keeps its
    // mark; plain comes after and has none.
    class_sticky_clear(c, gensym("sticky_method"), nullptr);
    class_addmethod(c, reinterpret_cast<method>(itemBang), "plain", 0);
    class_register(gensym("nobox"), c);
    auto *bang = reinterpret_cast<t_object *>(class_getmethod_object(c, gensym("bang")));
    auto *plain = reinterpret_cast<t_object *>(class_getmethod_object(c, gensym("plain")));
    ASSERT_NE(bang, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(attrOfAttr(bang, "undocumented"), 1);
    EXPECT_EQ(attrOfAttr(plain, "undocumented"), -1);
}

TEST(ClassExtras, AdornmentsAreKeptByTheirClassName) {
    t_class *c = newItemClass("extras_test_adorn");
    // The attribute is called a, but the key that finds it is attribute, the name of the object's
    // own class.
    t_object *adornment = longAttr("a", 1);
    EXPECT_EQ(class_addadornment(c, nullptr), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(class_addadornment(c, adornment), 0);
    EXPECT_EQ(class_adornment_get(c, gensym("attribute")), adornment);
    EXPECT_EQ(class_adornment_get(c, gensym("other")), nullptr);
    class_free(c);
}

TEST(ClassExtras, ThePathOfTheClassFile) {
    t_class *c = newItemClass("extras_test_path");
    EXPECT_EQ(class_getpath(c), 0);
    EXPECT_EQ(class_setpath(nullptr, -3), KERNEL_ERR_GENERIC);
    EXPECT_EQ(class_setpath(c, -3), 0);
    EXPECT_EQ(class_getpath(c), -3);
    // A path alone is not enough: the answer stays 0 until the class is registered in box, and
    // then turns to 1.
    EXPECT_EQ(class_box_fromfile(gensym("extras_test_path")), 0);
    class_register(gensym("box"), c);
    EXPECT_EQ(class_box_fromfile(gensym("extras_test_path")), 1);
    EXPECT_EQ(class_box_fromfile(gensym("extras_test_unknown")), 0);
}

TEST(ClassExtras, DumpoutWrapAddsAGetMessageForEachReadableAttribute) {
    t_class *c = newItemClass("extras_test_dump");
    // With no attributes yet there is nothing to wrap and the call fails, so attributes have to be
    // added before the wrap.
    EXPECT_EQ(class_dumpout_wrap(c), KERNEL_ERR_GENERIC);
    class_addattr(c, attr_offset_new("foo", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Item, foo))));
    class_addattr(c, attr_offset_new("hidden", gensym("long"), ATTR_FLAG_USER_NO_GET, nullptr, nullptr,
                                     int32_t(offsetof(Item, hidden))));
    ASSERT_EQ(class_dumpout_wrap(c), 0);
    class_register(gensym("nobox"), c);
    EXPECT_NE(class_messlist_lookup(c, gensym("getfoo")), nullptr);
    EXPECT_EQ(class_messlist_lookup(c, gensym("gethidden")), nullptr);

    auto *x = static_cast<Item *>(object_alloc(c));
    x->foo = 17;
    dumped.clear();
    // getfoo reads foo through its offset and answers by calling dumpout with the symbol foo and
    // one atom, 17. The comparison covers the whole list, so an entry left from earlier would fail
    // it.
    typedmess(&x->ob, gensym("getfoo"), 0, nullptr);
    EXPECT_EQ(dumped, (std::vector<std::string>{"foo 1 17"}));
    freeobject(&x->ob);
}

TEST(ClassExtras, ABoxClassNamesItsFileAttribute) {
    t_class *c = newItemClass("extras_test_file");
    class_addattr(c, attr_offset_new("name", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Item, foo))));
    class_addattr(c, attr_offset_new("source", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Item, hidden))));
    class_attr_addattr_parse(c, "name", "style", gensym("symbol"), 0, "filename");
    // The style must match in full: name comes first and its style begins with the same letters,
    // yet source is chosen. The extra holds the attribute's name as a symbol, not the attribute
    // object.
    class_attr_addattr_parse(c, "source", "style", gensym("symbol"), 0, "file");
    class_register(gensym("box"), c);
    EXPECT_EQ(class_extra_lookup(c, gensym("file")), gensym("source"));

    t_class *plain = newItemClass("extras_test_nofile");
    class_addattr(plain, attr_offset_new("foo", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Item, foo))));
    class_register(gensym("box"), plain);
    EXPECT_EQ(class_extra_lookup(plain, gensym("file")), nullptr);
}
