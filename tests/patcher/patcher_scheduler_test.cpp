// A top-level patcher's own scheduler: owned by the patcher and chained to
// the global scheduler, so the clocks made inside it run.
#include <gtest/gtest.h>

#include "patcher_support.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"

using namespace tessel::test;

TEST_F(PatcherTest, ATopLevelPatchersSchedulerIsItsOwnAndChainedToTheGlobalOne) {
    t_object *p = makeEmpty();
    t_object *s = scheduler_fromobject(p);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(object_attr_getobj(s, gensym("owner")), p);
    EXPECT_EQ(object_attr_getlong(s, gensym("chaintoglobal")), 1);
}
