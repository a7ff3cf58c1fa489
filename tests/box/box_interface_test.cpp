// Questions asked of one box: its path through the patchers that hold it,
// line crossings, whether a cord may be made, and the text attributes of
// text boxes (stored atoms, font setters, fitting a text's lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "box_support.h"
#include "graphics/font.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// Each test builds a patcher from JSON, makes boxes in it through the fixture and puts questions
// to them by direct calls, attribute reads or messages found by name. The text tests take their
// expected widths and heights from the box's own text field, so the checks do not depend on the
// fonts of the machine. Values read into a null atom pointer are allocated by the getter and
// belong to the test, which frees them. Two tests change state that outlives their box, the font
// scale and a class's getter, and put it back before they check.
class BoxInterface : public BoxTest {
protected:
    // The text goes into the JSON as it is, so a quote or a backslash in it would have to be
    // escaped by the caller. Each call makes a patcher of its own, so two text boxes of one test
    // are not neighbours.
    t_jbox *textBox(const char *text, double width = 60) {
        t_object *p = patcher();
        return reinterpret_cast<t_jbox *>(box(p, std::string("{\"tesselclass\": \"btest_text\", \"text\": \"") + text +
                                                     "\", \"patching_rect\": [10, 10, " + std::to_string(width) +
                                                     ", 20]}"));
    }
    // The zeros stay when the box has no text field or the field has no such method, and the
    // assertions on a line count or width above zero then stop the test.
    struct FieldLayout {
        double width = 0, height = 0;
        t_atom_long lines = 0;
    };
    // What the box's text field measures for its text at a width.
    FieldLayout fieldLayout(t_jbox *b, double width) {
        FieldLayout l;
        method m = b->b_textfield ? zgetfn(b->b_textfield, gensym("getlayoutinfo")) : nullptr;
        if (!m) return l;
        // The width goes both ways: it enters as the space to wrap in and comes back as what the
        // text takes up. With 10000 passed in, no line wraps and the natural width of the text is
        // returned.
        double w = width, h = 0, smallest = 0, height2 = 0;
        using LayoutInfo = void (*)(t_object *, t_atom_long, double *, double *, t_atom_long *, double *, double *);
        // A method found by name has no argument types, so the cast must repeat the field's real
        // signature exactly; a wrong type here would pass the arguments wrongly without a compile
        // error.
        reinterpret_cast<LayoutInfo>(m)(b->b_textfield, 1, &w, &h, &l.lines, &smallest, &height2);
        l.width = w;
        l.height = h;
        return l;
    }
};

} // namespace

TEST_F(BoxInterface, TheBoxPathNamesTheHoldingBoxesOutermostFirst) {
    t_object *p = patcher("{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-7\", \"text\": "
                          "\"p inner\", \"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"btest_plain\", \"id\": "
                          "\"obj-3\"}}]}}}, {\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"obj-9\"}}]}}");
    ASSERT_NE(p, nullptr);
    // The object held by obj-7 is the inner patcher, so obj-3 is looked up in it and not in p.
    t_object *inner = jbox_get_object(jpatcher_getboxbyid(p, gensym("obj-7")));
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(jbox_get_boxpath(jpatcher_getboxbyid(inner, gensym("obj-3")))->s_name, "obj-7::obj-3");
    EXPECT_STREQ(jbox_get_boxpath(jpatcher_getboxbyid(p, gensym("obj-9")))->s_name, "obj-9");
    EXPECT_EQ(jbox_get_boxpath(nullptr), nullptr);
    // A path that does not fit its 2,048 bytes is refused, never cut.
    for (size_t length : {size_t(2047), size_t(2048), size_t(3000)}) {
        // The closing zero counts: 2047 characters and the zero fill the 2,048 bytes exactly,
        // while 2048 characters are one too many.
        const std::string id(length, 'x');
        t_object *b = box(p, "{\"tesselclass\": \"btest_plain\", \"id\": \"" + id + "\"}");
        ASSERT_NE(b, nullptr);
        t_symbol *path = jbox_get_boxpath(b);
        // Comparing pointers is enough, since gensym gives one symbol for one text.
        if (length < 2048) EXPECT_EQ(path, gensym(id.c_str()));
        else EXPECT_EQ(path, nullptr) << length;
    }
}

