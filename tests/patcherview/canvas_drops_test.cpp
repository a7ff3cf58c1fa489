// Drops onto an unlocked canvas through the toolkit's drop-target calls: a
// dragged object name lands on a box's left edge within 3 (with a guide
// while it hovers), a colour is never snapped, leaving or dropping removes
// the guides, a stale description names no drag, and the box a drop makes
// is selected unless the dragged item asks otherwise.
#include <gtest/gtest.h>

#include <cstddef>

#include "editing/drag_service.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

using tessel::patcherview::PatcherComponent;
using SourceDetails = juce::DragAndDropTarget::SourceDetails;

// What a drag source puts in the drag: an object with a name and a role.
struct DragItem {
    // Stands first, so the address of the item is also the address of its object header; the casts
    // from object_alloc and the use of &x->ob as the item depend on that.
    t_object ob;
    t_symbol *dragrole;
    t_symbol *name;
    bool keepUnselected; // answers "selectdropped" by clearing the flag
};

// The name goes out through the pointer, and the return value carries nothing. A null pointer is
// passed over.
void *dragItemGetname(DragItem *x, t_symbol **out) {
    if (out) *out = x->name;
    return nullptr;
}

void *dragItemSelectdropped(DragItem *x, t_atom_long *flag) {
    // The flag is touched only to clear it. An item that doesn't ask for this leaves the caller's
    // value standing, and so the default.
    if (x->keepUnselected && flag) *flag = 0;
    return nullptr;
}

t_class *dragItemClass() {
    // A function's static is initialised once, at the first call, so the class is registered a
    // single time however many items the tests make.
    static t_class *c = [] {
        t_class *k = class_new("pvtest_dragitem", nullptr, nullptr, int32_t(sizeof(DragItem)), nullptr, 0);
        // The role is readable as an attribute, straight from its offset in the struct, whereas
        // the name is asked for with a message.
        class_addattr(k, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(DragItem, dragrole))));
        // Both methods take raw pointers instead of atoms, hence ATOMTYPE_CANT.
        class_addmethod(k, reinterpret_cast<method>(dragItemGetname), "getname", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(dragItemSelectdropped), "selectdropped", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// show() comes first, as the other helpers read patcher_ and canvas_. startDrag() then makes the
// current drag and its text, and at() wraps that text with a position for the canvas's drop-target
// calls.
class CanvasDrops : public tessel::test::WindowTest {
protected:
    void TearDown() override {
        // The fixture owns the items: a drag only holds pointers to them, so they live until the
        // test is over.
        for (t_object *o : items_) object_free(o);
        tessel::test::WindowTest::TearDown();
    }
    PatcherComponent *show() {
        t_object *p = make(tessel::test::patcherJson({tessel::test::padBoxJson("b", 150, 150, 60, 40)}, {}, false));
        if (!p) return nullptr;
        patcher_ = p;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        // With the grid off, the edges of "b" are the one thing left for a drop to snap to. Its
        // left edge is at 150.
        object_attr_setlong(tessel::test::firstView(p), gensym("gridsnap"), 0);
        object_attr_setlong(tessel::test::firstView(p), gensym("snaptoobjects"), 1);
        canvas_ = tessel::test::canvasOf(p);
        return canvas_;
    }
    // A new drag of one item; its description as a drag source hands it on.
    juce::String startDrag(const char *role, const char *name, bool keepUnselected = false) {
        auto *x = static_cast<DragItem *>(object_alloc(dragItemClass()));
        x->dragrole = gensym(role);
        x->name = gensym(name);
        x->keepUnselected = keepUnselected;
        items_.push_back(&x->ob);
        // The new drag has to exist and hold the item before its text is taken, because the text
        // names the drag that is current at that moment.
        tessel::editing::newDrag().items.push_back(&x->ob);
        return juce::String(tessel::editing::dragToString());
    }
    SourceDetails at(const juce::String &description, double x, double y) {
        const juce::Point<int> screen = canvas_->world().localPointToGlobal(canvas_->zoom().canvasToReference(x, y));
        // The position is wanted relative to the canvas and not to the world inside it, so the
        // point goes out to the screen and back in. There is no source component.
        return SourceDetails(description, nullptr, canvas_->getLocalPoint(nullptr, screen));
    }
    // The first box other than "b", or null when a drop made none.
    t_object *madeBox() {
        for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b))
            if (b != tessel::test::boxOf(patcher_, "b")) return b;
        return nullptr;
    }
    int boxCount() {
        int n = 0;
        for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b)) ++n;
        return n;
    }
    t_object *patcher_ = nullptr;
    PatcherComponent *canvas_ = nullptr;
    std::vector<t_object *> items_;
};

