// A box's stored text atoms turned into its text field's text: each update
// shows the atoms the box stores now, whole, through every entry point; and
// the box layer's sets of a field's attributes before the field is ready.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "box/box_internal.h"
#include "box_support.h"
#include "support/console_capture.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using namespace tessel::test;

namespace {

class BoxText : public BoxTest {};

std::string fieldText(t_jbox *b) {
    char *text = nullptr;
    object_method(b->b_textfield, gensym("gettextptr"), &text, nullptr);
    return text ? text : "";
}

// The box's stored atoms replaced by those of text.
void storeAtoms(t_jbox *b, const std::string &text) {
    std::string copy = text;
    char *chars = copy.data();
    auto *atoms = static_cast<t_atombuf *>(b->b_textatoms);
    ASSERT_EQ(atombuf_text(&atoms, &chars, t_atom_long(copy.size())), 0);
    b->b_textatoms = atoms;
}

struct FieldOf {
    t_object *field;
    t_object *owner;
    ~FieldOf() {
        if (field) object_free(field);
        object_free(owner);
    }
};

// A client of the field that keeps what it hears.
struct Listener {
    t_object ob;
    void *obex;
};
std::vector<std::pair<t_symbol *, void *>> heard;
void *onNotify(Listener *, t_symbol *, t_symbol *msg, void *, void *data) {
    heard.emplace_back(msg, data);
    return nullptr;
}
t_class *listenerClass() {
    static t_class *c = [] {
        t_class *k = class_new("textfield_test_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        class_obexoffset_set(k, int32_t(offsetof(Listener, obex)));
        class_addmethod(k, reinterpret_cast<method>(onNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST_F(BoxText, EachUpdateShowsTheStoredAtomsWholeAfterALongerText) {
    t_object *p = patcher();
    std::string longText = "first";
    for (int i = 0; i < 60; ++i) longText += " word" + std::to_string(i);
    auto *b = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_text\", \"text\": \"" + longText + "\"}"));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->b_textfield, nullptr);
    storeAtoms(b, longText);
    jbox_updatetextfield(&b->b_ob);
    EXPECT_EQ(fieldText(b), longText);

    // Shorter texts after it: nothing of the longer one may follow them.
    storeAtoms(b, "x 1");
    jbox_updatetextfield(&b->b_ob);
    EXPECT_EQ(fieldText(b), "x 1");
    storeAtoms(b, "yy 2.5 zz");
    jbox_updatetextfield_safe(&b->b_ob, 1);
    EXPECT_EQ(fieldText(b), "yy 2.5 zz");
    t_systhread_mutex mutex = nullptr;
    ASSERT_EQ(systhread_mutex_new(&mutex, 0), 0);
    storeAtoms(b, "q");
    jbox_updatetextfield_lockmutex(&b->b_ob, mutex);
    EXPECT_EQ(fieldText(b), "q");
    systhread_mutex_free(mutex);

    // No atoms stored: the field shows an empty text.
    storeAtoms(b, "");
    jbox_updatetextfield(&b->b_ob);
    EXPECT_EQ(fieldText(b), "");
}

// A box made from a text shows in its field what its stored atoms write
// back as, whether the field took the text as read or the atoms' text:
// plain texts come back as they were read, any other as the writer makes
// it (blanks folded, numbers and floats in their form, quotes and escapes
// as the writer puts them).
TEST_F(BoxText, AMadeBoxShowsWhatItsStoredAtomsWriteBackAs) {
    t_object *p = patcher();
    const std::string plain[] = {"benchobj 1", "_x y 0", "metro 250 -5 a$1 b#2", "x 9223372036854775807",
                                 "x -9223372036854775807", "pack i f s", "a.b c-d e+f {g} (h) 1x"};
    const std::string other[] = {"foo  bar",   "foo ",        "foo 01",     "foo -0",  "foo +1",
                                 "foo 1.5",    "foo 2.50",    "foo 1e5",    "foo \"a b\"", "foo \\$1",
                                 "foo $1",     "foo 0x10",    "foo 99999999999999999999", "foo ; bar",
                                 "foo,bar",    "foo\tbar",    "\xc3\xa9t\xc3\xa9 1", "3 x", "-x", ".x",
                                 "a;b",        "x\\\\y",      "x\"y\"",     "inf nan", "#1 x", "$x y"};
    auto json = [](const std::string &text) {
        std::string out;
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            if (c == '\t') out += "\\t";
            else out += c;
        }
        return out;
    };
    auto check = [&](const std::string &text, bool asRead) {
        auto *b = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_text\", \"text\": \"" + json(text) + "\"}"));
        ASSERT_NE(b, nullptr) << text;
        ASSERT_NE(b->b_textfield, nullptr) << text;
        ASSERT_NE(b->b_textatoms, nullptr) << text;
        const std::string shown = fieldText(b);
        jbox_updatetextfield(&b->b_ob);
        EXPECT_EQ(shown, fieldText(b)) << text;
        if (asRead) {
            EXPECT_EQ(shown, text);
        }
    };
    for (const std::string &t : plain) check(t, true);
    for (const std::string &t : other) check(t, false);
    std::string many = "list";
    for (int i = 0; i < 5000; ++i) many += " " + std::to_string(i);
    check(many, false);
}

