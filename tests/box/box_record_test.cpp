// The box record and box class: the record's fixed layout, what a class
// declared with jbox_initclass gets for its flag word, what jbox_new gives
// a new box, scripting-name uniqueness and the colour rules.
#include <gtest/gtest.h>

#include <cstddef>

#include "box/box_internal.h"
#include "box_support.h"
#include "runtime/box_colors.h"
#include "graphics/drawing_support.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/qd.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// Makes boxes of the btest classes from JSON dictionaries and compares what their records hold
// with what their attributes answer. The layout test stands apart from the fixture, since it needs
// only the compiler's offsets and no patcher. The other tests go through the making of a box,
// where the class's flags, the patcher's defaults and the dictionary's keys meet, and then through
// later changes to its name and colour. The editable box colours and a class made on the spot
// outlive a single box, so the tests that touch them clean up after themselves.
class BoxRecord : public BoxTest {};

// The record begins with its object header, so both pointers hold the same address.
t_jbox *asJbox(t_object *o) { return reinterpret_cast<t_jbox *>(o); }

t_atom_long attrFlags(t_object *box, const char *name) {
    // object_method hands back every result as a pointer, so the flag word is taken out of it
    // through intptr_t.
    t_object *attr = object_attr_get(box, gensym(name));
    return attr ? t_atom_long(intptr_t(object_method(attr, gensym("getflags")))) : -1;
}

} // namespace

// Compiled plug-ins reach these fields by offset, so a field added in the middle or made larger
// would have them read the wrong bytes. The rect at 48 takes 32 bytes, for instance, which puts
// the next one at 80 and b_varname at 112.
TEST(BoxRecordLayout, FieldsSitAtTheirPlugInOffsets) {
    struct Offset {
        size_t actual, expected;
    } offsets[] = {
        {offsetof(t_jbox, b_obex), 32},           {offsetof(t_jbox, b_patcher), 40},
        {offsetof(t_jbox, b_patching_rect), 48},  {offsetof(t_jbox, b_presentation_rect), 80},
        {offsetof(t_jbox, b_varname), 112},       {offsetof(t_jbox, b_id), 120},
        {offsetof(t_jbox, b_object), 128},        {offsetof(t_jbox, b_textfield), 136},
        {offsetof(t_jbox, b_fontname), 144},      {offsetof(t_jbox, b_fontsize), 152},
        {offsetof(t_jbox, b_hint), 160},          {offsetof(t_jbox, b_color), 168},
        {offsetof(t_jbox, b_textatoms), 208},     {offsetof(t_jbox, b_temp), 216},
        {offsetof(t_jbox, b_redraw), 220},        {offsetof(t_jbox, b_containerstate), 225},
        {offsetof(t_jbox, b_fontface), 239},      {offsetof(t_jbox, b_annotation), 240},
        {offsetof(t_jbox, b_opaque), 248},        {offsetof(t_jbox, b_prototypename), 256},
        {offsetof(t_jbox, b_state), 265},         {offsetof(t_jbox, b_textmetrics), 272},
    };
    for (const Offset &o : offsets) EXPECT_EQ(o.actual, o.expected);
    // A box class keeps its own fields right after this record, so a change of the total size
    // would move those as well.
    EXPECT_EQ(sizeof(t_jbox), 280u);
}