TEST_F(BoxInterface, LineCrossingsCountTheCornersAboveTheLine) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_plain\", \"patching_rect\": [10, 10, 20, 20]}");
    t_symbol *r = gensym("patching_rect");
    // The rect spans 10 to 30 both ways, so its corners lie at y 10 and y 30. A line at y 100 has
    // all four above it, and one at y 0 has none.
    EXPECT_EQ(jbox_rect_linecrossings(b, r, 0, 100, 100, 100), 4);
    EXPECT_EQ(jbox_rect_linecrossings(b, r, 0, 0, 100, 0), 0);
    // Only the two corners at y 10 are above y 20. A count between 0 and 4 means that the line
    // passes through the rect.
    EXPECT_EQ(jbox_rect_linecrossings(b, r, 0, 20, 100, 20), 2);
    // With both ends at x 5 there is no above or below, and a slope would divide by zero; the
    // answer is 0.
    EXPECT_EQ(jbox_rect_linecrossings(b, r, 5, 0, 5, 100), 0) << "a vertical line";
}

TEST_F(BoxInterface, NoSecondCordBetweenTheSameOutletAndInlet) {
    t_object *p = patcher("{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"a\"}}, "
                          "{\"box\": {\"tesselclass\": \"btest_ins\", \"id\": \"b\"}}], \"lines\": [{\"patchline\": "
                          "{\"source\": [\"a\", 0], \"destination\": [\"b\", 1]}}]}}");
    t_object *a = jpatcher_getboxbyid(p, gensym("a")), *b = jpatcher_getboxbyid(p, gensym("b"));
    // The destination first, then the source.
    EXPECT_EQ(jbox_canconnect(b, a, 0, 1), 0);
    // The numbers are the source's outlet and then the destination's inlet. The cord in place
    // takes a's outlet 0 to b's inlet 1, so inlet 2 is still free, and inlet 3 is past b's last.
    EXPECT_EQ(jbox_canconnect(b, a, 0, 2), 1);
    EXPECT_EQ(jbox_canconnect(b, a, 0, 3), 0);
    EXPECT_EQ(jbox_canconnect(a, a, 0, 0), 0) << "not to itself";
    // An inlet of -1 names no single inlet, so the cord already there does not stand in the way.
    EXPECT_EQ(jbox_canconnect(b, a, 0, -1), 1);
    EXPECT_EQ(jbox_canconnect(a, b, 0, 2), 0) << "a has no inlet 2 for b's outlet";
}

TEST_F(BoxInterface, ContainsPointIsHalfOpen) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_plain\", \"patching_rect\": [10, 10, 20, 20]}");
    // The rect holds x from 10 up to, but not including, 30. The second point has its y well
    // inside, so only the right edge can shut it out.
    EXPECT_EQ(jbox_containspoint(b, gensym("patching_rect"), t_pt{10, 10}), 1);
    EXPECT_EQ(jbox_containspoint(b, gensym("patching_rect"), t_pt{30, 20}), 0);
}

TEST_F(BoxInterface, BoxAtomsShowSeparatorsAndDollarsAsSymbols) {
    t_jbox *plain = textBox("hello world");
    t_atom_long pc = 0;
    t_atom *pv = nullptr;
    ASSERT_EQ(object_attr_getvalueof(&plain->b_ob, gensym("boxatoms"), &pc, &pv), 0);
    EXPECT_EQ(pc, 2);
    sysmem_freeptr(pv);
    t_jbox *b = textBox("$1 foo ; bar");
    ASSERT_NE(b, nullptr);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(&b->b_ob, gensym("boxatoms"), &ac, &av), 0);
    ASSERT_EQ(ac, 4);
    // The dollar argument comes back with a space after it, and the semicolon is a symbol like the
    // words around it.
    const char *expected[] = {"$1 ", "foo", ";", "bar"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(atom_getsym(av + i)->s_name, expected[i]);
    sysmem_freeptr(av);
}

