// The exported accessors of boxes, patchers, views, cords and text fields:
// each goes through the attribute interface, answers the "missing" result
// for a missing object or attribute, and keeps its value kinds (signed
// flags, single-precision rectangles, full doubles).
#include <gtest/gtest.h>

#include <cstddef>

#include "patcher_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// A stand-in text field with the attributes the accessors name.
struct Field {
    t_object ob;
    double margins[4];
    char wordwrap;
};
t_class *fieldClass() {
    static t_class *c = [] {
        t_class *k = class_new("accessors_test_field", nullptr, nullptr, int32_t(sizeof(Field)), nullptr, 0);
        class_addattr(k, attr_offset_array_new("textmargins", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(Field, margins))));
        class_addattr(k, attr_offset_new("wordwrap", gensym("char"), 0, nullptr, nullptr, int32_t(offsetof(Field, wordwrap))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class Accessors : public PatcherTest {
protected:
    t_object *box() {
        t_object *p = make(patcherJson({boxJson("obj-1", "ptest_ui", 10, 20), objectBoxJson("obj-2", "ptest_obj A", 0, 0)},
                                       {cordJson("obj-1", 0, "obj-2", 0)}));
        patcher_ = p;
        return jpatcher_getboxbyid(p, gensym("obj-1"));
    }
    t_object *patcher_ = nullptr;
};

} // namespace

TEST_F(Accessors, FlagsAreSignedBytes) {
    t_object *b = box();
    ASSERT_EQ(jbox_set_hidden(b, char(200)), 0);
    EXPECT_EQ(object_attr_getlong(b, gensym("hidden")), 1) << "the box keeps its flag as 0 or 1";
    ASSERT_EQ(jbox_set_outline(b, char(200)), 0);
    EXPECT_EQ(jbox_get_outline(b), char(-56));
}

TEST_F(Accessors, MissingBoxesAndNamesGiveTheMissingResults) {
    EXPECT_EQ(jbox_get_varname(nullptr), nullptr);
    EXPECT_EQ(jbox_get_hidden(nullptr), 0);
    EXPECT_EQ(jbox_get_fontsize(nullptr), 0.0);
    EXPECT_EQ(jbox_set_hidden(nullptr, 1), -1);
    t_rect r{1, 2, 3, 4};
    EXPECT_EQ(jbox_get_patching_rect(nullptr, &r), -1);
    EXPECT_EQ(r.x, 1.0);
    EXPECT_EQ(jbox_get_object(nullptr), nullptr);
    t_object *b = box();
    EXPECT_EQ(jbox_get_varname(b), gensym("")) << "no name is the empty symbol";
    EXPECT_EQ(jbox_get_patching_rect(b, nullptr), -1);
    EXPECT_EQ(jbox_set_hintstring(b, nullptr), 0);
    EXPECT_EQ(jbox_set_hintstring(patcher_, "not a box"), -1);
}

TEST_F(Accessors, GeometryGoesThroughTheRightAttribute) {
    t_object *b = box();
    t_rect r{};
    ASSERT_EQ(jbox_get_rect_for_view(b, nullptr, &r), 0);
    EXPECT_EQ(r.x, 10.0);
    t_rect set{0.1, 5, 60, 30};
    ASSERT_EQ(jbox_set_patching_rect(b, &set), 0);
    jbox_get_patching_rect(b, &r);
    EXPECT_EQ(r.x, double(0.1f)) << "rectangles pass through single precision";
    t_pt pos{};
    ASSERT_EQ(jbox_get_patching_position(b, &pos), 0);
    EXPECT_EQ(pos.y, 5.0);
    t_size size{};
    ASSERT_EQ(jbox_get_patching_size(b, &size), 0);
    EXPECT_EQ(size.width, 60.0);
    ASSERT_EQ(jbox_set_fontsize(b, 10.1), 0);
    EXPECT_EQ(jbox_get_fontsize(b), 10.1) << "numbers keep the full double";
    t_pt moved{7, 8};
    ASSERT_EQ(jbox_set_position(b, &moved), 0);
    jbox_get_presentation_rect(b, &r);
    EXPECT_EQ(r.x, 7.0);
    jbox_get_patching_rect(b, &r);
    EXPECT_EQ(r.y, 8.0);
    // An object without presentation geometry refuses, and the patching
    // position stays.
    EXPECT_EQ(jbox_set_position(patcher_, &moved), -1);
}

TEST_F(Accessors, TheObjectOfABox) {
    t_object *ui = box();
    t_object *objectBox = jpatcher_getboxbyid(patcher_, gensym("obj-2"));
    EXPECT_EQ(jbox_get_object(ui), ui);
    EXPECT_NE(jbox_get_object(objectBox), objectBox);
    EXPECT_EQ(object_classname(jbox_get_object(objectBox)), gensym("ptest_obj"));
    EXPECT_EQ(jbox_get_tesselclass(objectBox), gensym("newobj"));
    EXPECT_EQ(jbox_get_patcher(ui), patcher_);
    EXPECT_EQ(jbox_dragtarget(objectBox, 0), jbox_get_object(objectBox));
}

TEST_F(Accessors, PatcherGettersAndSetters) {
    t_object *p = makeEmpty();
    ASSERT_EQ(jpatcher_set_gridsize(p, 0.1, 0.1), 0);
    double x = 0, y = 0;
    ASSERT_EQ(jpatcher_get_gridsize(p, nullptr, &y), 0);
    EXPECT_DOUBLE_EQ(y, 15.0) << "a grid step of 1 or less keeps the old one";
    ASSERT_EQ(jpatcher_set_gridsize(p, 20.1, 30), 0);
    ASSERT_EQ(jpatcher_get_gridsize(p, &x, nullptr), 0);
    EXPECT_EQ(x, double(20.1f));
    object_attr_setlong(p, gensym("fileversion"), 300);
    EXPECT_EQ(jpatcher_get_fileversion(p), 44);
    t_jrgba c{0.5, 0.25, 0.125, 1};
    ASSERT_EQ(jpatcher_set_bgcolor(p, &c), 0);
    t_jrgba editing{1, 0, 0, 1};
    object_attr_setcolor(p, gensym("editing_bgcolor"), &editing);
    t_jrgba back{};
    ASSERT_EQ(jpatcher_get_bgcolor(p, &back), 0);
    EXPECT_EQ(back.green, 0.25);
    ASSERT_EQ(jpatcher_set_title(p, gensym("Rack")), 0);
    EXPECT_EQ(jpatcher_get_title(p), gensym("Rack"));
    EXPECT_EQ(jpatcher_get_filename(p), gensym("Rack")) << "without a file, the title";
    EXPECT_EQ(jpatcher_is_patcher(p), 1);
    EXPECT_EQ(jpatcher_is_patcher(nullptr), 0);
    EXPECT_EQ(jpatcher_is_boxnamespace(p), 1);
    object_method(p, gensym("setclassnamespace"), gensym("vexo"));
    EXPECT_EQ(jpatcher_is_boxnamespace(p), 0);
    EXPECT_EQ(jpatcher_get_currentfileversion(), 1);
    int32_t first = jpatcher_inc_tesselsendcontext();
    EXPECT_EQ(jpatcher_inc_tesselsendcontext(), first + 1);
}

TEST_F(Accessors, CordAccessorsUseTheCordsColour) {
    box();
    t_object *cord = jpatcher_get_firstline(patcher_);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_box1(cord), jpatcher_getboxbyid(patcher_, gensym("obj-1")));
    EXPECT_EQ(jpatchline_get_inletnum(cord), 0);
    EXPECT_EQ(jpatchline_get_pending(cord), 0);
    t_jrgba red{1, 0, 0, 1};
    ASSERT_EQ(jpatchline_set_color(cord, &red), 0);
    t_jrgba back{};
    ASSERT_EQ(jpatchline_get_color(cord, &back), 0);
    EXPECT_EQ(back.red, 1.0);
    double x = 0, y = 0;
    ASSERT_EQ(jpatchline_get_startpoint(cord, &x, &y), 0);
    EXPECT_GT(y, 20.0);
    EXPECT_EQ(jpatchline_get_endpoint(cord, nullptr, &y), -1);
}

TEST_F(Accessors, TextFieldMargins) {
    auto *f = static_cast<t_object *>(object_alloc(fieldClass()));
    ASSERT_EQ(textfield_set_textmargins(f, 4, 2, 4, 2), 0);
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(textfield_get_textmargins(f, &l, &t, &r, &b), 0);
    EXPECT_EQ(l, 4.0);
    EXPECT_EQ(b, 2.0);
    ASSERT_EQ(textfield_get_textmargins(f, nullptr, &t, nullptr, nullptr), 0);
    ASSERT_EQ(textfield_set_wordwrap(f, 1), 0);
    EXPECT_EQ(textfield_get_wordwrap(f), 1);
    t_jrgba c{};
    EXPECT_EQ(textfield_get_bgcolor(f, &c), -1) << "a text field has no background colour";
    EXPECT_EQ(textfield_get_readonly(f), 0);
    object_free(f);
}

TEST_F(Accessors, ViewAccessors) {
    t_object *p = makeEmpty();
    t_object *v = makeTestView(p);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(patcherview_get_patcher(v), p);
    ASSERT_EQ(patcherview_set_zoomfactor(v, 1.5), 0);
    EXPECT_EQ(patcherview_get_zoomfactor(v), 1.5);
    EXPECT_EQ(object_attr_getfloat(p, gensym("zoomfactor")), 1.5) << "the patcher answers with its first view";
    object_attr_setlong(p, gensym("presentation"), 1);
    EXPECT_EQ(patcherview_get_presentation(v), 1);
    EXPECT_EQ(jpatcher_get_firstview(p), v);
    EXPECT_EQ(patcherview_get_nextview(v), nullptr);
    freeTestView(v);
    object_attr_setlong(p, gensym("presentation"), 1);
    EXPECT_EQ(object_attr_getlong(p, gensym("presentation")), -1) << "without views the value is kept as -1";
}
