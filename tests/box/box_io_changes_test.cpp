// Inlets and outlets changed while a box exists: between "dynlet_begin"
// and "dynlet_end" the lists change, then every cord of the box shows the
// number its inlet or outlet now has and the patcher hears "inletoutlet";
// each inlet and outlet keeps where it stands in the box, which orders the
// deliveries into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "box_support.h"
#include "kernel/inlet.h"
#include "kernel/outlet.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

class BoxIoChanges : public BoxTest {
protected:
    // a:0 -> b:2 and b:1 -> c:0, with b three inlets and two outlets.
    t_object *cabled() {
        return patcher("{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"a\"}}, "
                       "{\"box\": {\"tesselclass\": \"btest_ins\", \"id\": \"b\"}}, {\"box\": {\"tesselclass\": "
                       "\"btest_plain\", \"id\": \"c\"}}], \"lines\": [{\"patchline\": {\"source\": [\"a\", 0], "
                       "\"destination\": [\"b\", 2]}}, {\"patchline\": {\"source\": [\"b\", 1], \"destination\": "
                       "[\"c\", 0]}}]}}");
    }
    static t_object *cordFrom(t_object *p, const char *id) {
        for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
            if (jpatchline_get_box1(l) == jpatcher_getboxbyid(p, gensym(id))) return l;
        return nullptr;
    }
};

} // namespace

TEST_F(BoxIoChanges, ANewInletRenumbersTheCordsIntoTheInletsAfterIt) {
    t_object *p = cabled();
    t_object *b = jpatcher_getboxbyid(p, gensym("b"));
    t_object *in = cordFrom(p, "a");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(jpatchline_get_inletnum(in), 2);
    auto seen = notificationsDuring(p, [&] {
        object_method(b, gensym("dynlet_begin"));
        inlet_insert_after(b, b, nullptr, nullptr, static_cast<t_inlet *>(jbox_getinlet(b, 1)));
        object_method(b, gensym("dynlet_end"));
    });
    EXPECT_EQ(jbox_countinlets(b), 4);
    EXPECT_EQ(jpatchline_get_inletnum(in), 3);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "view:inletoutlet b"), seen.end());
}

TEST_F(BoxIoChanges, ARemovedOutletRenumbersTheCordsFromTheOutletsAfterIt) {
    t_object *p = cabled();
    t_object *b = jpatcher_getboxbyid(p, gensym("b"));
    t_object *out = cordFrom(p, "b");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(jpatchline_get_outletnum(out), 1);
    object_method(b, gensym("dynlet_begin"));
    outlet_delete(jbox_getoutlet(b, 0));
    object_method(b, gensym("dynlet_end"));
    EXPECT_EQ(jbox_countoutlets(b), 1);
    EXPECT_EQ(jpatchline_get_outletnum(out), 0);
}

namespace {

// Where each inlet after the first and each outlet of the box was last
// placed, as its record keeps it.
std::vector<int> storedInletOffsets(t_object *box) {
    std::vector<int> out;
    for (t_atom_long i = 1; i < jbox_countinlets(box); ++i)
        out.push_back(static_cast<t_inlet *>(jbox_getinlet(box, i))->offset);
    return out;
}
std::vector<int> storedOutletOffsets(t_object *box) {
    std::vector<int> out;
    for (t_atom_long i = 0; i < jbox_countoutlets(box); ++i) out.push_back(jbox_getoutlet(box, i)->offset);
    return out;
}
std::vector<int> placedAt(t_object *box, int outlet, t_atom_long from, t_atom_long count) {
    std::vector<int> out;
    for (t_atom_long i = from; i < count; ++i) {
        t_rect r{};
        EXPECT_EQ(jbox_getiorect(box, i, nullptr, outlet, &r), 0);
        out.push_back(int(r.x));
    }
    return out;
}

} // namespace

TEST_F(BoxIoChanges, AddedInletsAndOutletsAreStoredWhereTheyStand) {
    struct Case {
        double width;
        int addedInlets, addedOutlets;
    };
    for (const Case &c : {Case{60, 0, 0}, Case{200, 2, 1}, Case{400, 5, 3}}) {
        SCOPED_TRACE(c.width);
        t_object *p = patcher();
        t_object *b = box(p, "{\"tesselclass\": \"btest_ins\", \"patching_rect\": [50, 10, " +
                                 std::to_string(c.width) + ", 20]}");
        object_method(b, gensym("dynlet_begin"));
        for (int i = 0; i < c.addedInlets; ++i) inlet_append(b, b, nullptr, nullptr);
        for (int i = 0; i < c.addedOutlets; ++i) outlet_new_sym(b, nullptr);
        object_method(b, gensym("dynlet_end"));
        ASSERT_EQ(jbox_countinlets(b), 3 + c.addedInlets);
        auto inlets = storedInletOffsets(b);
        EXPECT_EQ(inlets, placedAt(b, 0, 1, jbox_countinlets(b)));
        EXPECT_TRUE(std::is_sorted(inlets.begin(), inlets.end()));
        EXPECT_GT(inlets.back(), inlets.front());
        // Relative to the box: the box's own x is not in them.
        EXPECT_LT(inlets.back(), c.width);
        EXPECT_EQ(storedOutletOffsets(b), placedAt(b, 1, 0, jbox_countoutlets(b)));
    }
}