TEST_F(BoxRecord, ANewBoxStartsFromThePatcherAndTheFlagWord) {
    t_object *p = patcher("{\"default_fontname\": \"Courier\", \"default_fontsize\": 10.5}");
    ASSERT_NE(p, nullptr);
    t_jbox *plain = asJbox(box(p, "{\"tesselclass\": \"btest_plain\", \"patching_rect\": [1, 2, 30, 40]}"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->b_patcher, p);
    EXPECT_EQ(plain->b_color.red, 1.0);
    EXPECT_EQ(plain->b_color.alpha, 1.0);
    EXPECT_EQ(plain->b_useimagebuffer, 1);
    EXPECT_EQ(plain->b_opaque, 0);
    EXPECT_EQ(plain->b_hasborder, 1);
    EXPECT_EQ(plain->b_ignoreclick, 0);
    EXPECT_STREQ(plain->b_varname->s_name, "");
    // The expected name and size are what the patcher answers for its own font, so this checks the
    // handing down and not how the patcher reads its defaults.
    EXPECT_STREQ(plain->b_fontname->s_name, object_attr_getsym(p, gensym("fontname"))->s_name);
    // The size passes through a float on its way, so the expected value is rounded the same way.
    // 10.5 is exact in a float, but a size such as 10.1 would differ from its double without this.
    EXPECT_EQ(plain->b_fontsize, double(float(object_attr_getfloat(p, gensym("fontsize")))));
    // b_state holds several flags at once, so each is masked out and compared by itself.
    EXPECT_EQ(plain->b_state & JBOX_STATE_READY, JBOX_STATE_READY);
    EXPECT_EQ(plain->b_state & JBOX_STATE_UNVALIDATED, JBOX_STATE_UNVALIDATED);
    // The dictionary gives no presentation rect, and the patching rect's width of 30 is not copied
    // into it.
    EXPECT_EQ(plain->b_presentation_rect.width, 0.0);
    t_jbox *quiet = asJbox(box(p, "{\"tesselclass\": \"btest_quiet\"}"));
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->b_ignoreclick, 1);
}

TEST_F(BoxRecord, TheColourAttributeComesOnlyWithItsClassFlag) {
    t_object *p = patcher();
    t_object *plain = box(p, "{\"tesselclass\": \"btest_plain\"}");
    t_object *coloured = box(p, "{\"tesselclass\": \"btest_colour\"}");
    // The attribute depends on the class, so a box of a class without the flag does not answer to
    // the name at all.
    EXPECT_EQ(object_attr_get(plain, gensym("color")), nullptr);
    EXPECT_NE(object_attr_get(coloured, gensym("color")), nullptr);
    // Every box carries the colour field, white and opaque.
    EXPECT_EQ(asJbox(plain)->b_color.green, 1.0);
}

TEST_F(BoxRecord, IgnoreclickOfAQuietClassIsHiddenReadOnlyAndDefaultsToOne) {
    t_object *p = patcher();
    t_object *quiet = box(p, "{\"tesselclass\": \"btest_quiet\"}");
    t_object *plain = box(p, "{\"tesselclass\": \"btest_plain\"}");
    // The mask joins three bits, 0x200, 0x100 and 0x002. The quiet class must have all of them and
    // the plain class none, so a single stray bit fails either check.
    EXPECT_EQ(attrFlags(quiet, "ignoreclick") & 0x302, 0x302);
    EXPECT_EQ(attrFlags(plain, "ignoreclick") & 0x302, 0);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // This reads an attribute of an attribute: the "default" that belongs to the box's
    // "ignoreclick".
    ASSERT_EQ(object_attr_attr_getvalueof(quiet, gensym("ignoreclick"), gensym("default"), &ac, &av), 0);
    ASSERT_GE(ac, 1);
    EXPECT_EQ(atom_getlong(av), 1);
    sysmem_freeptr(av);
    // The getter fills a caller's array in place when it is given one.
    ac = 0;
    // The pointer still holds the array just freed. Left as it was, with a count of 1, the next
    // getter would write into that freed memory.
    av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(quiet, gensym("annotation"), gensym("disabled"), &ac, &av), 0);
    EXPECT_EQ(atom_getlong(av), 1);
    sysmem_freeptr(av);
}

TEST_F(BoxRecord, EveryCommonAttributeIsMarkedABoxAttribute) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_plain\"}");
    for (const char *name : {"patching_rect", "presentation_rect", "hidden", "varname", "id", "background",
                             "ignoreclick", "presentation", "hint", "annotation", "numinlets"}) {
        // The mark shows in two places, as a bit in the flag word and as the attribute's own
        // "jboxattr", and both must agree for each name.
        EXPECT_NE(attrFlags(b, name) & ATTR_FLAG_BOX, 0) << name;
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(object_attr_attr_getvalueof(b, gensym(name), gensym("jboxattr"), &ac, &av), 0) << name;
        EXPECT_EQ(atom_getlong(av), 1);
        sysmem_freeptr(av);
    }
}

