// The named colours of parameter interface objects: the built-in palette
// before anything set the colours, a palette changed by "colors_changed",
// and the name and index maps of the registry.
#include <gtest/gtest.h>

#include "support/json_text.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"

using namespace tessel::test;

namespace {

// The registry hangs on the s_thing of the symbol "param_global_instance" and is read afresh on
// every call. A null there comes back as null, which is why two of the tests assert it before they
// send messages.
t_object *registry() { return static_cast<t_object *>(static_cast<void *>(gensym("param_global_instance")->s_thing)); }

void colorsChanged(const char *json) {
    t_dictionary *d = readJsonDictionary(json);
    // A failed ASSERT returns from this helper alone, so the calling test carries on and its next
    // expectations run against the old colours.
    ASSERT_NE(d, nullptr);
    object_method(registry(), gensym("colors_changed"), d);
    object_free(d);
}

} // namespace

TEST(ParameterColours, BeforeAnyColoursAreSetTheBuiltInPaletteAnswers) {
    t_jrgba c{};
    EXPECT_EQ(object_parameter_color_get(nullptr, gensym("value_arc"), &c), 0);
    EXPECT_DOUBLE_EQ(c.red, 0.94902);
    EXPECT_DOUBLE_EQ(c.green, 0.376471);
    EXPECT_DOUBLE_EQ(c.blue, 0.0);
    EXPECT_DOUBLE_EQ(c.alpha, 1.0);
    // Alpha starts at 0 and not 1 so that the write shows: for an unknown name the call answers -1
    // and keeps red, yet still sets alpha to 1.0.
    t_jrgba other{0.25, 0.5, 0.75, 0};
    EXPECT_EQ(object_parameter_color_get(nullptr, gensym("no_such_colour"), &other), -1);
    EXPECT_DOUBLE_EQ(other.red, 0.25) << "left alone";
    EXPECT_DOUBLE_EQ(other.alpha, 1.0);
}

TEST(ParameterColours, ColoursChangedReplacesThePaletteEntries) {
    ASSERT_NE(registry(), nullptr);
    // One colour has three numbers and the other four, so a single dictionary covers both the
    // filled-in alpha and a given one.
    colorsChanged("{\"control_fg\": [1.0, 0.0, 0.0], \"extra_colour\": [0.5, 0.5, 0.5, 0.5]}");
    t_jrgba c{};
    EXPECT_EQ(object_parameter_color_get(nullptr, gensym("control_fg"), &c), 0);
    EXPECT_DOUBLE_EQ(c.red, 1.0);
    EXPECT_DOUBLE_EQ(c.green, 0.0);
    EXPECT_DOUBLE_EQ(c.alpha, 1.0) << "a missing alpha is opaque";
    EXPECT_EQ(object_parameter_color_get(nullptr, gensym("extra_colour"), &c), 0) << "names outside the palette are kept";
    EXPECT_DOUBLE_EQ(c.alpha, 0.5);
    colorsChanged("{\"control_fg\": \"none\"}");
    EXPECT_EQ(object_parameter_color_get(nullptr, gensym("control_fg"), &c), 0);
    EXPECT_DOUBLE_EQ(c.red, 0.0) << "no numbers: black";
    EXPECT_DOUBLE_EQ(c.alpha, 1.0);
    // The first dictionary set blue to 0.0, so a blue of 0.078431 can only come from the reload.
    // It also leaves control_fg at its built-in value for tests that run later in the same
    // process.
    param_global_initializecolors();
    EXPECT_EQ(object_parameter_color_get(nullptr, gensym("control_fg"), &c), 0);
    EXPECT_DOUBLE_EQ(c.blue, 0.078431) << "the built-in colours loaded again";
}

TEST(ParameterColours, NamesAndIndicesMapBothWays) {
    ASSERT_NE(registry(), nullptr);
    EXPECT_EQ(static_cast<t_symbol *>(object_method(registry(), gensym("index_to_colorname"), reinterpret_cast<void *>(3))),
              gensym("control_fg"));
    // Index 23 answers and index 24 gives null, so the map ends between them. An unknown name
    // gives -1, which can't be mistaken for an index.
    EXPECT_EQ(t_atom_long(object_method(registry(), gensym("colorname_to_index"), gensym("led_bg"))), 23);
    EXPECT_EQ(t_atom_long(object_method(registry(), gensym("colorname_to_index"), gensym("nothing"))), -1);
    EXPECT_EQ(object_method(registry(), gensym("index_to_colorname"), reinterpret_cast<void *>(24)), nullptr);
}