TEST_F(CanvasDrops, AnObjectNameLandsOnABoxEdgeWithinThreeAndTheGuidesGoWithTheDrop) {
    ASSERT_NE(show(), nullptr);
    const juce::String drag = startDrag("object", "t");
    // The calls follow the order JUCE uses during a drag: interest, enter, move, drop. The point
    // is 2 left of the edge at 150, so within the 3.
    ASSERT_TRUE(canvas_->isInterestedInDragSource(at(drag, 148, 100))) << "the patcher offers an action";
    canvas_->itemDragEnter(at(drag, 148, 100));
    canvas_->itemDragMove(at(drag, 148, 100));
    EXPECT_EQ(canvas_->alignmentGuideCount(), 1u) << "a guide up to the box's top while it hovers";
    canvas_->itemDropped(at(drag, 148, 100));
    EXPECT_EQ(canvas_->alignmentGuideCount(), 0u);
    ASSERT_EQ(boxCount(), 2) << "the drop made a box";
    t_object *made = nullptr;
    for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b))
        if (b != tessel::test::boxOf(patcher_, "b")) made = b;
    t_rect r{};
    jbox_get_patching_rect(made, &r);
    EXPECT_EQ(r.x, 150) << "on the box's left edge";
    // The drop's height is kept: the nearest horizontal edge of "b" is 50 away.
    EXPECT_EQ(r.y, 100);
    long sx = 0, sy = 0;
    tessel::editing::dragGetGlobalCoords(sx, sy);
    // Worked out from x = 150, the snapped place, and not from the 148 of the drop.
    const juce::Point<int> screen = canvas_->world().localPointToGlobal(canvas_->zoom().canvasToReference(150, 100));
    EXPECT_EQ(juce::Point<int>(int(sx), int(sy)), screen) << "the drag keeps the snapped point on the screen";
    tessel::test::saveSnapshot(*canvas_, "dropped");
}

TEST_F(CanvasDrops, AColourIsNeverSnappedAndLeavingRemovesTheGuides) {
    ASSERT_NE(show(), nullptr);
    const juce::String colour = startDrag("color", "red");
    juce::Point<int> offset;
    const SourceDetails d = at(colour, 148, 100);
    // The same point that moves an object name by 2 is accepted here with an offset of zero.
    EXPECT_TRUE(canvas_->adjustDropPosition(colour, nullptr, d.localPosition.x, d.localPosition.y, offset));
    EXPECT_EQ(offset, juce::Point<int>()) << "a colour lands where it is let go";
    canvas_->itemDragMove(d);
    EXPECT_EQ(canvas_->alignmentGuideCount(), 0u);

    // This replaces the colour as the current drag. The colour's text is kept, and the last check
    // of the test uses it as the stale one.
    const juce::String name = startDrag("object", "t");
    canvas_->itemDragMove(at(name, 148, 100));
    ASSERT_EQ(canvas_->alignmentGuideCount(), 1u);
    canvas_->itemDragExit(at(name, 148, 100));
    EXPECT_EQ(canvas_->alignmentGuideCount(), 0u) << "leaving the canvas removes the guides";
    EXPECT_FALSE(canvas_->isInterestedInDragSource(at(colour, 148, 100))) << "the earlier drag's text names none";
}

TEST_F(CanvasDrops, TheDroppedBoxIsSelectedUnlessTheItemKeepsItUnselected) {
    for (const bool keep : {false, true}) {
        // Each round shows a new patcher, and patcher_ and canvas_ move on to it, so the count of
        // two boxes below starts afresh.
        ASSERT_NE(show(), nullptr);
        const juce::String drag = startDrag("message", "set", keep);
        // (40, 40) is far from "b" at (150, 150), so snapping plays no part here.
        ASSERT_TRUE(canvas_->isInterestedInDragSource(at(drag, 40, 40)));
        canvas_->itemDragEnter(at(drag, 40, 40));
        canvas_->itemDropped(at(drag, 40, 40));
        tessel::test::runFor(30);
        ASSERT_EQ(boxCount(), 2) << keep;
        EXPECT_EQ(canvas_->boxSelection.isSelected(canvas_->getBoxComponent(madeBox())), !keep) << keep;
        EXPECT_FALSE(canvas_->boxSelection.isSelected(canvas_->getBoxComponent(tessel::test::boxOf(patcher_, "b"))))
            << "the new box alone";
    }
}

} // namespace
