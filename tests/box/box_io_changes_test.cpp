// Inlets and outlets changed while a box exists: between "dynlet_begin"
// and "dynlet_end" the lists change, then every cord of the box shows the
// number its inlet or outlet now has and the patcher hears "inletoutlet".
#include <gtest/gtest.h>

#include <algorithm>

#include "box_support.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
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
