// Cord badges: a disabled cord gets a badge with "x" in the break colour in
// the middle of its ends; an enabled cord without a watchpoint gets none;
// a locked view hides the badge of a hidden cord and shows the others
// faintly; enabling the cord again removes the badge.
#include <gtest/gtest.h>

#include "patcherview/patcher_component.h"
#include "patcherview/patchline_badge_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

using tessel::patcherview::PatchlineBadgeComponent;
using tessel::patcherview::PatchlineComponent;

std::string newobj(const char *id, double x, double y) {
    return std::string("{\"id\": \"") + id + "\", \"tesselclass\": \"newobj\", \"text\": \"t b\", \"patching_rect\": [" +
           std::to_string(x) + ", " + std::to_string(y) + ", 60.0, 22.0], \"numinlets\": 1, \"numoutlets\": 1}";
}

class PatchlineBadges : public tessel::test::WindowTest {
protected:
    t_object *show(const char *cordExtra) {
        const std::string cord = std::string("{\"source\": [\"a\", 0], \"destination\": [\"b\", 0]") + cordExtra + "}";
        t_object *p = make(tessel::test::patcherJson({newobj("a", 40, 40), newobj("b", 140, 200)}, {cord}, false));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        return p;
    }
    PatchlineComponent *cordComponent(t_object *p) {
        return tessel::test::canvasOf(p)->getPatchlineComponent(jpatcher_get_firstline(p));
    }
};

TEST_F(PatchlineBadges, ADisabledCordShowsAnXInTheBreakColourBetweenItsEnds) {
    t_object *p = show(", \"disabled\": 1");
    ASSERT_NE(p, nullptr);
    PatchlineComponent *c = cordComponent(p);
    ASSERT_NE(c, nullptr);
    PatchlineBadgeComponent *badge = c->badge();
    ASSERT_NE(badge, nullptr);
    const PatchlineBadgeComponent::Look look = badge->look();
    EXPECT_TRUE(look.drawn);
    EXPECT_TRUE(look.disabled);
    EXPECT_EQ(look.text, "x");
    EXPECT_EQ(look.flags, 0);

    t_atom_long n = 0;
    t_atom *points = nullptr;
    ASSERT_EQ(object_attr_getvalueof(c->cord(), gensym("allpoints"), &n, &points), KERNEL_ERR_NONE);
    ASSERT_GE(n, 4);
    const double cx = (atom_getfloat(points) + atom_getfloat(points + n - 2)) / 2;
    const double cy = (atom_getfloat(points + 1) + atom_getfloat(points + n - 1)) / 2;
    sysmem_freeptr(points);
    double x = 0, y = 0, w = 0, h = 0;
    badge->getCanvasRect(x, y, w, h);
    EXPECT_DOUBLE_EQ(x, cx - 8);
    EXPECT_DOUBLE_EQ(y, cy - 8);
    EXPECT_EQ(w, 18);
    EXPECT_TRUE(badge->isVisible());
    tessel::test::saveSnapshot(*tessel::test::canvasOf(p), "disabled_cord");

    object_attr_setlong(c->cord(), gensym("disabled"), 0);
    EXPECT_EQ(c->badge(), nullptr) << "an enabled cord without a watchpoint has no badge";
}

TEST_F(PatchlineBadges, ALockedViewHidesTheBadgeOfAHiddenCordAndShowsOthersFaintly) {
    const struct {
        const char *extra;
        bool drawnLocked;
    } cases[] = {{", \"disabled\": 1", true}, {", \"disabled\": 1, \"hidden\": 1", false}};
    for (const auto &k : cases) {
        t_object *p = show(k.extra);
        ASSERT_NE(p, nullptr);
        object_method(tessel::test::firstView(p), gensym("setlocked"), reinterpret_cast<void *>(1));
        tessel::test::runFor(30);
        PatchlineComponent *c = cordComponent(p);
        ASSERT_NE(c, nullptr);
        if (!k.drawnLocked) {
            EXPECT_TRUE(c->badge() == nullptr || !c->badge()->look().drawn) << k.extra;
        } else {
            ASSERT_NE(c->badge(), nullptr) << k.extra;
            EXPECT_TRUE(c->badge()->look().drawn) << k.extra;
            EXPECT_FLOAT_EQ(c->badge()->look().opacity, 0.4f) << "faint while nothing traces";
        }
    }
    t_object *plain = show("");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(cordComponent(plain)->badge(), nullptr);
}

} // namespace
