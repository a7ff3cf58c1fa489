// The value path: a value set through the exported value functions or by
// the dial itself runs through the curve, the range and the steps and
// comes back into the dial through its "setvalueof"; the live value keeps
// the linear form; modulation modes combine automation and modulation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "parameter_support.h"
#include "params/param_object.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"

using namespace tessel::test;

namespace {

class ValuePath : public ParameterTest {
protected:
    // Outputs at once: no update limit.
    t_object *dialOf(const std::string &settings) {
        return dialWith("\"parameter_speedlim\": 0.0" + (settings.empty() ? "" : ", " + settings));
    }
    double live(t_object *dial) { return std::stod(get(dial, "parameter_liveval")); }
};

} // namespace

TEST_F(ValuePath, ANormalisedValueRunsThroughTheCurveIntoTheDial) {
    t_object *dial = dialOf("\"parameter_mmax\": 10.0, \"parameter_exponent\": 2.0");
    ASSERT_NE(dial, nullptr);
    double n = 1.5, r = 0;
    EXPECT_EQ(object_parameter_value_set(dial, 0, &n, &r, 1), 0);
    EXPECT_DOUBLE_EQ(dialValue(dial), 10) << "taken as 1";
    n = 0.5;
    EXPECT_EQ(object_parameter_value_set(dial, 0, &n, &r, 1), 0);
    EXPECT_DOUBLE_EQ(dialValue(dial), 2.5) << "0 + 10 x 0.5^2";
    EXPECT_DOUBLE_EQ(r, 2.5);
    EXPECT_DOUBLE_EQ(live(dial), 5) << "the hub keeps the linear value";
    EXPECT_DOUBLE_EQ(n, 0.5);
    double out = -1;
    EXPECT_EQ(object_parameter_value_get(dial, 0, 2, &out), 0);
    EXPECT_DOUBLE_EQ(out, 2.5);
    out = -1;
    EXPECT_EQ(object_parameter_value_get(dial, 2, 0, &out), 0);
    EXPECT_EQ(out, -1) << "which 2 leaves the output alone";
}

TEST_F(ValuePath, AnIntParameterRoundsHalfAwayFromZero) {
    t_object *dial = dialOf("\"parameter_type\": 1, \"parameter_mmax\": 10.0");
    ASSERT_NE(dial, nullptr);
    double n = 0.25, r = 0;
    object_parameter_value_set(dial, 0, &n, &r, 1);
    EXPECT_DOUBLE_EQ(dialValue(dial), 3);
}

TEST_F(ValuePath, AnEnumRangesOverItsItems) {
    t_object *dial = dialOf("\"parameter_type\": 2, \"parameter_mmin\": 5.0, \"parameter_mmax\": 50.0, "
                            "\"parameter_enum\": [\"a\", \"b\", \"c\", \"d\"]");
    ASSERT_NE(dial, nullptr);
    double n = 1, r = 0;
    object_parameter_value_set(dial, 0, &n, &r, 1);
    EXPECT_DOUBLE_EQ(dialValue(dial), 3);
    EXPECT_EQ(get(dial, "parameter_range"), "a b c d");
}

TEST_F(ValuePath, LiveValuesKeepToTheRangeAndTheSteps) {
    struct Case {
        const char *settings;
        double in, live;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"\"parameter_mmax\": 100.0, \"parameter_steps\": 5", 30, 25},
        {"\"parameter_mmax\": 100.0, \"parameter_steps\": 5", 40, 50},
        {"\"parameter_mmax\": 100.0, \"parameter_steps\": 5", 130, 100},
        {"\"parameter_mmax\": 100.0, \"parameter_steps\": 5", -3, 0},
        {"\"parameter_mmin\": 2.0, \"parameter_mmax\": 100.0", nan, 2},
        {"\"parameter_type\": 2, \"parameter_enum\": [\"a\", \"b\", \"c\", \"d\"]", 2.6, 3},
        {"\"parameter_type\": 2, \"parameter_enum\": [\"a\", \"b\", \"c\", \"d\"]", 7, 3},
        {"\"parameter_type\": 1, \"parameter_mmin\": -10.0, \"parameter_mmax\": 10.0", 2.5, 3},
        {"\"parameter_type\": 1, \"parameter_mmin\": -10.0, \"parameter_mmax\": 10.0", -2.5, -3},
    };
    for (const Case &c : cases) {
        t_object *dial = dialOf(c.settings);
        ASSERT_NE(dial, nullptr);
        t_atom a;
        atom_setfloat(&a, c.in);
        object_attr_attr_setvalueof(dial, gensym("valueof"), gensym("parameter_liveval"), 1, &a);
        EXPECT_DOUBLE_EQ(live(dial), c.live) << c.settings << " <- " << c.in;
        EXPECT_DOUBLE_EQ(dialValue(dial), c.live) << "the dial got the value";
    }
}