// A box's save writes its stored atoms as text, whether or not they write
// back as the text it was read with, and after they were changed without
// its read text changing with them.
TEST_F(BoxText, ASaveWritesTheStoredAtomsAsTheyStand) {
    t_object *p = patcher();
    auto saved = [](t_jbox *b) {
        t_dictionary *d = dictionary_new();
        object_method(&b->b_ob, gensym("appendtodictionary"), d);
        const char *text = nullptr;
        std::string out = dictionary_getstring(d, gensym("text"), &text) == KERNEL_ERR_NONE && text ? text : "";
        object_free(d);
        return out;
    };
    for (const std::string text : {"benchobj 1", "metro 250 -5 a$1 b#2", "foo  bar", "foo 01", "foo 1.5",
                                   "foo -0", "foo ; bar", "x\\\\y"}) {
        std::string json;
        for (char c : text) json += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
        auto *b = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_text\", \"text\": \"" + json + "\"}"));
        ASSERT_NE(b, nullptr) << text;
        ASSERT_NE(b->b_textatoms, nullptr) << text;
        jbox_updatetextfield(&b->b_ob);
        EXPECT_EQ(saved(b), fieldText(b)) << text;
        storeAtoms(b, "changed 2");
        EXPECT_EQ(saved(b), "changed 2") << text;
        storeAtoms(b, text);
        jbox_updatetextfield(&b->b_ob);
        EXPECT_EQ(saved(b), fieldText(b)) << text;
    }
}

TEST_F(BoxText, AFieldsSetsBeforeItIsReadyReachWhatTheGeneralSetReaches) {
    // A field as a box makes it, before its ready step: attached to itself.
    t_object *owner = reinterpret_cast<t_object *>(dictionary_new());
    t_atom a;
    atom_setobj(&a, owner);
    FieldOf f{static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a)), owner};
    ASSERT_NE(f.field, nullptr);
    using tessel::box::setTextFieldAttribute;
    using tessel::box::setTextFieldLong;
    // Heard by the field alone: each value lands as object_attr_setvalueof
    // leaves it, and the class attribute is marked as set.
    t_symbol *const just = gensym("justification"), *const margins = gensym("textmargins");
    EXPECT_EQ(setTextFieldLong(f.field, just, 2), KERNEL_ERR_NONE);
    EXPECT_EQ(object_attr_getlong(f.field, just), 2);
    EXPECT_TRUE(intptr_t(object_method(object_attr_get(f.field, just), gensym("getflags"))) &
                ATTR_FLAG_SET_SINCE_CREATION);
    t_atom m[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(m + i, 1.5 + i);
    EXPECT_EQ(setTextFieldAttribute(f.field, margins, 4, m), KERNEL_ERR_NONE);
    double got[4] = {};
    EXPECT_EQ(object_attr_getdouble_array(f.field, margins, 4, got), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], 1.5 + i);
    EXPECT_NE(setTextFieldLong(f.field, gensym("textfield_test_no_such_attribute"), 1), KERNEL_ERR_NONE);

    // A client attached before the field is ready hears each set with its
    // attribute, once.
    auto *listener = static_cast<Listener *>(object_alloc(listenerClass()));
    ASSERT_NE(listener, nullptr);
    ASSERT_EQ(object_attach_byptr(listener, f.field), KERNEL_ERR_NONE);
    heard.clear();
    t_symbol *const wordwrap = gensym("wordwrap");
    setTextFieldLong(f.field, wordwrap, 0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, gensym("attr_modified"));
    EXPECT_EQ(heard[0].second, object_attr_get(f.field, wordwrap));
    EXPECT_EQ(object_attr_getlong(f.field, wordwrap), 0);
    object_detach_byptr(listener, f.field);
    heard.clear();
    setTextFieldLong(f.field, wordwrap, 1);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(object_attr_getlong(f.field, wordwrap), 1);
    object_free(listener);

    // An attribute of the field's own of the name takes the set, and the
    // class's value stays as it was.
    t_symbol *const autoscroll = gensym("autoscroll");
    t_atom zero;
    atom_setlong(&zero, 0);
    ASSERT_EQ(object_addattr_atoms(f.field, "autoscroll", gensym("long"), 0, 1, &zero), KERNEL_ERR_NONE);
    setTextFieldLong(f.field, autoscroll, 7);
    EXPECT_EQ(object_attr_getlong(f.field, autoscroll), 7);
    object_deleteattr(f.field, autoscroll);
    EXPECT_EQ(object_attr_getlong(f.field, autoscroll), 0);
}