TEST_F(BoxIoChanges, AHeldObjectsInletsAndOutletsAreStoredWhereTheyStandAtEachWidth) {
    // An object box's inlets and outlets are its held object's: one whose
    // class is its own first inlet, a subpatcher whose inlets are all its
    // inlet boxes' (counted from the box's inlet 0), one without inlets or
    // outlets, and a placeholder for a missing class grown to three inlets
    // and two outlets.
    auto ioBox = [](const char *cls, const char *id, int x) {
        return std::string("{\"box\": {\"tesselclass\": \"") + cls + "\", \"id\": \"" + id +
               "\", \"patching_rect\": [" + std::to_string(x) + ", 10, 30, 30]}}";
    };
    struct Case {
        std::string text, inner;
        t_atom_long inlets, outlets, firstStored;
    };
    const Case cases[] = {
        {"btest_obj a", "", 2, 1, 1},
        {"p sub", ioBox("inlet", "i1", 10) + ", " + ioBox("inlet", "i2", 60) + ", " + ioBox("inlet", "i3", 90) +
                      ", " + ioBox("outlet", "o1", 10) + ", " + ioBox("outlet", "o2", 60),
         3, 2, 0},
        {"p empty", "", 0, 0, 0},
        {"nosuchclass 1 2", "", 3, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::string inner = c.text.rfind("p ", 0) == 0 ? ", \"patcher\": {\"boxes\": [" + c.inner + "]}" : "";
        t_object *p = patcher();
        t_object *b = box(p, "{\"tesselclass\": \"newobj\", \"text\": \"" + c.text +
                                 "\", \"patching_rect\": [50, 10, 60, 22]" + inner + "}");
        ASSERT_NE(b, nullptr);
        if (c.text.rfind("nosuchclass", 0) == 0) {
            ASSERT_NE(jbox_appendinletpoint(b, c.inlets - 1), nullptr);
            ASSERT_NE(jbox_appendoutletpoint(b, c.outlets - 1), nullptr);
        }
        ASSERT_EQ(jbox_countinlets(b), c.inlets);
        ASSERT_EQ(jbox_countoutlets(b), c.outlets);
        for (double width : {120.0, 17.0, 300.0}) {
            SCOPED_TRACE(width);
            t_atom r[4];
            atom_setfloat(r, 50);
            atom_setfloat(r + 1, 10);
            atom_setfloat(r + 2, width);
            atom_setfloat(r + 3, 22);
            object_attr_setvalueof(b, gensym("patching_rect"), 4, r);
            std::vector<int> inlets;
            for (t_atom_long i = c.firstStored; i < c.inlets; ++i)
                inlets.push_back(static_cast<t_inlet *>(jbox_getinlet(b, i))->offset);
            EXPECT_EQ(inlets, placedAt(b, 0, c.firstStored, c.inlets));
            EXPECT_EQ(storedOutletOffsets(b), placedAt(b, 1, 0, c.outlets));
        }
    }
}

TEST_F(BoxIoChanges, ACordIntoAnInletThatMovedLeftIsDeliveredInItsNewPlace) {
    // src:0 goes to b's last inlet (at the right edge of a 400-wide box at
    // x 0) and to c at x 250.
    t_object *p = patcher("{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"src\", "
                          "\"patching_rect\": [0, 0, 40, 20]}}, {\"box\": {\"tesselclass\": \"btest_ins\", \"id\": "
                          "\"b\", \"patching_rect\": [0, 100, 400, 20]}}, {\"box\": {\"tesselclass\": \"btest_plain\", "
                          "\"id\": \"c\", \"patching_rect\": [250, 100, 40, 20]}}], \"lines\": [{\"patchline\": "
                          "{\"source\": [\"src\", 0], \"destination\": [\"b\", 2]}}, {\"patchline\": {\"source\": "
                          "[\"src\", 0], \"destination\": [\"c\", 0]}}]}}");
    auto deliveries = [&] {
        boxLog().clear();
        t_atom a;
        atom_setlong(&a, 1);
        typedmess(jpatcher_getboxbyid(p, gensym("src")), gensym("int"), 1, &a);
        std::vector<std::string> out;
        for (const std::string &line : boxLog())
            if (line.rfind("src:", 0) != 0) out.push_back(line.substr(0, line.find(':')));
        return out;
    };
    EXPECT_EQ(deliveries(), (std::vector<std::string>{"b", "c"}));
    t_object *b = jpatcher_getboxbyid(p, gensym("b"));
    // Four more inlets after it: the cord's inlet is now the third of
    // seven, left of c.
    object_method(b, gensym("dynlet_begin"));
    for (int i = 0; i < 4; ++i) inlet_append(b, b, nullptr, nullptr);
    object_method(b, gensym("dynlet_end"));
    EXPECT_EQ(deliveries(), (std::vector<std::string>{"c", "b"}));
}