TEST_F(BoxInterface, FontSettersTakeFacesByNameAndKeepSizesReadable) {
    t_jbox *b = textBox("hello");
    struct Face {
        const char *name;
        // The faces add up as bits, 1 for bold and 2 for italic. The name with a space comes right
        // after the face was 3, so its 0 shows that an unknown name resets the face and does not
        // leave the old one.
        int face;
    } faces[] = {{"bold", 1}, {"italic", 2}, {"bold_italic", 3}, {"bold italic", 0}};
    for (const Face &f : faces) {
        object_attr_setsym(&b->b_ob, gensym("fontface"), gensym(f.name));
        EXPECT_EQ(b->b_fontface, f.face) << f.name;
    }
    object_attr_setlong(&b->b_ob, gensym("fontface"), 3);
    EXPECT_EQ(b->b_fontface, 3);
    // A size of 2 is raised to 4 and stored so.
    object_attr_setfloat(&b->b_ob, gensym("fontsize"), 2);
    EXPECT_EQ(b->b_fontsize, 4.0);
    // A justification out of range falls back to 0; it is not cut to the nearest known value.
    object_attr_setlong(&b->b_ob, gensym("textjustification"), 5);
    EXPECT_EQ(b->b_textjustification, 0);
}

TEST_F(BoxInterface, RelineWidensUntilTheTextFitsItsLines) {
    // Three words that wrap in 40 units; the text field's own measure says
    // how wide one line must be.
    t_jbox *b = textBox("aaaaaa bbbbbb cccccc", 40);
    // Without this the test could pass on a text that needed no widening.
    ASSERT_GT(fieldLayout(b, 40).lines, 1);
    method reline = zgetfn(&b->b_ob, gensym("reline"));
    ASSERT_NE(reline, nullptr);
    reinterpret_cast<void (*)(t_object *, t_symbol *, t_atom_long)>(reline)(&b->b_ob, gensym("patching_rect"), 1);
    const FieldLayout at = fieldLayout(b, b->b_patching_rect.width);
    EXPECT_EQ(at.lines, 1);
    // Two units less must wrap again, so a reline that merely made the box very wide would fail
    // here.
    EXPECT_GT(fieldLayout(b, b->b_patching_rect.width - 2).lines, 1) << "no wider than one step past one line";
    EXPECT_EQ(b->b_patching_rect.height, at.height);
}

// The field keeps the layout it measured while the box's font stays as it
// was; each change to the font measures again, and so does the font scale.
TEST_F(BoxInterface, TheFieldMeasuresAgainWhenTheBoxsFontChanges) {
    t_jbox *b = textBox("aaaaaa bbbbbb cccccc", 200);
    const double first = fieldLayout(b, 10000).width;
    ASSERT_GT(first, 0);
    EXPECT_EQ(fieldLayout(b, 10000).width, first) << "nothing changed";
    jbox_set_fontsize(&b->b_ob, b->b_fontsize * 2);
    const double larger = fieldLayout(b, 10000).width;
    // The factor is 1.5 and not 2 because glyph widths need not grow exactly in step with the
    // size.
    EXPECT_GT(larger, first * 1.5) << "twice the size";
    // Doubling and halving are exact in binary floating point, so the size is the very same number
    // again and the widths can be compared for equality.
    jbox_set_fontsize(&b->b_ob, b->b_fontsize / 2);
    EXPECT_EQ(fieldLayout(b, 10000).width, first) << "the size back";
    const double scale = tessel::graphics::fontScale();
    tessel::graphics::setFontScale(scale * 2);
    const double scaled = fieldLayout(b, 10000).width;
    // The scale is shared by all text, so it goes back before the checks and before the next
    // measurement.
    tessel::graphics::setFontScale(scale);
    EXPECT_GT(scaled, first * 1.5) << "twice the font scale";
    EXPECT_EQ(fieldLayout(b, 10000).width, first) << "the scale back";
}

