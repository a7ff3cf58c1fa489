// What a drop handler makes through the drag: boxes at the drop point, one
// step of 15 units further per item index, in the patcher of the view the
// drop landed in; nothing without a drag, a view or a box description.
#include <gtest/gtest.h>

#include "patcher/drag_record.h"
#include "patcher_support.h"
#include "tessel/editing/drag.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;
using tessel::patcher::DragRecord;

namespace {

// Calls the jdrag functions with a hand-made drag record and a test view, then checks the class,
// patcher and position of the resulting boxes. SetUp gives each test an empty patcher, a view on
// it and a drop point of 40, 60, so box counts start from zero. The record keeps its state between
// calls within a test: a location set by jdrag_setboxlocation affects the next box made and is
// then gone.
class DragCreate : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        registerPatcherTestClasses();
        patcher_ = makeEmpty();
        view_ = makeTestView(patcher_);
        record_.dropX = 40;
        record_.dropY = 60;
    }
    // The functions take a t_jdrag pointer, and the address of the record serves as one. As a
    // member, the record outlives the calls of a test.
    t_jdrag *drag() { return reinterpret_cast<t_jdrag *>(&record_); }
    // The description holds a class and a text but no rectangle, so the position of the box has to
    // come from the drag.
    static t_dictionary *boxOf(const char *cls, const char *text) {
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("tesselclass"), gensym(cls));
        dictionary_appendsym(d, gensym("text"), gensym(text));
        return d;
    }
    // Reads the position back from the live box through its attribute, not from the description it
    // was made from.
    static t_rect rectOf(t_object *box) {
        t_rect r{};
        object_attr_get_rect(box, gensym("patching_rect"), &r);
        return r;
    }
    DragRecord record_;
    t_object *patcher_ = nullptr, *view_ = nullptr;
};

} // namespace

TEST_F(DragCreate, BoxesLandAtTheDropPointOneStepFurtherPerIndex) {
    struct Case {
        long index;
        double x, y;
    };
    // With 15 units per index, index 3 lands at 40 + 45 = 85 and 60 + 45 = 105. Index 2 is left
    // out, which shows that the index counts and not the number of boxes made so far.
    const Case cases[] = {{0, 40, 60}, {1, 55, 75}, {3, 85, 105}};
    for (const Case &c : cases) {
        t_object *box = jdrag_createobject(drag(), view_, boxOf("newobj", "ptest_obj Placed"), c.index);
        ASSERT_NE(box, nullptr) << c.index;
        EXPECT_EQ(jbox_get_patcher(box), patcher_);
        EXPECT_DOUBLE_EQ(rectOf(box).x, c.x) << c.index;
        EXPECT_DOUBLE_EQ(rectOf(box).y, c.y) << c.index;
    }
    EXPECT_EQ(jpatcher_get_count(patcher_), 3);
}

TEST_F(DragCreate, ObjectAndMessageBoxesAreMadeFromTheirTexts) {
    t_object *obj = jdrag_createnewobj(drag(), view_, "ptest_obj", "Made");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(jbox_get_tesselclass(obj), gensym("newobj"));
    // The box and the object inside it have different classes: the box is a newobj, its object a
    // ptest_obj.
    EXPECT_EQ(object_classname(jbox_get_object(obj)), gensym("ptest_obj"));
    t_atom args[2];
    atom_setlong(args, 3);
    atom_setsym(args + 1, gensym("go"));
    t_object *msg = jdrag_createmessage(drag(), view_, gensym("set"), 2, args);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(jbox_get_tesselclass(msg), gensym("message"));
    // The message box also lands at the drop point, although another box was just made there:
    // creating a box does not move the point.
    EXPECT_DOUBLE_EQ(rectOf(msg).x, 40);
}

TEST_F(DragCreate, NothingIsMadeWithoutADragAViewOrAText) {
    // Each call lacks one thing, be it the drag, the view, the description or the text. The count
    // at the end shows that no box was left behind either.
    EXPECT_EQ(jdrag_createobject(nullptr, view_, boxOf("newobj", "ptest_obj A"), 0), nullptr);
    EXPECT_EQ(jdrag_createobject(drag(), nullptr, boxOf("newobj", "ptest_obj A"), 0), nullptr);
    EXPECT_EQ(jdrag_createobject(drag(), view_, nullptr, 0), nullptr);
    EXPECT_EQ(jdrag_createnewobj(drag(), view_, nullptr, "x"), nullptr);
    EXPECT_EQ(jdrag_createmessage(drag(), view_, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(jpatcher_get_count(patcher_), 0);
}

TEST_F(DragCreate, ABoxLocationPlacesTheNextBoxAboveItOnce) {
    t_object *below = jdrag_createobject(drag(), view_, boxOf("newobj", "ptest_obj Below"), 0);
    ASSERT_NE(below, nullptr);
    // Moved well away from the drop point, so that the two possible origins give clearly different
    // positions.
    t_rect moved{100, 200, 60, 20};
    jbox_set_patching_rect(below, &moved);
    jdrag_setboxlocation(drag(), below);
    struct Case {
        long index;
        double x, y;
    };
    // The first box stands 40 units above the box (one step further for its
    // index); the location is used up, so the next goes to the drop point.
    const Case cases[] = {{1, 115, 175}, {1, 55, 75}};
    // Both rounds use index 1, so the origin alone differs. The first gives 100 + 15 = 115 and 200
    // - 40 + 15 = 175, the second 40 + 15 = 55 and 60 + 15 = 75.
    for (const Case &c : cases) {
        t_object *box = jdrag_createobject(drag(), view_, boxOf("newobj", "ptest_obj Placed"), c.index);
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(rectOf(box).x, c.x);
        EXPECT_DOUBLE_EQ(rectOf(box).y, c.y);
    }
}
