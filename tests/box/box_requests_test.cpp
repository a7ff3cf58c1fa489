// What a box asks of its patcher and answers for any caller: caption and
// focus requests, the help name, cord ends, the patcher update of a held
// object, the console dump, the colour message's rules, the hint and
// annotation setters and the narrowest width its inlets fit in.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "box_support.h"
#include "patcher/patcher_internal.h"
#include "support/console_capture.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

class BoxRequests : public BoxTest {
protected:
    std::string helpName(t_object *b, const char *space) {
        char text[JBOX_HELPNAME_LENGTH + 8];
        std::fill(std::begin(text), std::end(text), 'x');
        text[0] = 0;
        jbox_gettextfieldtext(b, gensym(space), text);
        return text;
    }
    static t_jrgba colorOf(t_object *b) { return reinterpret_cast<t_jbox *>(b)->b_color; }
};

} // namespace

TEST_F(BoxRequests, CaptionAndFocusRequestsReachThePatchersViews) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_plain\", \"id\": \"a\"}");
    auto seen = notificationsDuring(p, [&] {
        jbox_show_caption(b);
        jbox_hide_caption(b);
        jbox_grabfocus(b);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"view:showcaption a", "view:hidecaption a", "view:grabfocus a"}));
}

TEST_F(BoxRequests, TheHelpNameIsTheTextsFirstWordOrTheClass) {
    t_object *p = patcher();
    t_object *text = box(p, "{\"tesselclass\": \"btest_text\", \"text\": \"metro 100\"}");
    t_object *plain = box(p, "{\"tesselclass\": \"btest_plain\"}");
    EXPECT_EQ(helpName(text, "other"), "metro");
    EXPECT_EQ(helpName(plain, "other"), "btest_plain");
    EXPECT_EQ(helpName(plain, "box"), "btest_plain") << "the box's description";
    ConsoleCapture quiet;
    t_object *failed = box(p, "{\"tesselclass\": \"newobj\", \"text\": \"zzz 1\"}");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(helpName(failed, "box"), "zzz") << "what was typed into a failed box";
    // A long word is cut within the buffer and never inside a character.
    std::string word;
    for (int i = 0; i < 300; ++i) word += "\xC3\xA9";
    t_object *accents = box(p, "{\"tesselclass\": \"btest_text\", \"text\": \"" + word + "\"}");
    const std::string cut = helpName(accents, "other");
    EXPECT_EQ(cut.size(), 510u);
    EXPECT_EQ(cut, word.substr(0, 510));
}

TEST_F(BoxRequests, ACordIsAttachedToItsOwnOutletAndInletOnly) {
    t_object *p = patcher("{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"a\"}}, "
                          "{\"box\": {\"tesselclass\": \"btest_ins\", \"id\": \"b\"}}], \"lines\": [{\"patchline\": "
                          "{\"source\": [\"a\", 0], \"destination\": [\"b\", 1]}}]}}");
    t_object *a = jpatcher_getboxbyid(p, gensym("a")), *b = jpatcher_getboxbyid(p, gensym("b"));
    t_object *cord = jpatcher_get_firstline(p);
    ASSERT_NE(cord, nullptr);
    struct Case {
        t_object *box;
        t_atom_long index, outlet, attached;
    } cases[] = {{a, 0, 1, 1}, {b, 1, 0, 1}, {a, 0, 0, 0}, {b, 0, 0, 0}, {b, 1, 1, 0}};
    for (const Case &c : cases) {
        t_jbox_cordend end{c.box, c.index, c.outlet};
        EXPECT_EQ(jpatchline_attachedto(cord, &end), c.attached) << c.index << " " << c.outlet;
    }
}

TEST_F(BoxRequests, APatcherUpdateGoesToAHeldObjectThatTakesIt) {
    t_object *p = patcher();
    t_object *held = box(p, "{\"tesselclass\": \"newobj\", \"text\": \"btest_obj x\"}");
    t_object *plain = box(p, "{\"tesselclass\": \"btest_plain\"}");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(held, gensym("bpupdate"), reinterpret_cast<void *>(5))), 6);
    EXPECT_EQ(boxLog().back(), "x:pupdate 5");
    EXPECT_EQ(object_method(plain, gensym("bpupdate"), reinterpret_cast<void *>(5)), nullptr);
}

