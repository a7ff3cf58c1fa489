// The rectangle bar box: segments added, set and read by key, the hit test
// at edges and below the strip, clicks that flip a segment, and what the
// bar tells its clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "uikit/rectbar.h"
#include "uikit_support.h"

namespace {

using MouseCall = void *(*)(t_object *, t_object *, t_pt, long);

// Each test gets a fresh patcher holding one bar box of 100 by 12. Points are relative to the box,
// not the patcher: the box sits at (10, 10), yet (5, 2) lands in a segment running from 0 to 10.
class RectBar : public ::testing::Test {
protected:
    void SetUp() override {
        rectbar_initclass();
        patcher_ = tessel::test::patcherFromJsonText(
            R"({"patcher": {"fileversion": 1, "rect": [0, 0, 300, 200], "boxes": [
                {"box": {"id": "obj-1", "tesselclass": "rectbar", "patching_rect": [10, 10, 100, 12]}}],
                "lines": []}})");
        ASSERT_NE(patcher_, nullptr);
        bar_ = tessel::test::firstBoxOfClass(patcher_, "rectbar");
        ASSERT_NE(bar_, nullptr);
    }
    void TearDown() override {
        // The log was built on bar_, which goes with the patcher, so it is dropped first. The null
        // check matters because TearDown also runs after a failed assertion in SetUp.
        log_.reset();
        if (patcher_) object_free(patcher_);
    }
    // Without withState the message carries three atoms; the fourth is filled in but not sent.
    void add(const char *key, double start, double end, t_atom_long state, bool withState = true) {
        t_atom a[4];
        atom_setsym(a, gensym(key));
        atom_setfloat(a + 1, start);
        atom_setfloat(a + 2, end);
        atom_setlong(a + 3, state);
        object_method_typed(bar_, gensym("addrect"), withState ? 4 : 3, a, nullptr);
    }
    t_atom_long state(const char *key) {
        // Starts at a value no test expects, so a getvalue that writes nothing is not mistaken for
        // a state of 0.
        t_atom_long v = -99;
        object_method(bar_, gensym("getvalue"), gensym(key), &v);
        return v;
    }
    void mouse(const char *what, double x, double y) {
        // The point is a struct passed by value, so the method is looked up and called through its
        // exact signature.
        reinterpret_cast<MouseCall>(object_getmethod(bar_, gensym(what)))(bar_, nullptr, t_pt{x, y}, 0);
    }
    t_object *patcher_ = nullptr, *bar_ = nullptr;
    std::unique_ptr<tessel::test::NotifyLog> log_;
};

TEST_F(RectBar, SegmentsAreAddedUpdatedAndReadByKey) {
    add("a", 0, 10, 1);
    add("b", 10, 20, 0);
    EXPECT_EQ(state("a"), 1);
    add("a", 0, 12, -1); // -1 keeps the state
    EXPECT_EQ(state("a"), 1);
    add("c", 20, 30, -1, true); // a new segment with -1 starts at 0
    EXPECT_EQ(state("c"), 0);
    add("d", 30, 40, 0, false); // no state: 0
    EXPECT_EQ(state("d"), 0);
    t_atom set[2];
    atom_setsym(set, gensym("b"));
    atom_setlong(set + 1, 3);
    object_method_typed(bar_, gensym("set"), 2, set, nullptr);
    EXPECT_EQ(state("b"), 3);
    EXPECT_EQ(state("nosuchkey"), 0);
    // With a, b, c and d already in, k0 to k44 bring the count to 4 + 45 = 49. From k45 on nothing
    // is added, and those keys read 0 like an unknown one.
    for (int i = 0; i < 60; ++i) add(("k" + std::to_string(i)).c_str(), 50 + i, 51 + i, 1);
    EXPECT_EQ(state("k44"), 1);
    EXPECT_EQ(state("k45"), 0) << "no more than 49 segments";
    object_method(bar_, gensym("clear"));
    EXPECT_EQ(state("a"), 0);
}

TEST_F(RectBar, APointOnAnEdgeHitsNothingAndBelowTheStripOnlyTheHoveredSegmentCounts) {
    add("a", 0, 10, 1);
    add("b", 10, 20, 1);
    struct Case {
        double x, y;
        // Index of the segment in the order added, or -1 for none. x = 10 is the edge shared by
        // both segments and belongs to neither; x = 25 lies past the last one.
        int hit;
    } const cases[] = {{5, 2, 0}, {10, 2, -1}, {15, 5, 1}, {0, 2, -1}, {25, 2, -1}};
    for (const Case &c : cases) EXPECT_EQ(rectbar_hittest(bar_, t_pt{c.x, c.y}), c.hit) << c.x << " " << c.y;
    mouse("mousemove", 5, 2); // "a" hovered, drawn full height
    EXPECT_EQ(object_attr_getlong(bar_, gensym("mouseover")), 0);
    EXPECT_EQ(rectbar_hittest(bar_, t_pt{5, 9}), 0) << "down out of the strip over the hovered segment";
    EXPECT_EQ(rectbar_hittest(bar_, t_pt{15, 9}), -1) << "down out of the strip over another";
    // With "a" hovered, a point below the strip over "b" hits nothing, so this move clears the
    // hover instead of passing it to "b".
    mouse("mousemove", 15, 9);
    EXPECT_EQ(object_attr_getlong(bar_, gensym("mouseover")), -1);
    // With expand off the same point hits "b" although no segment is hovered.
    object_attr_setlong(bar_, gensym("expand"), 0);
    EXPECT_EQ(rectbar_hittest(bar_, t_pt{15, 9}), 1);
}

TEST_F(RectBar, AClickFlipsTheSegmentAndTellsTheClients) {
    add("a", 0, 10, 1);
    // Created after the segment is added, so the log holds only what the clicks cause.
    log_ = std::make_unique<tessel::test::NotifyLog>(bar_);
    mouse("mousedown", 5, 2);
    mouse("mouseup", 5, 2);
    EXPECT_EQ(state("a"), 0);
    const std::vector<std::string> flipped{"rectbar_track", "rectbar_click", "rectbar_modified"};
    std::vector<std::string> heard;
    // Keeps names that begin with "rectbar_"; other notifications may come in between without
    // upsetting the comparison, which checks order as well as content.
    for (const std::string &n : log_->names)
        if (n.rfind("rectbar_", 0) == 0) heard.push_back(n);
    EXPECT_EQ(heard, flipped);

    object_attr_setlong(bar_, gensym("toggle"), 0);
    log_->names.clear();
    mouse("mouseup", 5, 2);
    EXPECT_EQ(state("a"), 0);
    heard.clear();
    for (const std::string &n : log_->names)
        if (n.rfind("rectbar_", 0) == 0) heard.push_back(n);
    EXPECT_EQ(heard, std::vector<std::string>{"rectbar_click"}) << "toggle off: the click alone";
    mouse("mouseleave", 50, 50);
    EXPECT_EQ(object_attr_getlong(bar_, gensym("mouseover")), -1);
}

} // namespace
