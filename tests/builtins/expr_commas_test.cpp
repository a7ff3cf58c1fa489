// Expressions whose functions take two or three arguments, written in box
// text with escaped commas: made from box text, typed into the box, and
// read back from the file a save wrote; an unescaped comma still makes
// nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins_support.h"
#include "support/console_capture.h"
#include "support/json_text.h"
#include "tessel/box/jbox.h"
#include "tessel/files/loading.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using tessel::test::BuiltinRig;
using tessel::test::ConsoleCapture;
using tessel::test::Lines;
using tessel::test::probeLog;

namespace {

struct CommaCase {
    const char *text;  // as a user types it
    const char *input; // into the left inlet
    Lines expected;
};

// In a C++ literal two backslashes spell the single one of the box text. min(2, 2.) is a float
// because a tie returns the second argument; max(4, 10) + 1 is 11; random(0, 1) can only be 0, as
// the upper limit is left out; Sum over a table that doesn't exist is 0; and 3 squared is 9, above
// 4, so the if box sends its bang.
const CommaCase kCommaCases[] = {
    {"expr pow($f1 \\, 2)", "float 3", {"0: float 9.0"}},
    {"expr min(2 \\, 2.)", "bang", {"0: float 2.0"}},
    {"expr max($i1 \\, 10) + 1", "int 4", {"0: int 11"}},
    {"expr random(0 \\, 1)", "bang", {"0: int 0"}},
    {"expr Sum(\\\"expr_commas_none\\\" \\, 2 \\, 5)", "bang", {"0: int 0"}},
    {"if pow($i1 \\, 2) > 4 then bang", "int 3", {"0: bang"}},
};

class ExprCommas : public BuiltinRig {
protected:
    // The box's answer to one message, through cords from and to probes.
    Lines answer(t_object *b, const char *input) {
        t_object *from = box("bprobe src 1 1"), *to = box("bprobe sink 1 1");
        connect(from, 0, b, 0);
        connect(b, 0, to, 0);
        // Cleared after both cords are made, so the log holds just what this one message causes.
        probeLog().clear();
        tessel::test::probeSend(objectOf(from), 0, input);
        Lines lines;
        // Keeps the sink probe's lines and cuts off its name: "sink0: float 9.0" becomes "0: float
        // 9.0".
        for (const std::string &line : probeLog())
            if (line.rfind("sink", 0) == 0) lines.push_back(line.substr(4));
        remove(from);
        remove(to);
        return lines;
    }
    // The dictionary belongs to this function and is freed once its JSON text has been taken.
    static std::string savedText(t_object *patcher) {
        t_dictionary *d = dictionary_new();
        jpatcher_appendtodictionary(patcher, d);
        std::string text = tessel::test::jsonOf(d);
        object_free(d);
        return text;
    }
};

TEST_F(ExprCommas, AnEscapedCommaSeparatesTheArgumentsInBoxText) {
    for (const CommaCase &c : kCommaCases) {
        ConsoleCapture console;
        t_object *b = box(c.text);
        ASSERT_NE(b, nullptr) << c.text << ": " << ::testing::PrintToString(console.texts());
        EXPECT_EQ(answer(b, c.input), c.expected) << c.text;
        remove(b);
    }
}

TEST_F(ExprCommas, ATypedBoxTakesTheEscapedComma) {
    t_object *b = box("expr 1");
    ASSERT_NE(b, nullptr);
    // Entering new text may replace the box, so the result is looked up again by this name instead
    // of through b.
    object_attr_setsym(b, gensym("varname"), gensym("expr_commas_typed"));
    t_object *field = jbox_get_textfield(b);
    ASSERT_NE(field, nullptr);
    ConsoleCapture console;
    // The text goes into the field first, and enter then has the box take it, as when a user
    // types.
    object_method(field, gensym("settext"), "expr pow($f1 \\, 3)");
    object_method(b, gensym("enter"));
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
    t_object *typed = jpatcher_getnamedbox(patcher, gensym("expr_commas_typed"));
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(object_classname(objectOf(typed)), gensym("expr"));
    EXPECT_EQ(answer(typed, "float 2"), (Lines{"0: float 8.0"}));
}

TEST_F(ExprCommas, ASavedPatcherReadsBackTheSameBoxes) {
    for (const CommaCase &c : kCommaCases) ASSERT_NE(box(c.text), nullptr) << c.text;
    const std::string written = savedText(patcher);
    // JSON escapes the backslash once more, so the one in the box text is two in the file and four
    // in this literal.
    EXPECT_NE(written.find("\"text\" : \"expr pow($f1 \\\\, 2)\""), std::string::npos) << written;
    ConsoleCapture console;
    t_object *read = lowload_jpatcher_frombuffer(written.c_str(), t_atom_long(written.size()));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(console.mentions("comma or semicolon")) << ::testing::PrintToString(console.texts());
    std::vector<t_object *> boxes;
    for (t_object *b = jpatcher_get_firstobject(read); b; b = jbox_get_nextobject(b)) boxes.push_back(b);
    ASSERT_EQ(boxes.size(), std::size(kCommaCases));
    for (t_object *b : boxes) EXPECT_NE(object_classname(objectOf(b)), gensym("jbogus"));
    // Saving the patcher just read must give the same text again, so the escape is neither lost
    // nor doubled on a round trip.
    EXPECT_EQ(savedText(read), written);
    object_free(read);
}

TEST_F(ExprCommas, AnUnescapedCommaStillMakesNothing) {
    ConsoleCapture console;
    EXPECT_EQ(box("expr pow($f1, 2)"), nullptr);
    EXPECT_TRUE(console.contains("object box has comma or semicolon"));
}

} // namespace
