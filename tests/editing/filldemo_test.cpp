// The fill preview box: the fill it shows, its angle and points, and the
// handles dragged with the mouse in edit mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "style_editing_support.h"
#include "tessel/graphics/fill.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/styles.h"

using namespace tessel::test;

namespace {

using Mouse = void *(*)(t_object *, t_object *, t_pt, long);

// Logs what the box tells its clients.
struct Listener {
    t_object ob;
    // Borrowed from the test, which sets it by hand straight after object_alloc. The vector lives
    // on the test's stack, so the listener has to be detached and freed before the test returns.
    std::vector<std::string> *heard;
};

// Keeps the names in the order they arrive, repeats included, because the drag test checks which
// message came first and which came last.
void *listenerNotify(Listener *x, t_symbol *, t_symbol *msg, void *, void *) {
    x->heard->push_back(msg->s_name);
    return nullptr;
}

class FillDemo : public StyleEditingTest {
protected:
    // A 200 by 100 box, in edit mode when asked.
    t_object *demo(bool edit, const std::string &extra = "") {
        // Joins the optional keys with a comma only when both are there: edit mode with a
        // bgcolor_pt1 key gives "editmode": 1, "bgcolor_pt1": [...], while either one alone stands
        // without a comma.
        std::string keys = edit ? "\"editmode\": 1" : "";
        if (!extra.empty()) keys += (keys.empty() ? "" : ", ") + extra;
        return box(patcher(std::vector<std::string>{styledBoxJson("d", "filldemo", 0, keys)}), "d");
    }
    // Calls the box's own handler directly, with no view and no modifier keys. The position is in
    // pixels of the 200 by 100 box. The assertion leaves only this helper, so a missing handler is
    // reported but the calling test runs on.
    void mouse(t_object *x, const char *what, double px, double py) {
        auto m = reinterpret_cast<Mouse>(zgetfn(x, gensym(what)));
        ASSERT_NE(m, nullptr) << what;
        m(x, nullptr, t_pt{px, py}, 0);
    }
    // Uses EXPECT because ASSERT cannot return from a function that has a value to give back.
    t_jfill fillOf(t_object *x) {
        t_jfill f{};
        EXPECT_EQ(jgraphics_fill_fromattr(x, gensym("bgcolor"), &f), KERNEL_ERR_NONE);
        return f;
    }
};

TEST_F(FillDemo, ANewBoxShowsTheFillItsStyleGives) {
    t_object *x = demo(false);
    ASSERT_NE(x, nullptr);
    // 1 means the box holds no bgcolor of its own and the value comes from its style.
    EXPECT_EQ(object_attr_getinherited(x, gensym("bgcolor")), 1);
    const t_jfill f = fillOf(x);
    EXPECT_EQ(f.gradient, 1) << "the default style's object background gradient";
    EXPECT_NEAR(f.color1.red, 96 / 255.0, 1e-9);
    EXPECT_EQ(f.proportion, 0.39);
}

// The flattened keys of explicit points, as a saved box carries them.
std::string pointsKeys(double x1, double y1, double x2, double y2) {
    // std::to_string writes six decimals, so 0.95 becomes 0.950000, which JSON reads as the same
    // number.
    return "\"bgcolor_pt1\": [" + std::to_string(x1) + ", " + std::to_string(y1) + "], \"bgcolor_pt2\": [" +
           std::to_string(x2) + ", " + std::to_string(y2) + "]";
}

TEST_F(FillDemo, AngleAndPointsReadAndWriteTheFill) {
    t_object *x = demo(false);
    object_attr_setfloat(x, gensym("angle"), 0);
    EXPECT_NEAR(object_attr_getfloat(x, gensym("angle")), 0, 1e-9);
    double points[4] = {};
    ASSERT_EQ(object_attr_getdouble_array(x, gensym("points"), 4, points), 4);
    // The order is x1, y1, x2, y2 as fractions of the box. Angle 0 is a level line through the
    // middle, from (0.05, 0.5) to (0.95, 0.5).
    EXPECT_NEAR(points[0], 0.05, 1e-12);
    EXPECT_NEAR(points[1], 0.5, 1e-12);
    EXPECT_NEAR(points[2], 0.95, 1e-12);
    EXPECT_EQ(object_attr_getinherited(x, gensym("bgcolor")), 1) << "the angle alone writes nothing";
    // A fill with explicit points takes new ones.
    x = demo(false, pointsKeys(0.5, 0.95, 0.5, 0.05));
    // The line runs from y 0.95 to y 0.05 at the same x. As y grows downwards this points straight
    // up, which is 90 degrees.
    EXPECT_NEAR(object_attr_getfloat(x, gensym("angle")), 90, 1e-9);
    double set[4] = {0, 0, 1, 1};
    object_attr_setdouble_array(x, gensym("points"), 4, set);
    EXPECT_EQ(object_attr_getinherited(x, gensym("bgcolor")), 0);
    // From (0, 0) to (1, 1) the line goes right and down, 45 degrees below level, and that is told
    // as 315 and not as -45.
    EXPECT_NEAR(object_attr_getfloat(x, gensym("angle")), 315, 1e-9);
    double wrong[3] = {1, 1, 1};
    object_attr_setdouble_array(x, gensym("points"), 3, wrong);
    ASSERT_EQ(object_attr_getdouble_array(x, gensym("points"), 4, points), 4);
    EXPECT_EQ(points[2], 1) << "three numbers are ignored";
}

TEST_F(FillDemo, DraggingTheSecondPointStoresExplicitPoints) {
    t_object *x = demo(true, pointsKeys(0.5, 0.95, 0.5, 0.05));
    std::vector<std::string> heard;
    // Registered once in the process: the static keeps the class when the test is repeated.
    static t_class *c = [] {
        t_class *k = class_new("filldemo_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(listenerNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *listener = static_cast<Listener *>(object_alloc(c));
    listener->heard = &heard;
    object_attach_byptr_register(listener, x, gensym("box"));
    mouse(x, "mousedown", 100, 5); // the second point: (0.5, 0.05) of 200 by 100
    mouse(x, "mousedrag", 100, 0);
    mouse(x, "mouseup", 100, 0);
    const t_jfill f = fillOf(x);
    EXPECT_EQ(f.points, 1);
    // The drag ends at pixel y 0, and 0 / 100 is 0. The x stays at 100 / 200 = 0.5, right above
    // the first point, so the angle below is still 90.
    EXPECT_NEAR(f.pt2.y, 0, 1e-12);
    EXPECT_NEAR(object_attr_getfloat(x, gensym("angle")), 90, 1e-9);
    t_dictionary *d = static_cast<t_dictionary *>(object_attr_getobj(x, gensym("bgcolor")));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("pt1")));
    EXPECT_TRUE(dictionary_hasentry(d, gensym("pt2")));
    // The start and end messages frame at least one more notification, the change itself.
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.front(), "fill_dictionary_drag_start");
    EXPECT_EQ(heard.back(), "fill_dictionary_drag_end");
    // Detaching comes before freeing, so the box is not left with a client that is gone.
    object_detach_byptr(listener, x);
    object_free(listener);
}

