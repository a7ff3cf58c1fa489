// A box's stored text atoms turned into its text field's text: each update
// shows the atoms the box stores now, whole, through every entry point.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "box_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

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
