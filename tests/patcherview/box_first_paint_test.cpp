// A box's first paint in a shown patcher: the text layout it was saved with
// (fit the width to the text, the lines its text took) shapes it once, and
// is then forgotten.
#include <gtest/gtest.h>

#include <string>

#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

using Measure = void *(*)(t_object *, t_symbol *, t_atom_long *, double *);

// The lines the box's text takes in the rectangle named.
t_atom_long linesIn(t_object *box, const char *rect) {
    method m = zgetfn(box, gensym("measuretext"));
    if (!m) return -1;
    t_atom_long lines = 0;
    double ratio = 0;
    reinterpret_cast<Measure>(m)(box, gensym(rect), &lines, &ratio);
    return lines;
}

constexpr const char *kLongText = "t b b b b b b b b b b b b b b b b b b b b b b b b";

std::string objectBoxJson(const char *text, double width, const std::string &extra) {
    return std::string("{\"id\": \"obj-1\", \"tesselclass\": \"newobj\", \"text\": \"") + text +
           "\", \"patching_rect\": [40.0, 40.0, " + std::to_string(width) + ", 22.0]" + extra + "}";
}

class BoxFirstPaint : public tessel::test::WindowTest {
protected:
    t_object *shownBox(const std::string &boxJson) {
        t_object *p = make(tessel::test::patcherJson({boxJson}, {}, false, "[ 100.0, 100.0, 900.0, 400.0 ]"));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        t_object *box = tessel::test::boxOf(p, "obj-1");
        if (!box) return nullptr;
        // The saved layout is taken at the box's first paint, which a loaded
        // machine may run late: wait for it rather than for a fixed time.
        const auto *b = reinterpret_cast<const t_jbox *>(box);
        tessel::test::runUntil([b] { return !(b->b_state & JBOX_STATE_UNVALIDATED); }, 5000);
        return box;
    }
};

TEST_F(BoxFirstPaint, SavedLineCountsShapeTheBoxOnceAndAreThenForgotten) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    struct Case {
        const char *what;
        double width;
        const char *extra;
        t_atom_long lines;
    } cases[] = {
        {"three lines saved, a wide box narrows", 600, ", \"linecount\": 3", 3},
        {"no count saved: one line, a narrow box widens", 60, "", 1},
        {"two lines saved, a narrow box widens", 60, ", \"linecount\": 2", 2},
    };
    for (const Case &c : cases) {
        t_object *box = shownBox(objectBoxJson(kLongText, c.width, c.extra));
        ASSERT_NE(box, nullptr) << c.what;
        EXPECT_EQ(linesIn(box, "patching_rect"), c.lines) << c.what;
        EXPECT_EQ(object_attr_get(box, gensym("boxtextinfo")), nullptr) << c.what << ": taken once";
        // A later change of width is the user's: the saved count no longer
        // shapes the box.
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        r.width = 500;
        jbox_set_patching_rect(box, &r);
        tessel::test::runFor(50);
        jbox_get_patching_rect(box, &r);
        EXPECT_EQ(r.width, 500) << c.what;
    }
}

TEST_F(BoxFirstPaint, FitWidthMakesTheBoxAsWideAsItsText) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *fitted = shownBox(objectBoxJson("t b", 300, ", \"fixwidth\": 1"));
    ASSERT_NE(fitted, nullptr);
    t_rect r{};
    jbox_get_patching_rect(fitted, &r);
    EXPECT_LT(r.width, 100) << "as wide as \"t b\"";
    EXPECT_EQ(linesIn(fitted, "patching_rect"), 1);

    t_object *kept = shownBox(objectBoxJson("t b", 300, ""));
    ASSERT_NE(kept, nullptr);
    jbox_get_patching_rect(kept, &r);
    EXPECT_EQ(r.width, 300) << "without the flag the saved width stays";
}

TEST_F(BoxFirstPaint, ThePresentationCountShapesOnlyABoxInThePresentation) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    for (const bool inPresentation : {true, false}) {
        const std::string extra = std::string(", \"presentation\": ") + (inPresentation ? "1" : "0") +
                                  ", \"presentation_rect\": [40.0, 40.0, 600.0, 22.0], \"presentation_linecount\": 3";
        t_object *box = shownBox(objectBoxJson(kLongText, 600, extra + ", \"linecount\": 2"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(linesIn(box, "patching_rect"), 2);
        t_rect r{};
        jbox_get_presentation_rect(box, &r);
        if (inPresentation) EXPECT_EQ(linesIn(box, "presentation_rect"), 3);
        else EXPECT_EQ(r.width, 600) << "out of the presentation its rectangle is left alone";
    }
}

} // namespace
