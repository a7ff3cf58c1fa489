// Enabling a box as a parameter: the kernel gives a value-answering box
// class "parameter_enable"; the saved settings of "valueof" reach the
// parameter object; the box shows them as mirror attributes and keeps the
// same parameter object across disabling and enabling again.
#include <gtest/gtest.h>

#include "parameter_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"

using namespace tessel::test;

namespace {

// Adds nothing to ParameterTest but a suite name of its own; dialWith, param and get are
// inherited.
class ParameterEnable : public ParameterTest {};

} // namespace

TEST_F(ParameterEnable, AValueAnsweringBoxClassGetsParameterEnableAndItsBoxesBecomeParameters) {
    // Short name, type and type_enable are left out of these settings on purpose, so the checks on
    // them below see the values that were filled in.
    t_object *dial = dialWith("\"parameter_longname\": \"gain\", \"parameter_mmax\": 10.0");
    ASSERT_NE(dial, nullptr);
    ASSERT_NE(object_attr_get(dial, gensym("parameter_enable")), nullptr);
    EXPECT_EQ(object_attr_getlong(dial, gensym("parameter_enable")), 1);
    EXPECT_TRUE(object_parameter_is_parameter(dial));
    EXPECT_TRUE(object_parameter_is_initialized(dial)) << "registered in its patcher's hub";
    // get() answers text, so numbers are compared as they print: a maximum of 10.0 reads "10".
    EXPECT_EQ(get(dial, "parameter_longname"), "gain");
    EXPECT_EQ(get(dial, "parameter_shortname"), "gain") << "an empty short name takes the long one";
    EXPECT_EQ(get(dial, "parameter_mmax"), "10");
    EXPECT_EQ(get(dial, "parameter_type"), "0") << "the class's own type";
    EXPECT_EQ(get(dial, "parameter_type_enable"), "2") << "a kernel-enabled class may choose every type";
    EXPECT_NE(object_attr_get(dial, gensym("_parameter_longname")), nullptr);
    EXPECT_NE(object_attr_get(dial, gensym("_parameter_range")), nullptr);
}

TEST_F(ParameterEnable, DisablingRetiresTheParameterAndEnablingAgainReusesIt) {
    t_object *dial = dialWith("\"parameter_longname\": \"gain\"");
    ASSERT_NE(dial, nullptr);
    // Kept in a local because the box is no longer asked for it once disabled; the checks below
    // read the same object through this pointer.
    t_object *p = param(dial);
    ASSERT_NE(p, nullptr);
    object_attr_setlong(dial, gensym("parameter_enable"), 0);
    EXPECT_EQ(object_attr_get(dial, gensym("valueof")), nullptr);
    EXPECT_EQ(object_attr_get(dial, gensym("_parameter_longname")), nullptr);
    // The retired object is still alive and readable here. parameter_bogus marks it as out of use,
    // and enabling again must bring the mark back to 0.
    EXPECT_EQ(object_attr_getlong(p, gensym("parameter_bogus")), 1);
    EXPECT_FALSE(object_parameter_is_parameter(dial));
    object_attr_setlong(dial, gensym("parameter_enable"), 1);
    EXPECT_EQ(param(dial), p);
    EXPECT_EQ(object_attr_getlong(p, gensym("parameter_bogus")), 0);
    EXPECT_NE(object_attr_get(dial, gensym("_parameter_longname")), nullptr);
}

TEST_F(ParameterEnable, PreparingRefusesWhatIsNoLiveObject) {
    // Sixty-four zero bytes with 16-byte alignment let the call look at the memory as if it were
    // an object header, without a stray or misaligned read within that size. Both this buffer and
    // null must be answered with -1.
    alignas(16) static char notAnObject[64] = {};
    EXPECT_EQ(object_parameter_init(reinterpret_cast<t_object *>(notAnObject), 0), -1);
    EXPECT_EQ(object_parameter_init(nullptr, 0), -1);
}