// Several sets made in turn (setTextFieldLongs) leave a field as the same
// sets made one by one leave another: the values, the marks of the class
// attributes, an attribute of the field's own taking its set, a name with
// no attribute, and the sets after one that makes the field ready told as
// a ready field's are (its owner here has no patcher, which the field
// reports at each set it is told of).
TEST_F(BoxText, AFieldsSetsInTurnLeaveItAsEachSetAloneDoes) {
    struct Outcome {
        std::vector<t_atom_long> values;
        std::vector<std::string> console;
    };
    auto run = [](bool inTurn) {
        t_object *owner = reinterpret_cast<t_object *>(dictionary_new());
        t_atom a;
        atom_setobj(&a, owner);
        FieldOf f{static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a)), owner};
        Outcome out;
        if (!f.field) return out;
        t_atom zero;
        atom_setlong(&zero, 0);
        object_addattr_atoms(f.field, "autoscroll", gensym("long"), 0, 1, &zero);
        const tessel::box::FieldLong first[] = {{gensym("justification"), 2},
                                                {gensym("noactivate"), 1},
                                                {gensym("autoscroll"), 7},
                                                {gensym("textfield_test_no_such_attribute"), 1},
                                                {gensym("readonly"), 1}};
        const tessel::box::FieldLong second[] = {
            {gensym("wordwrap"), 0}, {gensym("ready"), 1}, {gensym("wantsreturn"), 0}, {gensym("editonclick"), 0}};
        ConsoleCapture console;
        for (const auto &sets : {std::vector<tessel::box::FieldLong>(first, first + 5),
                                 std::vector<tessel::box::FieldLong>(second, second + 4)}) {
            if (inTurn) tessel::box::setTextFieldLongs(f.field, sets.data(), int(sets.size()));
            else
                for (const tessel::box::FieldLong &s : sets) tessel::box::setTextFieldLong(f.field, s.name, s.value);
        }
        out.console = console.texts();
        for (const char *name : {"justification", "noactivate", "autoscroll", "readonly", "wordwrap", "ready",
                                 "wantsreturn", "editonclick"}) {
            out.values.push_back(object_attr_getlong(f.field, gensym(name)));
            t_object *attr = object_attr_get(f.field, gensym(name));
            out.values.push_back(attr ? t_atom_long(intptr_t(object_method(attr, gensym("getflags"))) &
                                                    ATTR_FLAG_SET_SINCE_CREATION)
                                      : -1);
        }
        object_deleteattr(f.field, gensym("autoscroll"));
        out.values.push_back(object_attr_getlong(f.field, gensym("autoscroll")));
        return out;
    };
    const Outcome alone = run(false), inTurn = run(true);
    ASSERT_FALSE(alone.values.empty());
    EXPECT_EQ(inTurn.values, alone.values);
    EXPECT_EQ(inTurn.console, alone.console);
    // The values landed, and the sets after "ready" were told.
    EXPECT_EQ(alone.values[0], 2);
    EXPECT_EQ(alone.values[4], 7);
    EXPECT_EQ(alone.values.back(), 0);
    EXPECT_GE(alone.console.size(), 2u);
}
