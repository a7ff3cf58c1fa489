// A box layer asked for by a plug-in at any size: sizes past what a picture
// can hold make no layer rather than reaching an undefined conversion, and
// an ordinary size makes one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "patcherview_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcherview/boxlayer.h"

namespace {

class BoxLayerSizes : public tessel::test::WindowTest {};

TEST_F(BoxLayerSizes, HugeOrUndefinedSizesMakeNoLayer) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *p = make(tessel::test::patcherJson({tessel::test::padBoxJson("pad", 40, 40, 30, 30)}, {}));
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    t_object *box = tessel::test::boxOf(p, "pad"), *view = tessel::test::firstView(p);
    ASSERT_TRUE(box && view);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    for (double size : {1e30, -1e30, inf, nan, 3e9}) {
        EXPECT_EQ(jbox_start_layer(box, view, gensym("huge_layer"), size, 20), nullptr) << size;
        EXPECT_EQ(jbox_start_layer(box, view, gensym("huge_layer"), 20, size), nullptr) << size;
    }
    t_jgraphics *g = jbox_start_layer(box, view, gensym("huge_layer"), 20, 20);
    EXPECT_NE(g, nullptr);
    if (g) jbox_end_layer(box, view, gensym("huge_layer"));
}

} // namespace
