// The parameter settings on the box: the setters' rules (an Int range at
// most 255 wide, a range given high-low ordered, clamped types, Blob and
// File never automated), type enabling, linked names, the box path through
// subpatchers, and which settings each type shows and lets users edit.
#include <gtest/gtest.h>

#include <string>

#include "parameter_support.h"
#include "params/param_object.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/params/parameter.h"

using namespace tessel::test;

namespace {

// Tests load a dial from JSON, change a setting and read it back, mostly as text. A setting can be
// reached in two places: on the parameter object that param(dial) returns, and through a mirror,
// an attribute of the dial with the same name behind an underscore. Which mirrors exist depends on
// the parameter's type and on type enabling, so several tests check for their presence as well as
// for values.
class ParameterAttributes : public ParameterTest {
protected:
    bool mirrored(t_object *dial, const char *setting) {
        // Turns "parameter_range" into "_parameter_range" and looks it up on the dial; a null
        // result means that the setting is not shown.
        return object_attr_get(dial, gensym((std::string("_") + setting).c_str())) != nullptr;
    }
};

} // namespace

TEST_F(ParameterAttributes, TheSettersKeepTheirRules) {
    // All fields are text, so that a row can go into the JSON and the text helpers as it is.
    // Written and read settings are named apart, though the rows below read back the one they
    // wrote.
    struct Case {
        const char *type;
        const char *setting, *value;
        const char *read, *expected;
    };
    // The Int rows show how the width limit works: the bound being set gives way, not the other
    // one. With a minimum of 0, a maximum of 1000 becomes 0 + 255 = 255; with a maximum of 127, a
    // minimum of -300 becomes 127 - 255 = -128. Reversed pairs are swapped, not refused, so 10 2
    // reads as 2 10.
    const Case cases[] = {
        {"1", "parameter_range", "0 1000", "parameter_range", "0 255"},
        {"1", "parameter_mmax", "1000", "parameter_mmax", "255"},
        {"1", "parameter_mmin", "-300", "parameter_mmin", "-128"},
        {"0", "parameter_range", "10 2", "parameter_range", "2 10"},
        {"0", "parameter_modrange", "9 3", "parameter_modrange", "3 9"},
        {"3", "parameter_invisible", "0", "parameter_invisible", "1"},
        {"3", "parameter_invisible", "2", "parameter_invisible", "2"},
        {"0", "parameter_unitstyle", "14", "parameter_unitstyle", "10"},
        {"0", "parameter_steps", "-4", "parameter_steps", "0"},
        {"0", "parameter_units", "per 2 beats", "parameter_units", "per 2 beats"},
        {"1", "parameter_modmode", "1", "parameter_modmode", "0"},
    };
    for (const Case &c : cases) {
        // A fresh dial for each row, so that no row sees what an earlier one changed.
        t_object *dial = dialWith(std::string("\"parameter_type\": ") + c.type);
        ASSERT_NE(dial, nullptr);
        set(dial, c.setting, c.value);
        EXPECT_EQ(get(dial, c.read), c.expected) << c.setting << " " << c.value << " on type " << c.type;
    }
}

TEST_F(ParameterAttributes, AnOutOfRangeTypeIsClamped) {
    t_object *dial = dialWith();
    ASSERT_NE(dial, nullptr);
    // Written on the parameter object itself. Values outside the range go to its nearest end: 7
    // gives 4 and -1 gives 0.
    object_attr_setlong(param(dial), gensym("parameter_type"), 7);
    EXPECT_EQ(get(dial, "parameter_type"), "4");
    object_attr_setlong(param(dial), gensym("parameter_type"), -1);
    EXPECT_EQ(get(dial, "parameter_type"), "0");
}

TEST_F(ParameterAttributes, BlobIsChosenOnlyWhileTypeEnablingAllowsIt) {
    t_object *dial = dialWith();
    ASSERT_NE(dial, nullptr);
    set(dial, "parameter_type_enable", "1");
    set(dial, "parameter_type", "3");
    // A refused type leaves the former one in place, here 0; it is not moved to the nearest
    // allowed one.
    EXPECT_EQ(get(dial, "parameter_type"), "0") << "Blob not enabled";
    set(dial, "parameter_type", "1");
    EXPECT_EQ(get(dial, "parameter_type"), "1");
    set(dial, "parameter_type_enable", "2");
    set(dial, "parameter_type", "3");
    // The same write of 3 that was refused under enabling 1 is accepted under 2.
    EXPECT_EQ(get(dial, "parameter_type"), "3");
    set(dial, "parameter_type_enable", "0");
    EXPECT_FALSE(mirrored(dial, "parameter_type")) << "a fixed type is not shown";
    set(dial, "parameter_type", "0");
    // With enabling at 0 the write of 0 just above is ignored, so the 3 chosen earlier stays.
    EXPECT_EQ(get(dial, "parameter_type"), "3");
}