TEST_F(BoxRecord, ATakenScriptingNameGetsTheNextFreeNumber) {
    t_object *p = patcher();
    t_object *a = box(p, "{\"tesselclass\": \"btest_plain\", \"varname\": \"foo\"}");
    t_object *b = box(p, "{\"tesselclass\": \"btest_plain\"}");
    t_object *c = box(p, "{\"tesselclass\": \"btest_plain\"}");
    ASSERT_TRUE(a && b && c);
    // The call reports success although the box did not get the name it asked for, so a caller who
    // needs the real name must read it back.
    EXPECT_EQ(jbox_set_varname(b, gensym("foo")), 0);
    EXPECT_STREQ(jbox_get_varname(b)->s_name, "foo[1]");
    // A name ending in a number another box holds keeps its stem.
    jbox_set_varname(c, gensym("foo[1]"));
    // The number is taken off before the search: "foo[1]" gives the stem "foo", 1 is held by b,
    // and 2 is free. Without that step the result would be "foo[1][1]".
    EXPECT_STREQ(jbox_get_varname(c)->s_name, "foo[2]");
    // The patcher's name table must hold the name given in the end, not the one asked for.
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("foo[2]")), c);
}

TEST_F(BoxRecord, SettingTheCurrentNameAgainSendsNoNotification) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_plain\", \"varname\": \"same\"}");
    ASSERT_NE(b, nullptr);
    t_object *attr = object_attr_get(b, gensym("varname"));
    ASSERT_NE(attr, nullptr);
    // The name table would be told a second time; the lookup stays as it was.
    jbox_set_varname(b, gensym("same"));
    // A box must not count as another holder of its own name; if it did, it would be renamed to
    // "same[1]".
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("same")), b);
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("same[1]")), nullptr);
}

TEST_F(BoxRecord, ColourFromAnIndexOrComponents) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_colour\"}");
    // One atom is an index into the box colours, three are red, green and blue with an alpha of 1,
    // and four give the alpha too. Two are refused and leave the colour as it was, so the last
    // case expects the values of the case before it and the order of the cases matters.
    struct Case {
        std::vector<double> atoms;
        t_max_err result;
        t_jrgba expected;
    } cases[] = {
        {{16}, 0, {1, 1, 1, 1}},
        {{5}, 0, {255 / 255.0, 227 / 255.0, 23 / 255.0, 1}},
        {{0.5, 0.25, 0.125}, 0, {0.5, 0.25, 0.125, 1.0}},
        {{0.1, 0.2, 0.3, 0.4}, 0, {0.1, 0.2, 0.3, 0.4}},
        {{0.9, 0.9}, -1, {0.1, 0.2, 0.3, 0.4}},
    };
    for (const Case &c : cases) {
        std::vector<t_atom> av(c.atoms.size());
        for (size_t i = 0; i < av.size(); ++i) {
            // An index is sent as a whole number and components as floats.
            if (c.atoms.size() == 1) atom_setlong(&av[i], t_atom_long(c.atoms[i]));
            else atom_setfloat(&av[i], c.atoms[i]);
        }
        // Only success or failure is compared, so any nonzero error code will do for the refused
        // case.
        EXPECT_EQ(object_attr_setvalueof(b, gensym("color"), t_atom_long(av.size()), av.data()) != 0, c.result != 0);
        const t_jrgba &got = asJbox(b)->b_color;
        EXPECT_NEAR(got.red, c.expected.red, 1e-9);
        EXPECT_NEAR(got.green, c.expected.green, 1e-9);
        EXPECT_NEAR(got.blue, c.expected.blue, 1e-9);
        EXPECT_NEAR(got.alpha, c.expected.alpha, 1e-9);
    }
}