TEST_F(FillDemo, TheBlendPointStaysInsideTheLine) {
    // With the line from x 0.01 to 0.99, a proportion of 0.5 lies at 0.01 + 0.5 * 0.98 = 0.5,
    // which is pixel 100 of 200. That is where the press below has to land.
    t_object *x = demo(true, pointsKeys(0.01, 0.5, 0.99, 0.5));
    object_attr_setfloat(x, gensym("proportion"), 0.5);
    mouse(x, "mousedown", 100, 50); // the blend point, halfway
    mouse(x, "mousedrag", 500, 50);
    // Pixel 500 is far right of the box, yet the proportion stops at 0.99. The next drag goes on
    // from the same press and stops at 0.01 on the other side.
    EXPECT_NEAR(object_attr_getfloat(x, gensym("proportion")), 0.99, 1e-12);
    mouse(x, "mousedrag", -500, 50);
    EXPECT_NEAR(object_attr_getfloat(x, gensym("proportion")), 0.01, 1e-12);
    // A press away from every handle drags nothing.
    mouse(x, "mousedown", 30, 90);
    // Were the blend point still held from the earlier press, this would move it to about three
    // quarters of the line. The new press has to let go of it, though no mouseup came between.
    mouse(x, "mousedrag", 150, 50);
    EXPECT_NEAR(object_attr_getfloat(x, gensym("proportion")), 0.01, 1e-12);
}

TEST_F(FillDemo, OutsideEditModeTheMouseChangesNothing) {
    t_object *x = demo(false);
    mouse(x, "mousedown", 100, 5);
    mouse(x, "mousedrag", 0, 0);
    // Still inherited, so neither the press nor the drag wrote a fill into the box.
    EXPECT_EQ(object_attr_getinherited(x, gensym("bgcolor")), 1);
}

} // namespace
