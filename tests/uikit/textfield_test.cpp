// The text field's text as it grows and shrinks: what settext, appendtext,
// prependtext and resizetextbuffer leave in the field and the size
// gettextptr reports, across the length the field's first buffer holds; and
// the lines it measures while its text is edited and while it is not.
#include <gtest/gtest.h>

#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

struct Field {
    t_object *owner = reinterpret_cast<t_object *>(dictionary_new());
    t_object *field = nullptr;
    Field() {
        t_atom a;
        atom_setobj(&a, owner);
        field = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a));
    }
    ~Field() {
        if (field) object_free(field);
        object_free(owner);
    }
    void send(const char *message, const char *text) { object_method(field, gensym(message), text); }
    std::string text(int32_t *size = nullptr) {
        char *ptr = nullptr;
        int32_t n = 0;
        object_method(field, gensym("gettextptr"), &ptr, &n);
        if (size) *size = n;
        return ptr ? ptr : "(null)";
    }
};

TEST(TextField, TextKeepsItsCharactersAcrossEveryGrowthAndShrink) {
    Field f;
    ASSERT_NE(f.field, nullptr);
    int32_t size = 0;
    EXPECT_EQ(f.text(&size), "");
    EXPECT_EQ(size, 31);
    const std::string longText(70, 'x');
    struct Step {
        const char *message;
        std::string arg;
        std::string expected;
    } const steps[] = {
        {"settext", "short", "short"},
        {"appendtext", " and a tail that goes past thirty-one", "short and a tail that goes past thirty-one"},
        {"settext", "back to short", "back to short"},
        {"prependtext", "a head long enough to leave the first buffer: ",
         "a head long enough to leave the first buffer: back to short"},
        {"settext", longText, longText},
        {"settext", "", ""},
    };
    for (const Step &s : steps) {
        f.send(s.message, s.arg.c_str());
        EXPECT_EQ(f.text(), s.expected) << s.message << " " << s.arg;
    }
}

TEST(TextField, AResizedBufferKeepsItsTextUpToItsNewEnd) {
    Field f;
    ASSERT_NE(f.field, nullptr);
    f.send("settext", "twelve chars");
    int32_t size = 0;
    // Shrunk inside the first buffer, then grown past it: the text cut at
    // the shrink is what the grown buffer starts with.
    object_method(f.field, gensym("resizetextbuffer"), reinterpret_cast<void *>(t_atom_long(6)));
    EXPECT_EQ(f.text(&size), "twelve");
    EXPECT_EQ(size, 6);
    object_method(f.field, gensym("resizetextbuffer"), reinterpret_cast<void *>(t_atom_long(200)));
    EXPECT_EQ(f.text(&size), "twelve");
    EXPECT_EQ(size, 200);
    f.send("appendtext", " and more");
    EXPECT_EQ(f.text(), "twelve and more");
    // A grown text set after a shrink to nothing.
    object_method(f.field, gensym("resizetextbuffer"), reinterpret_cast<void *>(t_atom_long(0)));
    EXPECT_EQ(f.text(&size), "");
    EXPECT_EQ(size, 0);
    f.send("settext", "ten chars!");
    EXPECT_EQ(f.text(&size), "ten chars!");
    EXPECT_EQ(size, 10);
}

} // namespace

namespace {

// The lines a text field measures for its text, as the box layer asks.
t_atom_long measuredLines(t_object *field) {
    double w = 400, h = 0;
    t_atom_long lines = 0;
    object_method(field, gensym("getlayoutinfo"), reinterpret_cast<void *>(1), &w, &h, &lines);
    return lines;
}

} // namespace

TEST(TextField, ATrailingNewlineCountsAsALineOnlyWhileTheTextIsEdited) {
    auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    t_object *box = newobject_sprintf(patcher, "@tesselclass newobj @patching_rect 20 20 100 22");
    ASSERT_NE(box, nullptr);
    t_object *field = jbox_get_textfield(box);
    ASSERT_NE(field, nullptr);
    object_method(field, gensym("settext"), "ab\n");
    auto *view = reinterpret_cast<t_object *>(dictionary_new()); // any object names the editing view
    struct Step {
        const char *what;
        t_object *editing;
        t_atom_long lines;
    } const steps[] = {
        {"not edited", nullptr, 1},
        {"edited: the caret's empty line shows", view, 2},
        {"edited no more", nullptr, 1},
        {"edited again", view, 2},
    };
    for (const Step &s : steps) {
        object_method(field, gensym("seteditview"), s.editing);
        EXPECT_EQ(measuredLines(field), s.lines) << s.what;
        EXPECT_EQ(measuredLines(field), s.lines) << s.what << ", asked again";
    }
    object_method(field, gensym("seteditview"), nullptr);
    object_free(reinterpret_cast<t_object *>(view));
    object_free(patcher);
}
