// The order in which an outlet's receivers get a message: right to left,
// the lower first at an equal whole x, newest first among equal places,
// and again in that order after a receiver moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/transactions.h"

using namespace tessel::test;

namespace {

// Builds one source box corded to several receivers, sends the source an int and reads from the
// boxes' shared log who got it first. All cords leave the same outlet, so the order of the log is
// the order in which that outlet served them. Tests that move a receiver deliver once beforehand,
// so that an order already in use has to change.
class BoxOrder : public BoxTest {
protected:
    struct Receiver {
        const char *id;
        double x, y;
    };
    // A source at the top left and the receivers, each connected from the
    // source's outlet in the order given.
    t_object *build(const std::vector<Receiver> &receivers) {
        std::string boxes = "{\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"src\", \"patching_rect\": [0, 0, 40, "
                            "20]}}";
        std::string lines;
        for (const Receiver &r : receivers) {
            boxes += ", {\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"" + std::string(r.id) +
                     "\", \"patching_rect\": [" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", 40, 20]}}";
            if (!lines.empty()) lines += ", ";
            // Cords are listed in the receivers' order, so the last receiver has the newest
            // connection.
            lines += "{\"patchline\": {\"source\": [\"src\", 0], \"destination\": [\"" + std::string(r.id) + "\", 0]}}";
        }
        return patcher("{\"patcher\": {\"boxes\": [" + boxes + "], \"lines\": [" + lines + "]}}");
    }
    std::vector<std::string> deliveries(t_object *p) {
        // Lines left by an earlier delivery would otherwise count in this one.
        boxLog().clear();
        t_atom a;
        atom_setlong(&a, 1);
        typedmess(jpatcher_getboxbyid(p, gensym("src")), gensym("int"), 1, &a);
        std::vector<std::string> out;
        // The source logs the message too and is left out; of every other line only the id before
        // the first colon is kept.
        for (const std::string &line : boxLog())
            if (line.rfind("src:", 0) != 0) out.push_back(line.substr(0, line.find(':')));
        return out;
    }
};

} // namespace

TEST_F(BoxOrder, RightmostReceiverFirst) {
    t_object *p = build({{"a", 300, 100}, {"b", 100, 100}, {"c", 200, 100}});
    ASSERT_NE(p, nullptr);
    // Newest first would give c, b, a; the x values 300, 200 and 100 give a, c, b.
    EXPECT_EQ(deliveries(p), (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(BoxOrder, AtAnEqualWholeXTheLowerGoesFirst) {
    // Both x values count as 100, so y decides and 150 goes before 50. Compared with their
    // fractions, "high" would be first.
    t_object *p = build({{"high", 100.9, 50}, {"low", 100.2, 150}});
    EXPECT_EQ(deliveries(p), (std::vector<std::string>{"low", "high"}));
}

TEST_F(BoxOrder, AtTheSamePlaceTheNewestConnectionGoesFirst) {
    t_object *p = build({{"first", 100, 100}, {"second", 100, 100}});
    EXPECT_EQ(deliveries(p), (std::vector<std::string>{"second", "first"}));
}

TEST_F(BoxOrder, MovingAReceiverSortsTheOutletAgain) {
    t_object *p = build({{"a", 300, 100}, {"b", 100, 100}});
    ASSERT_EQ(deliveries(p), (std::vector<std::string>{"a", "b"}));
    t_pt moved{400, 100};
    // This takes b from x 100 to 400, past a at 300.
    jbox_set_patching_position(jpatcher_getboxbyid(p, gensym("b")), &moved);
    EXPECT_EQ(deliveries(p), (std::vector<std::string>{"b", "a"}));
}

TEST_F(BoxOrder, MovesInABatchAreSortedWhenTheBatchEnds) {
    t_object *p = build({{"a", 300, 100}, {"b", 100, 100}, {"c", 200, 100}});
    ASSERT_EQ(deliveries(p), (std::vector<std::string>{"a", "c", "b"}));
    jpatcher_deferlineupdates_begin(p);
    // After both moves b is at 500, c at 200 and a at 0, and the end of the batch must sort by
    // these final places.
    t_pt b{500, 100}, a{0, 100};
    jbox_set_patching_position(jpatcher_getboxbyid(p, gensym("b")), &b);
    jbox_set_patching_position(jpatcher_getboxbyid(p, gensym("a")), &a);
    jpatcher_deferlineupdates_end(p);
    EXPECT_EQ(deliveries(p), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(BoxOrder, CoordinatesBeyondTheIntegerRangeStayOrdered) {
    // Converting 1e300 to an integer is undefined in C++, so the whole x must be limited before
    // the conversion for "far" to stay on the right.
    t_object *p = build({{"near", 10, 0}, {"far", 1e300, 0}});
    EXPECT_EQ(deliveries(p), (std::vector<std::string>{"far", "near"}));
}