TEST_F(ValuePath, ATurnedDialGetsItsValueBackOnTheSteps) {
    t_object *dial = dialOf("\"parameter_mmax\": 100.0, \"parameter_steps\": 5");
    ASSERT_NE(dial, nullptr);
    const int before = dialDeliveries(dial);
    turnDial(dial, 30);
    EXPECT_DOUBLE_EQ(dialValue(dial), 25);
    EXPECT_EQ(dialDeliveries(dial), before + 1);
    EXPECT_DOUBLE_EQ(live(dial), 25);
}

TEST_F(ValuePath, AFloatMessageToAnEnabledDialBecomesItsValue) {
    t_object *dial = dialOf("\"parameter_mmax\": 10.0");
    ASSERT_NE(dial, nullptr);
    t_atom f, rv;
    atom_setfloat(&f, 42.0);
    object_method_typed(dial, gensym("float"), 1, &f, &rv);
    // The class's own method took 42; the parameter system keeps it to 10.
    EXPECT_DOUBLE_EQ(dialValue(dial), 10);
    EXPECT_DOUBLE_EQ(live(dial), 10);
}

TEST_F(ValuePath, ModulationModesCombineAutomationAndModulation) {
    struct Case {
        int mode;
        double automation, modulation, out;
    };
    const Case cases[] = {
        {PARAM_MODMODE_UNIPOLAR, 100, 0, 50},
        {PARAM_MODMODE_UNIPOLAR, 100, 1, 100},
        {PARAM_MODMODE_BIPOLAR, 100, 0.5, 113.5},
        {PARAM_MODMODE_ADDITIVE, 20, 0.5, 51.75},
        {PARAM_MODMODE_ABSOLUTE, 120, 20, 127},
        {PARAM_MODMODE_NONE, 64, 20, 64},
    };
    for (const Case &c : cases) {
        t_object *dial = dialOf("");
        ASSERT_NE(dial, nullptr);
        set(dial, "parameter_modmode", std::to_string(c.mode));
        auto *p = reinterpret_cast<t_param_object *>(param(dial));
        p->parameter_automation_value = c.automation;
        p->parameter_modulation_value = c.modulation;
        tessel::params::param_object_modulate(p, 0);
        EXPECT_DOUBLE_EQ(live(dial), c.out) << "mode " << c.mode;
    }
}

TEST_F(ValuePath, AnIntParameterModulatesOnlyAbsolutely) {
    t_object *dial = dialOf("\"parameter_type\": 1");
    ASSERT_NE(dial, nullptr);
    set(dial, "parameter_modmode", "2");
    EXPECT_EQ(get(dial, "parameter_modmode"), "0");
    set(dial, "parameter_modmode", "4");
    EXPECT_EQ(get(dial, "parameter_modmode"), "4");
}

TEST_F(ValuePath, TheUpdateLimitHoldsAnOutputThatComesTooSoon) {
    t_object *dial = dialWith("\"parameter_mmax\": 100.0");
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(get(dial, "parameter_speedlim"), "1");
    const int before = dialDeliveries(dial);
    auto *p = reinterpret_cast<t_param_object *>(param(dial));
    p->last_output_time = 0;
    p->parameter_automation_value = 10;
    tessel::params::param_object_timedupdate(p, 0.4, true);
    EXPECT_EQ(dialDeliveries(dial), before) << "0.4 ms after the last output: held for 0.6 ms";
    tessel::params::param_object_timedupdate(p, 2.0, true);
    EXPECT_EQ(dialDeliveries(dial), before + 1);
    EXPECT_DOUBLE_EQ(dialValue(dial), 10);
}