TEST_F(BoxRequests, TheDumpNamesTheBoxItsClassAndItsBackgroundByte) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_plain\", \"varname\": \"foo\", \"background\": 1}");
    ConsoleCapture console;
    object_method(b, gensym("boxdump"));
    EXPECT_TRUE(console.contains("jbox: varname=[foo] tesselclass=[btest_plain] background=[1]"));
}

TEST_F(BoxRequests, TheColorMessageClampsItsIndexAndScalesLargeComponents) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_colour\"}");
    struct Case {
        const char *args;
        t_jrgba expected;
    } cases[] = {
        {"20", {255 / 255.0, 138 / 255.0, 215 / 255.0, 1}},
        {"-3", {1, 1, 1, 1}},
        {"255 0 128", {1, 0, 128 / 255.0, 1}},
        {"0.5 0.5 0.5", {0.5, 0.5, 0.5, 1}},
        {"0.2 0.4 0.6 0.8", {0.2, 0.4, 0.6, 0.8}},
        {"7 7", {0.2, 0.4, 0.6, 0.8}}, // two atoms change nothing
    };
    for (const Case &c : cases) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, c.args);
        typedmess(b, gensym("color"), int16_t(ac), av);
        sysmem_freeptr(av);
        const t_jrgba got = colorOf(b);
        EXPECT_DOUBLE_EQ(got.red, c.expected.red) << c.args;
        EXPECT_DOUBLE_EQ(got.green, c.expected.green) << c.args;
        EXPECT_DOUBLE_EQ(got.blue, c.expected.blue) << c.args;
        EXPECT_DOUBLE_EQ(got.alpha, c.expected.alpha) << c.args;
    }
}

TEST_F(BoxRequests, AnAnnotationMustBeASymbolAndAHintNeedsAValue) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_plain\"}");
    EXPECT_EQ(object_attr_setsym(b, gensym("annotation"), gensym("kept")), 0);
    EXPECT_NE(object_attr_setlong(b, gensym("annotation"), 3), 0);
    EXPECT_STREQ(object_attr_getsym(b, gensym("annotation"))->s_name, "kept");
    EXPECT_EQ(object_attr_setsym(b, gensym("hint"), gensym("tip")), 0);
    EXPECT_NE(object_attr_setvalueof(b, gensym("hint"), 0, nullptr), 0);
    EXPECT_STREQ(object_attr_getsym(b, gensym("hint"))->s_name, "tip");
    EXPECT_EQ(object_attr_setlong(b, gensym("hint"), 3), 0) << "any other value clears the hint";
    EXPECT_STREQ(object_attr_getsym(b, gensym("hint"))->s_name, "");
}

TEST_F(BoxRequests, TheNarrowestWidthFitsTheLongerRowOfInletsWithHalfGaps) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_ins\"}");
    t_jpatcher *x = tessel::patcher::asPatcher(p);
    const double T = x->inlettargetwidth, I = x->inletinset;
    EXPECT_DOUBLE_EQ(jbox_minimumiowidth(b), 3 * T + 2 * I + 0.5 * T * 2);
}

TEST_F(BoxRequests, AControlBoxStandsThirtyUnitsAboveAndCablesIntoTheLeftInlet) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_ins\", \"id\": \"target\", \"patching_rect\": [100, 200, 60, 22]}");
    ConsoleCapture quiet;
    jbox_createcontrolbox(b, nullptr, gensym("int"));
    t_object *made = nullptr;
    for (t_object *o : boxesBackToFront(p))
        if (o != b) made = o;
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(object_attr_getsym(made, gensym("tesselclass"))->s_name, "number");
    auto *m = reinterpret_cast<t_jbox *>(made);
    EXPECT_EQ(m->b_patching_rect.x, 100);
    EXPECT_EQ(m->b_patching_rect.y, 170);
    t_object *cord = jpatcher_get_firstline(p);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_box1(cord), made);
    EXPECT_EQ(jpatchline_get_box2(cord), b);
    EXPECT_EQ(jpatchline_get_inletnum(cord), 0);
}
