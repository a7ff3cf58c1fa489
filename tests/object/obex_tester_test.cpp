/*
 * Builds instances of two registered classes, obex_tester and obex_tester_subclass, from text
 * arguments and checks them from outside through attributes, messages and console output.
 * Attribute values and attributes of attributes are turned into text by small helpers, so each
 * expectation is a plain string comparison. The message tests install their console capture after
 * construction and then compare posted lines by position, which makes the order of the sends part
 * of the test. Each test frees the object it made, in one case by sending it a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/class_record.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/method_object.h"
#include "tessel/object/object.h"
#include "support/atom_text.h"

using tessel::test::ConsoleCapture;
using tessel::test::DebugOutputCapture;

namespace {

using tessel::test::textOf;

std::string valueOf(void *x, const char *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, gensym(name), &ac, &av) != 0) return "<none>";
    std::string s = textOf(ac, av);
    sysmem_freeptr(av);
    return s;
}

std::string attrOfAttr(void *x, const char *attr, const char *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_attr_getvalueof(x, gensym(attr), gensym(name), &ac, &av) != 0) return "<none>";
    std::string s = textOf(ac, av);
    sysmem_freeptr(av);
    return s;
}

// With null args the count stays 0 and the constructor runs without arguments. The parsed atoms
// are released as soon as construction returns, so the tests below also depend on the object
// holding its own copies of the values.
void *makeTester(const char *cls, const char *args) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (args) atom_setparse(&ac, &av, args);
    void *x = object_new_typed(gensym("nobox"), gensym(cls), ac, av);
    sysmem_freeptr(av);
    return x;
}

} // namespace

// Two attributes are overridden by the arguments and the other four show their defaults, so a
// mix-up between the two sources would show in the texts.
TEST(ObexTester, DefaultsAndArgumentsComeThroughItsDictionary) {
    void *x = makeTester("obex_tester", "@attrint 7 @attrsym hello");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(valueOf(x, "attrchar"), "5");
    EXPECT_EQ(valueOf(x, "attrint"), "7");
    EXPECT_EQ(valueOf(x, "attrfloat"), "27.");
    EXPECT_EQ(valueOf(x, "attrsym"), "hello");
    EXPECT_EQ(valueOf(x, "attrintarray"), "0 10 20 30");
    // One array mixes symbols, an integer and a float; the text keeps them apart because a float
    // prints with its point, as in "39.".
    EXPECT_EQ(valueOf(x, "attratomarray"), "wacky 2 39. stuff");
    // What came from the dictionary does not count as set since creation.
    auto flags = t_atom_long(intptr_t(object_method(object_attr_get(x, gensym("attrint")), gensym("getflags"))));
    EXPECT_FALSE(flags & ATTR_FLAG_SET_SINCE_CREATION);
    // The char attribute's own accessors keep the low byte.
    object_attr_setlong(x, gensym("attrchar"), 0x1FF);
    // 0x1FF is 511; keeping the low byte leaves 0xFF, which reads back as 255.
    EXPECT_EQ(valueOf(x, "attrchar"), "255");
    freeobject(static_cast<t_object *>(x));
}

TEST(ObexTester, StickyCategoriesMarkTheAttributesDeclaredUnderThem) {
    t_class *c = class_findbyname(gensym("nobox"), gensym("obex_tester"));
    ASSERT_NE(c, nullptr);
    // Comparing the masked value with 0x6 requires both bits; a plain truth test would pass with
    // one of them.
    EXPECT_EQ(c->flags & 0x6, 0x6u);
    EXPECT_EQ(c->obex_offset, 32);
    void *x = makeTester("obex_tester", nullptr);
    ASSERT_NE(x, nullptr);
    // The two sticky attributes start and stop independently: "category" changes from group1 to
    // group2 and ends before attrintarray, while "anotherthing" runs on through attrintarray and
    // ends before attratomarray. The added quotes are part of the expected text, since that symbol
    // contains spaces.
    struct Case {
        const char *attr, *category, *another;
    } cases[] = {
        {"attrchar", "group1", "\"so damn sticky\""}, {"attrint", "group1", "\"so damn sticky\""},
        {"attrfloat", "group2", "\"so damn sticky\""}, {"attrsym", "group2", "\"so damn sticky\""},
        {"attrintarray", "<none>", "\"so damn sticky\""}, {"attratomarray", "<none>", "<none>"},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(attrOfAttr(x, k.attr, "category"), k.category) << k.attr;
        EXPECT_EQ(attrOfAttr(x, k.attr, "anotherthing"), k.another) << k.attr;
    }
    EXPECT_EQ(attrOfAttr(x, "attrchar", "save"), "1");
    EXPECT_EQ(attrOfAttr(x, "attratomarray", "squigglestuff"), "0 1. 2. 3. 4. five 6 seven 8.");

    // Gives -1 both when the selector has no method object and when that object lacks the
    // attribute, so the -1 expected for "bang" covers either case.
    auto mattr = [c](const char *sel, const char *name) {
        auto *mo = reinterpret_cast<t_object *>(class_getmethod_object(c, gensym(sel)));
        return mo && object_attr_get(mo, gensym(name)) ? object_attr_getlong(mo, gensym(name)) : -1;
    };
    EXPECT_EQ(mattr("myhiddenmess", "undocumented"), 1);
    EXPECT_EQ(mattr("myhiddenmess", "obsolete"), 1);
    EXPECT_EQ(mattr("cant", "documentable"), 1);
    EXPECT_EQ(mattr("bang", "documentable"), -1);
    freeobject(static_cast<t_object *>(x));
}

TEST(ObexTester, EachMessageFormPostsItsText) {
    void *x = makeTester("obex_tester", nullptr);
    ASSERT_NE(x, nullptr);
    // Captures start after construction, so index 0 of the collected texts belongs to the first
    // message sent below.
    ConsoleCapture console;
    DebugOutputCapture debug;
    t_atom three;
    // The same integer atom serves several sends. The float form posts 3.000000 from it, so the
    // integer is converted on the way to that method.
    atom_setlong(&three, 3);
    t_atom rv;
    typedmess(static_cast<t_object *>(x), gensym("bang"), 0, nullptr);
    typedmess(static_cast<t_object *>(x), gensym("int"), 1, &three);
    // With no argument the int method still runs and posts 0.
    typedmess(static_cast<t_object *>(x), gensym("int"), 0, nullptr);
    typedmess(static_cast<t_object *>(x), gensym("float"), 1, &three);
    typedmess(static_cast<t_object *>(x), gensym("symbol"), 0, nullptr);
    typedmess(static_cast<t_object *>(x), gensym("gimme"), 1, &three);
    // There is no method of this name, so the text comes from the catch-all that posts "anything".
    typedmess(static_cast<t_object *>(x), gensym("whatever"), 1, &three);
    typedmess(static_cast<t_object *>(x), gensym("myhiddenmess"), 0, nullptr);
    object_method(x, gensym("cant"));
    // The return value is the error code and the method's answer arrives in rv: 9 for an argument
    // of 3, and -1 when the argument list is empty.
    EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 1, &three, &rv), 0);
    EXPECT_EQ(rv.a_w.w_long, 9);
    EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 0, nullptr, &rv), 0);
    EXPECT_EQ(rv.a_w.w_long, -1);
    object_method(x, gensym("notify"), gensym("someone"), gensym("changed"), x, reinterpret_cast<void *>(0x2a));
    std::vector<std::string> expected = {"obex tester bang",
                                         "obex tester int 3",
                                         "obex tester int 0",
                                         "obex tester float 3.000000",
                                         "obex tester symbol ",
                                         "obex tester gimme: ac 1",
                                         "obex tester anything: whatever",
                                         "obex tester anything: myhiddenmess",
                                         "obex tester CANT",
                                         "obex tester gimmeback av = 3",
                                         "obex tester gimmeback av = -1"};
    std::vector<std::string> texts = console.texts();
    // Eleven exact lines plus the notify line make at least 12. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_GE(texts.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(texts[i], expected[i]);
    // rfind with position 0 matches at the start only, so this is a prefix test. The rest of the
    // line is left open apart from the data word, 0x2a, which is looked up separately.
    EXPECT_EQ(texts[expected.size()].rfind("obex tester NOTIFY: sender=someone, msg=changed, class=obex_tester", 0),
              0u);
    EXPECT_NE(texts[expected.size()].find("data=2a"), std::string::npos);
    EXPECT_NE(debug.take().find("obex tester bang\n"), std::string::npos);

    object_method(x, gensym("complete")); // frees it
    EXPECT_TRUE(console.contains("obex tester backgroundtask COMPLETE"));
}

TEST(ObexTester, TheSubclassCallsUpIntoTheTester) {
    void *x = makeTester("obex_tester_subclass", "@attrint 4");
    ASSERT_NE(x, nullptr);
    t_class *sub = object_class(x);
    EXPECT_EQ(sub->name, gensym("obex_tester_subclass"));
    EXPECT_EQ(sub->instance_size, 152);
    // Class records are compared by pointer, so the superclass must be the very record that the
    // lookup by name returns.
    EXPECT_EQ(sub->superclass, class_findbyname(gensym("nobox"), gensym("obex_tester")));
    EXPECT_EQ(valueOf(x, "anotherattrint"), "93");
    // attrint is declared by the parent, so the argument has to reach an inherited attribute while
    // the subclass's own one keeps its default of 93.
    EXPECT_EQ(valueOf(x, "attrint"), "4");
    auto *bang = reinterpret_cast<t_object *>(class_getmethod_object(sub, gensym("bang")));
    ASSERT_NE(bang, nullptr);
    // "bang" is inherited and its method object names the class it came from; "int" is redefined
    // and is marked as overridden instead.
    EXPECT_EQ(object_attr_getsym(bang, gensym("derived")), gensym("obex_tester"));
    auto *mint = reinterpret_cast<t_object *>(class_getmethod_object(sub, gensym("int")));
    ASSERT_NE(mint, nullptr);
    EXPECT_EQ(object_attr_getlong(mint, gensym("overridden")), 1);

    ConsoleCapture console;
    object_method(x, gensym("int"), 7);
    // The exact sequence shows the nesting: the subclass's int posts first, calls the parent's int
    // with the same 7, and then reaches the parent's bang.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"SUBCLASS int 7", "SUBCLASS calling super int",
                                                         "obex tester int 7", "SUBCLASS calling fakebang",
                                                         "obex tester bang"}));
    freeobject(static_cast<t_object *>(x));
}