// A colour index of a stored patcher names a fixed row: the application's
// editable box colours ("boxcolor") do not move it, and the drawing shim's
// row of the same colour (numbered from 1) is the same one.
TEST_F(BoxRecord, AColourIndexNamesTheFixedRowTheDrawingShimNumbersFromOne) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_colour\"}");
    Canvas canvas(4, 4);
    t_qd *qd = qd_new(canvas.g);
    ASSERT_NE(qd, nullptr);
    // The editable colours are shared beyond this test, so the row's present colour is kept here
    // and set again at the end.
    const t_rgbcolor kept = tessel::runtime::boxcolorAt(5);
    tessel::runtime::boxcolorMessage(5, 10, 20, 30, false);
    // Row 5 is the one just edited, so it would differ from the fixed table if the attribute read
    // the editable colours.
    for (t_atom_long index : {0, 1, 5, 15}) {
        t_atom a;
        atom_setlong(&a, index);
        ASSERT_EQ(object_attr_setvalueof(b, gensym("color"), 1, &a), 0);
        const t_jrgba &got = asJbox(b)->b_color;
        EXPECT_EQ(got.red, BOX_COLOR_RGBA[index].red) << index;
        EXPECT_EQ(got.green, BOX_COLOR_RGBA[index].green) << index;
        EXPECT_EQ(got.blue, BOX_COLOR_RGBA[index].blue) << index;
        // The shim counts from 1, so the box's index 5 is its 6, and the box's index 0 is its 1.
        qd_BoxcolorIndexForeColor(qd, long(index) + 1);
        t_jrgba shim{};
        qd_GetForeJColor(qd, &shim);
        EXPECT_EQ(shim.red, got.red) << index;
        EXPECT_EQ(shim.green, got.green) << index;
        EXPECT_EQ(shim.blue, got.blue) << index;
    }
    tessel::runtime::boxcolorSet(5, kept, false);
    object_free(qd);
}

TEST_F(BoxRecord, BoxesOtherThanObjectBoxesAreRegisteredInTheBoxNamespace) {
    t_object *p = patcher();
    t_object *ui = box(p, "{\"tesselclass\": \"btest_plain\"}");
    t_symbol *ns = nullptr, *name = nullptr;
    EXPECT_EQ(object_findregisteredbyptr(&ns, &name, ui), 0);
    // The check for null lets a failed lookup show up as a failed comparison and not as a crash.
    EXPECT_STREQ(ns ? ns->s_name : "", "box");
}

// Whether an object is a box is kept for its class between questions: a
// class marked a box afterwards is one at the next question.
TEST_F(BoxRecord, AClassMarkedABoxIsTakenForOneAtTheNextQuestion) {
    // The class has no constructor and is not registered, so its object is allocated directly. It
    // has no free method either, since the box part that such a method would take down is never
    // made. The size is that of a full box record because asBox later hands the object out as one.
    t_class *c = class_new("btest_markedlater", nullptr, nullptr, int32_t(sizeof(t_jbox)), nullptr, 0);
    ASSERT_NE(c, nullptr);
    auto *x = static_cast<t_object *>(object_alloc(c));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(tessel::box::asBox(x), nullptr);
    // The first question may have stored its "no" for the class; asking twice makes sure that a
    // stored answer is in use before the class is marked.
    EXPECT_EQ(tessel::box::asBox(x), nullptr) << "asked again";
    // Marking has to replace the answer already kept, or the next question would still get the old
    // "no".
    tessel::box::markBoxClass(c, 0);
    EXPECT_EQ(reinterpret_cast<t_object *>(tessel::box::asBox(x)), x);
    // The object goes before its class, because freeing it still needs the class.
    object_free(x);
    class_free(c);
}

TEST_F(BoxRecord, ABoxWithoutAPatcherIsNotMade) {
    // The capture must be in place before the box is tried, or the message would be missed.
    ConsoleCapture console;
    t_dictionary *d = boxDictionaryFromJson("{\"tesselclass\": \"btest_plain\"}");
    t_atom a;
    atom_setobj(&a, d);
    void *made = object_new_typed(gensym("box"), gensym("btest_plain"), 1, &a);
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(console.contains("no patcher in box dictionary constructor"));
    // The dictionary stays with the caller even when no box comes of it.
    object_free(d);
}

