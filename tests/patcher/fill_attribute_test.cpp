// Fill attributes of a class: their companions (the dictionary, one
// attribute per entry, the legacy "bgcolor"), an inherited fill copied
// before an entry changes, drawing from a fill that gives no value, and
// fills read on another thread while the main thread replaces them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>

#include "patcher/style.h"
#include "style_support.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/fill.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/styles.h"

using namespace tessel::test;
using namespace tessel::patcher;

namespace {

class FillAttribute : public StyleTest {};

// Reads into one atom on the stack, so there is no array to free. Returns null when the read fails
// or the value isn't a dictionary. The tests compare the returned pointers for identity and don't
// free them.
t_dictionary *fillOf(t_object *x, const char *attr) {
    t_atom a;
    t_atom *av = &a;
    t_atom_long ac = 1;
    if (object_attr_getvalueof(x, gensym(attr), &ac, &av) != KERNEL_ERR_NONE || !atomisdictionary(&a)) return nullptr;
    return static_cast<t_dictionary *>(atom_getobj(&a));
}

// A missing entry reads as -1.
double entryOf(t_dictionary *d, const char *key) {
    double v = -1;
    dictionary_getfloat(d, gensym(key), &v);
    return v;
}

TEST_F(FillAttribute, AnEntryOfAnInheritedFillChangesTheBoxsOwnCopy) {
    t_object *box = boxOf(patcherWithBox(""));
    // The box sets no fill of its own, so this is the style's dictionary. The pointer is kept to
    // show later that the box has moved to another one.
    t_dictionary *inherited = fillOf(box, "bgfillcolor");
    ASSERT_NE(inherited, nullptr);
    t_atom angle;
    atom_setfloat(&angle, 90);
    object_attr_setvalueof(box, gensym("bgfillcolor_angle"), 1, &angle);
    EXPECT_EQ(object_attr_getinherited(box, gensym("bgfillcolor")), 0);
    t_dictionary *own = fillOf(box, "bgfillcolor");
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, inherited);
    EXPECT_EQ(entryOf(own, "angle"), 90);
    EXPECT_EQ(entryOf(own, "proportion"), 0.39) << "the other entries come along";
    // If the entry were changed in place, the default style itself would now say 90.
    EXPECT_EQ(entryOf(fillOf(&style_default()->ob, "bgfillcolor"), "angle"), 270) << "the style's stays";
    // The entry reads back through its attribute.
    EXPECT_EQ(object_attr_getfloat(box, gensym("bgfillcolor_angle")), 90);
}

TEST_F(FillAttribute, TheDictionaryCompanionReplacesTheWholeFill) {
    t_object *box = boxOf(patcherWithBox(""));
    t_dictionary *d = dictionaryFromJson(R"({"type": "color", "color": [0, 1, 0, 1]})");
    t_atom a;
    atom_setobj(&a, d);
    object_attr_setvalueof(box, gensym("bgfillcolor_dictionary"), 1, &a);
    // The test frees its dictionary straight after setting it, so the attribute must hold a copy
    // for the reads below to work.
    object_free(d);
    EXPECT_EQ(object_attr_getinherited(box, gensym("bgfillcolor")), 0);
    EXPECT_NEAR(colourOf(box, "bgfillcolor")[1], 1, 1e-9);
    t_dictionary *read = static_cast<t_dictionary *>(object_attr_getobj(box, gensym("bgfillcolor_dictionary")));
    ASSERT_NE(read, nullptr);
    // The inherited fill has an "angle" and the new one doesn't. Merging would have kept it.
    EXPECT_FALSE(dictionary_hasentry(read, gensym("angle"))) << "the whole dictionary, not its entries merged";
}

struct LegacyProbe {
    t_object ob;
    // Its offset is given to the class, which needs it for attribute state that has no field in
    // this struct.
    void *obex;
    // Four doubles, declared to the class as an array of four float64 values.
    t_jrgba fill;
};