// A getter a plug-in puts in the place of the box class's font size one.
t_max_err doubledFontsize(void *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_INVALID_PTR;
    // A caller's array with room for one atom is filled in place; otherwise a new one is
    // allocated, which the caller must free.
    if (*ac < 1 || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) return KERNEL_ERR_OUT_OF_MEM;
    }
    *ac = 1;
    // The size is read from the record, because asking for the attribute would call this getter
    // again.
    atom_setfloat(*av, static_cast<t_jbox *>(x)->b_fontsize * 2);
    return KERNEL_ERR_NONE;
}

// The field measures with what the box's font getters answer at each look
// (a save looks at every box): a getter put in place of the class's, an
// attribute of the box's own of the name, and the box's record written
// without a message are each heard at the next look, and so is their undoing.
TEST_F(BoxInterface, TheFieldMeasuresWithWhatTheFontGettersAnswer) {
    t_jbox *b = textBox("aaaaaa bbbbbb cccccc", 200);
    const double first = fieldLayout(b, 10000).width;
    ASSERT_GT(first, 0);
    const double size = b->b_fontsize;
    t_symbol *fontsize = gensym("fontsize");
    t_object *classSize = class_attr_get(object_class(&b->b_ob), fontsize);
    ASSERT_NE(classSize, nullptr);
    // The attribute belongs to the class, so every box of the class answers through the new getter
    // until the null below brings the old one back.
    object_method(classSize, gensym("setmethod"), gensym("get"), reinterpret_cast<method>(doubledFontsize));
    const double replaced = fieldLayout(b, 10000).width;
    object_method(classSize, gensym("setmethod"), gensym("get"), nullptr);
    EXPECT_GT(replaced, first * 1.5) << "a getter in place of the class's";
    EXPECT_EQ(fieldLayout(b, 10000).width, first) << "the class's getter back";

    t_object *own = attribute_new("fontsize", gensym("float64"), 0, nullptr, nullptr);
    ASSERT_EQ(object_addattr(&b->b_ob, own), KERNEL_ERR_NONE);
    object_attr_setfloat(&b->b_ob, fontsize, size * 2);
    // The record still holds the old size, so the larger measurement that follows can only come
    // from asking the attribute by name.
    EXPECT_EQ(b->b_fontsize, size) << "the box's own attribute took the value";
    EXPECT_GT(fieldLayout(b, 10000).width, first * 1.5) << "an attribute of the box's own";
    object_deleteattr(&b->b_ob, fontsize);
    EXPECT_EQ(fieldLayout(b, 10000).width, first) << "the box's own attribute gone";

    // A plain write tells nobody, so a field that waited for a notification would keep its old
    // layout here.
    b->b_fontsize = size * 2;
    EXPECT_GT(fieldLayout(b, 10000).width, first * 1.5) << "the record written directly";
    b->b_fontsize = size;
    EXPECT_EQ(fieldLayout(b, 10000).width, first) << "the record back";
}

TEST_F(BoxInterface, FixWidthMakesTheBoxAsWideAsItsText) {
    t_jbox *b = textBox("abc", 200);
    const double textWidth = fieldLayout(b, 10000).width;
    ASSERT_GT(textWidth, 0);
    typedmess(&b->b_ob, gensym("bfixwidth"), 0, nullptr);
    // The box gets two units beyond its text but never less than its inlets and outlets need: a
    // text 30 wide gives 32, unless that minimum is larger, say 40, which then wins.
    EXPECT_EQ(b->b_patching_rect.width, std::max(textWidth + 2, double(jbox_minimumiowidth(&b->b_ob))));
    t_jbox *empty = textBox("", 77);
    typedmess(&empty->b_ob, gensym("bfixwidth"), 0, nullptr);
    EXPECT_EQ(empty->b_patching_rect.width, 77) << "an empty text leaves the box as it was";
}