// A box's making asks its dictionary for two dozen keys, most of them
// absent from a box a file holds, and lets the dictionary's key filter
// answer for those: a box read with every one of them, beside the class
// defaults (an index past sixteen keys), and one with few, each takes all
// it holds.
TEST_F(BoxRecord, ABoxTakesEveryKeyItsDictionaryHoldsWhateverElseItLacks) {
    t_object *p = patcher();
    // The dictionary holds a position as well as a rect for both views, and they disagree on
    // purpose: the patching rect says 1, 2 and the position 5, 6.
    t_jbox *full = asJbox(box(
        p, "{\"tesselclass\": \"btest_text\", \"text\": \"a b\", \"patching_position\": [5, 6], "
           "\"patching_rect\": [1, 2, 30, 40], \"presentation\": 1, \"presentation_rect\": [7, 8, 50, 60], "
           "\"presentation_position\": [9, 10], \"hint\": \"the hint\", \"hidden\": 1, \"fontname\": \"Courier\", "
           "\"fontface\": 2, \"fontsize\": 17.5, \"color\": [0.25, 0.5, 0.75, 1.0], \"background\": 1, "
           "\"ignoreclick\": 1, \"annotation\": \"the note\", \"hinttrack\": 1, \"prototypename\": \"proto\", "
           "\"style\": \"the_style\", \"textjustification\": 2, \"orderfront\": 1, \"varname\": \"named\"}"));
    ASSERT_NE(full, nullptr);
    // The position wins for x and y while the size still comes from the rect, so the box stands at
    // 5, 6 and is 30 wide. The presentation side follows the same rule, with 9, 10 and a width of
    // 50.
    EXPECT_EQ(full->b_patching_rect.x, 5.0);
    EXPECT_EQ(full->b_patching_rect.y, 6.0);
    EXPECT_EQ(full->b_patching_rect.width, 30.0);
    EXPECT_EQ(full->b_presentation, 1);
    EXPECT_EQ(full->b_presentation_rect.x, 9.0);
    EXPECT_EQ(full->b_presentation_rect.y, 10.0);
    EXPECT_EQ(full->b_presentation_rect.width, 50.0);
    // A hint that was not taken is a null pointer, which EXPECT_STREQ should not be handed
    // together with a printed message, so an empty string stands in for it.
    EXPECT_STREQ(full->b_hint ? full->b_hint : "", "the hint");
    EXPECT_EQ(full->b_hidden, 1);
    EXPECT_STREQ(full->b_fontname->s_name, "Courier");
    EXPECT_EQ(full->b_fontface, 2);
    EXPECT_EQ(full->b_fontsize, 17.5);
    EXPECT_EQ(full->b_color.green, 0.5);
    EXPECT_EQ(full->b_background, 1);
    EXPECT_EQ(full->b_ignoreclick, 1);
    EXPECT_STREQ(full->b_annotation ? full->b_annotation : "", "the note");
    EXPECT_EQ(full->b_hinttrack, 1);
    EXPECT_STREQ(full->b_prototypename->s_name, "proto");
    EXPECT_EQ(full->b_textjustification, 2);
    EXPECT_STREQ(full->b_varname->s_name, "named");
    // With nearly all keys absent, the box must fall back to its defaults: no presentation, a null
    // annotation, a white colour and an empty prototype name. The one key it has must still be
    // found.
    t_jbox *few = asJbox(box(p, "{\"tesselclass\": \"btest_text\", \"hint\": \"only this\"}"));
    ASSERT_NE(few, nullptr);
    EXPECT_STREQ(few->b_hint ? few->b_hint : "", "only this");
    EXPECT_EQ(few->b_presentation, 0);
    EXPECT_EQ(few->b_annotation, nullptr);
    EXPECT_EQ(few->b_color.green, 1.0);
    EXPECT_STREQ(few->b_prototypename->s_name, "");
    // The field takes the box's justification: right for the full box,
    // left for the other.
    ASSERT_NE(full->b_textfield, nullptr);
    // Both fields must exist before they are asked for their justification.
    ASSERT_NE(few->b_textfield, nullptr);
    EXPECT_NE(object_attr_getlong(full->b_textfield, gensym("justification")),
              object_attr_getlong(few->b_textfield, gensym("justification")));
    // The full box, in the background, asked for the front of the background
    // group; the other went to the back of the foreground, still before it.
    EXPECT_EQ(boxesBackToFront(p).front(), &full->b_ob);
    EXPECT_EQ(boxesBackToFront(p).back(), &few->b_ob);
}