TEST_F(FillAttribute, TheLegacyBgcolorOfAGradientIsItsMiddleColour) {
    // A static initialised by a lambda registers the class once per process, even if the test is
    // repeated.
    static t_class *c = [] {
        t_class *k = class_new("fill_legacy_probe", nullptr, nullptr, int32_t(sizeof(LegacyProbe)), nullptr, 0);
        class_obexoffset_set(k, int32_t(offsetof(LegacyProbe, obex)));
        class_addattr(k, attr_offset_array_new("bgfillcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(LegacyProbe, fill))));
        // Must follow class_addattr, since it names the attribute added there. The probe never
        // declares "bgcolor" itself, yet the test reads and sets it.
        class_attr_setstyle(k, "bgfillcolor");
        class_attr_setfill(k, "bgfillcolor", 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<t_object *>(object_alloc(c));
    object_style_setup(x);
    t_dictionary *d = dictionaryFromJson(R"({"type": "gradient", "color1": [1, 0, 0, 1], "color2": [0, 0, 1, 1]})");
    t_atom a;
    atom_setobj(&a, d);
    object_attr_setvalueof(x, gensym("bgfillcolor"), 1, &a);
    object_free(d);
    const auto middle = colourOf(x, "bgcolor");
    // Halfway between red and blue, each channel is (1 + 0) / 2 = 0.5. The tolerance is one step
    // of an 8-bit channel.
    EXPECT_NEAR(middle[0], 0.5, 1 / 255.0);
    EXPECT_NEAR(middle[2], 0.5, 1 / 255.0);
    // Set, it makes the fill solid in that colour.
    setColour(x, "bgcolor", {0, 1, 0, 1});
    t_jfill f{};
    ASSERT_EQ(jgraphics_fill_fromattr(x, gensym("bgfillcolor"), &f), KERNEL_ERR_NONE);
    EXPECT_EQ(f.gradient, 0);
    EXPECT_EQ(f.color.green, 1);
    object_free(x);
}

TEST_F(FillAttribute, AFillThatGivesNoValueDrawsOpaqueBlack) {
    // "stripefill" is looked up as "stripecolor", which no style defines.
    t_object *box = boxOf(patcherWithBox(""));
    t_jfill f{};
    EXPECT_NE(jgraphics_fill_fromattr(box, gensym("stripefill"), &f), KERNEL_ERR_NONE);
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 8, 8);
    t_jgraphics *g = jgraphics_create(s);
    t_rect r{0, 0, 8, 8};
    jgraphics_attr_fillrect(box, g, gensym("stripefill"), &r);
    // Drawing ends before the pixel is read. The pixel at 4, 4 lies well inside the rectangle,
    // away from its edges.
    jgraphics_destroy(g);
    t_jrgba pixel{};
    jgraphics_image_surface_get_pixel(s, 4, 4, &pixel);
    // The alpha check is needed: a fully transparent pixel would also have channels that add up to
    // 0.
    EXPECT_EQ(pixel.alpha, 1);
    EXPECT_EQ(pixel.red + pixel.green + pixel.blue, 0);
    jgraphics_surface_destroy(s);
    // Starts as half-transparent grey, so a call that left it alone would fail the checks.
    t_jrgba colour{0.5, 0.5, 0.5, 0.5};
    object_attr_getfillcolor_atposition(box, "stripefill", 0.5, &colour);
    EXPECT_EQ(colour.alpha, 1);
    EXPECT_EQ(colour.red, 0);
}

TEST_F(FillAttribute, FillsReadOnAnotherThreadSurviveTheirReplacement) {
    t_object *box = boxOf(patcherWithBox(""));
    t_dictionary *red = dictionaryFromJson(R"({"type": "gradient", "color1": [1, 0, 0, 1], "color2": [1, 0, 0, 1]})");
    t_dictionary *blue = dictionaryFromJson(R"({"type": "color", "color": [0, 0, 1, 1]})");
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        // The values read are ignored. What counts is that reading goes on while the dictionaries
        // are being replaced.
        while (!stop.load()) {
            t_jfill f{};
            jgraphics_fill_fromattr(box, gensym("bgfillcolor"), &f);
            t_jrgba c{};
            object_attr_getfillcolor_atposition(box, "bgfillcolor", 0.25, &c);
            reads.fetch_add(1);
        }
    });
    // Each set frees the dictionary it replaces.
    for (int i = 0; i < 2000 || reads.load() < 100; ++i) {
        // At least 2000 sets are made, and more until the reader has done 100 reads, so the two
        // threads do overlap. Even rounds set the solid blue and odd rounds the red gradient, so
        // the kind of fill changes each time.
        t_atom a;
        atom_setobj(&a, i % 2 ? red : blue);
        object_attr_setvalueof(box, gensym("bgfillcolor"), 1, &a);
    }
    // The reader must stop and be joined before anything it could be using is freed.
    stop.store(true);
    reader.join();
    // Both dictionaries still belong to the test after all the sets, as the attribute replaces and
    // frees its own copies.
    object_free(red);
    object_free(blue);
    EXPECT_GT(reads.load(), 0);
}

} // namespace