TEST_F(ParameterAttributes, EachTypeMirrorsTheSettingsItShows) {
    t_object *dial = dialWith("\"parameter_type\": 3");
    ASSERT_NE(dial, nullptr);
    // Switches the parameter off and on again, so the checks below cover mirrors after a renewed
    // enabling and not just after loading.
    object_attr_setlong(dial, gensym("parameter_enable"), 0);
    object_attr_setlong(dial, gensym("parameter_enable"), 1);
    for (const char *shown : {"parameter_order", "parameter_longname", "parameter_shortname",
                              "parameter_initial_enable", "parameter_initial", "parameter_invisible"})
        EXPECT_TRUE(mirrored(dial, shown)) << shown;
    for (const char *hidden : {"parameter_range", "parameter_exponent", "parameter_unitstyle", "parameter_mapping_index"})
        EXPECT_FALSE(mirrored(dial, hidden)) << hidden;
    // A dial of the default type for contrast: its range is mirrored, while that of the dial above
    // is not.
    t_object *number = dialWith();
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(mirrored(number, "parameter_range"));
    EXPECT_FALSE(mirrored(number, "parameter_mapping_index")) << "shown only inside Loom";
}

TEST_F(ParameterAttributes, AMirrorReadsAndWritesTheSetting) {
    t_object *dial = dialWith("\"parameter_longname\": \"gain\"");
    ASSERT_NE(dial, nullptr);
    // Both directions are covered: a name from the JSON is read through its mirror, then a short
    // name is written through the mirror and read from the setting.
    EXPECT_EQ(object_attr_getsym(dial, gensym("_parameter_longname")), gensym("gain"));
    object_attr_setsym(dial, gensym("_parameter_shortname"), gensym("g"));
    EXPECT_EQ(get(dial, "parameter_shortname"), "g");
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Count and pointer start at zero and null, so the atoms come from the call, and the test
    // releases them after use.
    EXPECT_EQ(object_attr_getvalueof(dial, gensym("_parameter_range"), &ac, &av), 0);
    EXPECT_EQ(textOf(ac, av), "0 127");
    sysmem_freeptr(av);
}

TEST_F(ParameterAttributes, LinkingNamesMakesThemOneTheScriptingNameWinning) {
    t_object *dial = dialWith("\"parameter_longname\": \"freq\"", "\"varname\": \"osc\"");
    ASSERT_NE(dial, nullptr);
    set(dial, "parameter_linknames", "1");
    // Both names were set before linking, and the long name "freq" gives way to the scripting name
    // "osc".
    EXPECT_EQ(get(dial, "parameter_longname"), "osc");
    object_attr_setsym(dial, gensym("varname"), gensym("tone"));
    // The check below waits for this call, so the rename need not reach the parameter within the
    // attribute call itself.
    settle();
    EXPECT_EQ(get(dial, "parameter_longname"), "tone") << "renaming the box renames the parameter";
    t_object *other = dialWith("\"parameter_longname\": \"freq\"");
    ASSERT_NE(other, nullptr);
    // Enabling gives a nameless box a scripting name, as the next test shows, and that name would
    // win over "freq". Clearing it first lets the long name be the one that is copied.
    object_attr_setsym(other, gensym("varname"), gensym(""));
    set(other, "parameter_linknames", "1");
    EXPECT_EQ(object_attr_getsym(other, gensym("varname")), gensym("freq"));
}

TEST_F(ParameterAttributes, EnablingGivesANamelessBoxAUniqueScriptingName) {
    t_object *p = make(patcherOf({dialBox("obj-1", "\"parameter_enable\": 1"), dialBox("obj-2", "\"parameter_enable\": 1")}));
    ASSERT_NE(p, nullptr);
    // The name is made from the class name. The first box gets it bare; for the second it is
    // taken, so a number in brackets is added.
    EXPECT_EQ(object_attr_getsym(box(p, "obj-1"), gensym("varname")), gensym("ptest_dial"));
    EXPECT_EQ(object_attr_getsym(box(p, "obj-2"), gensym("varname")), gensym("ptest_dial[1]"));
}

