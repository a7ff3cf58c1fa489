// Stacking order: new boxes go behind the others unless asked otherwise,
// background boxes stay a group at the back, and the stacking messages
// move one box and answer whether it can move.
#include <gtest/gtest.h>

#include <string>

#include "box_support.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

class BoxStacking : public BoxTest {
protected:
    // Boxes named by their ids, a and b in the background.
    void build() {
        p_ = patcher();
        for (const char *id : {"a", "b"})
            box(p_, std::string("{\"tesselclass\": \"btest_plain\", \"id\": \"") + id + "\", \"background\": 1}");
        for (const char *id : {"c", "d", "e"})
            box(p_, std::string("{\"tesselclass\": \"btest_plain\", \"id\": \"") + id + "\", \"orderfront\": 1}");
    }
    std::string order() {
        std::string s;
        for (t_object *b : boxesBackToFront(p_)) s += jbox_get_id(b)->s_name;
        return s;
    }
    t_object *named(const char *id) { return jpatcher_getboxbyid(p_, gensym(id)); }
    t_atom_long send(const char *id, const char *msg, t_object *other = nullptr) {
        method m = zgetfn(named(id), gensym(msg));
        if (!m) return -99;
        if (other) return reinterpret_cast<t_atom_long (*)(t_object *, t_object *)>(m)(named(id), other);
        return reinterpret_cast<t_atom_long (*)(t_object *, t_object *)>(m)(named(id), nullptr);
    }
    t_object *p_ = nullptr;
};

} // namespace

TEST_F(BoxStacking, NewBoxesGoBehindUnlessTheyAskForTheFront) {
    build();
    // b was made after a and went behind it; c, d, e asked for the front.
    EXPECT_EQ(order(), "bacde");
    // The back of the foreground: background boxes stay behind every other.
    box(p_, "{\"tesselclass\": \"btest_plain\", \"id\": \"f\"}");
    EXPECT_EQ(order(), "bafcde");
    box(p_, "{\"tesselclass\": \"btest_plain\", \"id\": \"g\", \"orderbefore\": \"d\"}");
    EXPECT_EQ(order(), "bafcgde");
}

// However a new box or a move names its place, the background group keeps
// the back of the list and the other boxes stay in front of it.
TEST_F(BoxStacking, BackgroundBoxesStayBehindEveryOtherBox) {
    build();
    box(p_, "{\"tesselclass\": \"btest_plain\", \"id\": \"h\", \"background\": 1, \"orderfront\": 1}");
    EXPECT_EQ(order(), "bahcde") << "the front of the background group";
    box(p_, "{\"tesselclass\": \"btest_plain\", \"id\": \"i\", \"orderbefore\": \"a\"}");
    EXPECT_EQ(order(), "bahicde") << "no further back than the foreground's back";
    box(p_, "{\"tesselclass\": \"btest_plain\", \"id\": \"j\", \"background\": 1, \"orderbefore\": \"e\"}");
    EXPECT_EQ(order(), "bahjicde");
    struct Case {
        const char *id, *message, *other, *order;
    } const cases[] = {
        {"d", "orderbefore", "b", "bahjdice"}, {"a", "orderafter", "e", "bhjadice"},
        {"e", "orderafter", "b", "bhjaedic"},  {"b", "orderbefore", "c", "hjabedic"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.id, c.message, named(c.other)), 0) << c.id << " " << c.message << " " << c.other;
        EXPECT_EQ(order(), c.order) << c.id << " " << c.message << " " << c.other;
    }
}

TEST_F(BoxStacking, MovesKeepTheBackgroundGroupAtTheBack) {
    build();
    struct Case {
        const char *id, *message;
        t_atom_long result;
        const char *after;
    } cases[] = {
        {"e", "sendtoback", 0, "baecd"},     // behind the foreground, not behind the background
        {"a", "bringtofront", 0, "baecd"},   // a background box stays behind every foreground box
        {"e", "sendbackward", 0, "baecd"},   // the first foreground box stays, still notified
        {"e", "bringforward", 0, "baced"},
        {"d", "bringforward", 0, "baced"},   // already in front
        {"b", "sendbackward", -1, "baced"},  // at the very back
        {"d", "orderincrement", -1, "baced"},
        {"c", "orderincrement", 0, "baecd"},
        {"c", "orderdecrement", 0, "baced"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.id, c.message), c.result) << c.id << " " << c.message;
        EXPECT_EQ(order(), c.after) << c.id << " " << c.message;
    }
}

TEST_F(BoxStacking, CanMoveAnswersWithinTheGroup) {
    build();
    EXPECT_EQ(send("a", "canmoveforward"), 0);
    EXPECT_EQ(send("b", "canmoveforward"), 1);
    EXPECT_EQ(send("c", "canmovebackward"), 0);
    EXPECT_EQ(send("d", "canmovebackward"), 1);
    EXPECT_EQ(send("e", "canmoveforward"), 0);
}

TEST_F(BoxStacking, OrderBeforeAndAfterAnotherBox) {
    build();
    EXPECT_EQ(send("e", "orderbefore", named("c")), 0);
    EXPECT_EQ(order(), "baecd");
    EXPECT_EQ(send("e", "orderafter", named("d")), 0);
    EXPECT_EQ(order(), "bacde");
    t_object *elsewhere = patcher();
    t_object *stranger = box(elsewhere, "{\"tesselclass\": \"btest_plain\"}");
    EXPECT_EQ(send("e", "orderafter", stranger), -1);
}

TEST_F(BoxStacking, SettingBackgroundToItsCurrentValueKeepsTheOrder) {
    build();
    object_attr_setlong(named("d"), gensym("background"), 0);
    EXPECT_EQ(order(), "bacde");
    object_attr_setlong(named("d"), gensym("background"), 1);
    EXPECT_EQ(order(), "dbace");
}
