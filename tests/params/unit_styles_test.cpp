// Unit styles: a value's text in each style with its rounding, and typed
// text read back in the same style, through the exported text functions of
// an enabled dial.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "parameter_support.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/params/parameter.h"

using namespace tessel::test;

namespace {

class UnitStyles : public ParameterTest {
protected:
    // A dial of the type and unit style with a range wide enough for every
    // case (an Int range is at most 255 wide).
    t_object *dialOf(int type, int style, const std::string &more = "") {
        const std::string range = type == PARAM_TYPE_INT ? "-10.0" : "-100000.0";
        const std::string top = type == PARAM_TYPE_INT ? "245.0" : "100000.0";
        return dialWith("\"parameter_type\": " + std::to_string(type) + ", \"parameter_mmin\": " + range +
                        ", \"parameter_mmax\": " + top + ", \"parameter_unitstyle\": " + std::to_string(style) +
                        (more.empty() ? "" : ", " + more));
    }
    std::string text(t_object *dial, double v) {
        char *t = nullptr;
        EXPECT_EQ(object_parameter_string_get(dial, v, &t), 0);
        std::string out = t ? t : "(null)";
        if (t) sysmem_freeptr(t);
        return out;
    }
    double value(t_object *dial, const char *typed, double start = 0) {
        double v = start;
        EXPECT_EQ(object_parameter_stringtovalue(dial, &v, typed), 0);
        return v;
    }
};

struct TextCase {
    int type, style;
    double value;
    const char *text;
};

} // namespace

TEST_F(UnitStyles, EachStyleWritesItsTextWithItsRounding) {
    const TextCase cases[] = {
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_TIME, 9.999, "10.00 ms"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_TIME, 10, "10.0 ms"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_TIME, 999.4, "999 ms"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_TIME, 1000, "1.00 s"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_TIME, 12000, "12.0 s"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_HZ, 440, "440 Hz"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_HZ, 1000, "1.00 kHz"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_HZ, 15000, "15.0 kHz"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_DB, -6.02, "-6.0 dB"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_DB, -12.4, "-12 dB"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_DB, -70, "-inf dB"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_DB, -69.9, "-70 dB"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_PAN, 0.4, "C"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_PAN, -12.6, "13L"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_PAN, 5, "5R"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_SEMITONES, -3, "-3 st"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_SEMITONES, 0, "0 st"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_SEMITONES, 2.4, "+2 st"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_SEMITONES, -0.2, "0 st"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_MIDI, 60, "C3"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_MIDI, 61, "C#3"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_MIDI, 0, "C-2"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_MIDI, 127.4, "G8"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_MIDI, -1, "-"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_MIDI, 128, "+"},
        {PARAM_TYPE_INT, PARAM_UNITSTYLE_PERCENT, 12.9, "12 %"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_PERCENT, 5.5, "5.50 %"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_PERCENT, 55.5, "55.5 %"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_INT, 2.5, "3"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_FLOAT, 3.14159, "3.14"},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_NATIVE, 3.14159, "3.14"},
        {PARAM_TYPE_INT, PARAM_UNITSTYLE_NATIVE, 7.5, "8"},
    };
    for (const TextCase &c : cases) {
        t_object *dial = dialOf(c.type, c.style);
        ASSERT_NE(dial, nullptr);
        EXPECT_EQ(text(dial, c.value), c.text) << "style " << c.style << " value " << c.value;
    }
}

TEST_F(UnitStyles, AnEnumShowsItsItemClampedToTheItems) {
    t_object *dial = dialWith("\"parameter_type\": 2, \"parameter_enum\": [\"off\", \"on\"]");
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(text(dial, 1.2), "on");
    EXPECT_EQ(text(dial, 5), "on") << "clamped to the last item";
    EXPECT_EQ(text(dial, 0), "off");
}

TEST_F(UnitStyles, CustomUnitsFollowTheNativeTextWithoutAFormatter) {
    t_object *dial = dialOf(PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_CUSTOM, "\"parameter_units\": \"dots\"");
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(text(dial, 3.14159), "3.14 dots");
}

TEST_F(UnitStyles, TypedTextIsReadInTheStyle) {
    struct ParseCase {
        int type, style;
        const char *typed;
        double value;
    };
    const ParseCase cases[] = {
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_TIME, "2 s", 2000},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_TIME, "12 ms", 12},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_HZ, "2.5 khz", 2500},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_HZ, "440 Hz", 440},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_PAN, "3.6L", -4},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_PAN, "3.6R", 3.6},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_PAN, "C", 0},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_MIDI, "c3", 60},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_MIDI, "C#-1", 13},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_MIDI, "G8", 127},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_INT, "7.9", 7},
        {PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_DB, "-6.5 dB", -6.5},
    };
    for (const ParseCase &c : cases) {
        t_object *dial = dialOf(c.type, c.style);
        ASSERT_NE(dial, nullptr);
        EXPECT_DOUBLE_EQ(value(dial, c.typed), c.value) << c.typed;
    }
}

TEST_F(UnitStyles, MinusInfinityDecibelsReadAsNegativeInfinity) {
    t_object *dial = dialOf(PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_DB);
    ASSERT_NE(dial, nullptr);
    const double v = value(dial, "-inf dB");
    EXPECT_TRUE(std::isinf(v) && v < 0);
}

TEST_F(UnitStyles, AnEnumReadsItsItemsExactly) {
    t_object *dial = dialWith("\"parameter_type\": 2, \"parameter_enum\": [\"Sine\", \"Square\"]");
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(value(dial, "Square"), 1);
    EXPECT_EQ(value(dial, "square"), -1) << "case matters";
}

TEST_F(UnitStyles, TextThatReadsAsNothingLeavesTheValueAndTheTextAlone) {
    t_object *dial = dialOf(PARAM_TYPE_FLOAT, PARAM_UNITSTYLE_TIME);
    ASSERT_NE(dial, nullptr);
    char typed[] = "fast";
    EXPECT_EQ(value(dial, typed, 42), 42);
    EXPECT_STREQ(typed, "fast");
}

TEST_F(UnitStyles, ABoxThatIsNoParameterIsRefused) {
    t_object *dial = dialWith();
    ASSERT_NE(dial, nullptr);
    object_attr_setlong(dial, gensym("parameter_enable"), 0);
    double v = 0;
    char *t = nullptr;
    EXPECT_EQ(object_parameter_stringtovalue(dial, &v, "1"), -1);
    EXPECT_EQ(object_parameter_string_get(dial, 1, &t), -1);
    EXPECT_EQ(object_parameter_stringtovalue(nullptr, &v, "1"), 0);
}