TEST_F(ParameterAttributes, TheBoxPathRunsThroughSubpatchers) {
    const std::string inner = "{\"boxes\": [" + dialBox("obj-7", "\"parameter_enable\": 1") + "], \"lines\": []}";
    t_object *p = make("{\"patcher\": {\"boxes\": [{\"box\": {\"id\": \"obj-3\", \"tesselclass\": \"newobj\", \"text\": \"p inner\", "
                       "\"patching_rect\": [10.0, 10.0, 50.0, 22.0], \"patcher\": " + inner + "}}], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    t_object *sub = box(p, "obj-3");
    ASSERT_NE(sub, nullptr);
    t_atom_long index = 0;
    // The subpatcher is asked of the object inside the box, not of the box itself.
    t_object *inside = object_subpatcher(jbox_get_object(sub), &index, nullptr);
    ASSERT_NE(inside, nullptr);
    t_object *dial = box(inside, "obj-7");
    ASSERT_NE(dial, nullptr);
    // The id of the enclosing box comes first, then the dial's own, joined by "::"; the top
    // patcher adds nothing.
    EXPECT_EQ(get(dial, "parameter_path"), "obj-3::obj-7");
}

TEST_F(ParameterAttributes, TheParametersWindowEditsWhatTheTypeAllows) {
    t_object *dial = dialWith("\"parameter_type\": 3");
    ASSERT_NE(dial, nullptr);
    auto *p = reinterpret_cast<t_param_object *>(param(dial));
    using tessel::params::parameter_attr_iseditable;
    EXPECT_TRUE(parameter_attr_iseditable(p, gensym("parameter_longname")));
    EXPECT_FALSE(parameter_attr_iseditable(p, gensym("parameter_exponent")));
    // The answer is more than yes or no: the type gives 2. An exact comparison is needed, because
    // EXPECT_TRUE would accept 1 as well.
    EXPECT_EQ(parameter_attr_iseditable(p, gensym("parameter_type")), 2);
    EXPECT_TRUE(parameter_attr_iseditable(p, gensym("parameter_maxval"))) << "a value of atoms";
    t_object *number = dialWith();
    auto *q = reinterpret_cast<t_param_object *>(param(number));
    // The exponent refused for type 3 above is editable for the default type, so the answer
    // depends on the parameter and not on the name alone.
    EXPECT_TRUE(parameter_attr_iseditable(q, gensym("parameter_exponent")));
    EXPECT_FALSE(parameter_attr_iseditable(q, gensym("parameter_mapping_index")));
}

TEST_F(ParameterAttributes, ParameterInfoIndicesNameTheirSettings) {
    // The maximum starts at 9, so the 5 read back later can only come from the write by index.
    t_object *dial = dialWith("\"parameter_longname\": \"gain\", \"parameter_mmax\": 9.0");
    ASSERT_NE(dial, nullptr);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_parameter_getinfo(dial, PARAM_INFO_LONGNAME, &ac, &av), 0);
    EXPECT_EQ(textOf(ac, av), "gain");
    sysmem_freeptr(av);
    t_atom five;
    atom_setfloat(&five, 5);
    EXPECT_EQ(object_parameter_setinfo(dial, PARAM_INFO_MMAX, 1, &five), 0);
    EXPECT_EQ(get(dial, "parameter_mmax"), "5");
    // Index 19 and the device state are refused with -1, unlike the focus below, where the call
    // reports success without writing.
    EXPECT_EQ(object_parameter_setinfo(dial, 19, 1, &five), -1);
    EXPECT_EQ(object_parameter_setinfo(dial, PARAM_INFO_DEVICESTATE, 1, &five), -1);
    t_atom one;
    atom_setlong(&one, 1);
    EXPECT_EQ(object_parameter_setinfo(dial, PARAM_INFO_FOCUS, 1, &one), 0) << "read-only: nothing changes";
    // A return of 0 does not prove a write, so the setting is read back: 1 was sent and it is
    // still 0.
    EXPECT_EQ(object_attr_getlong(param(dial), gensym("parameter_focus")), 0);
}
