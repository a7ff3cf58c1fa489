// The view's selections as atoms, pictures of only the selection, the
// initial window rectangle's edges on an unlocked canvas, and pasting where
// the last press was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "patcherview/box_component.h"
#include "patcherview/canvas_overlays.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

namespace {

using tessel::patcherview::PatcherComponent;

// Counts the "attr_modified" notifications of a view by attribute name.
struct SelectionWatcher {
    // The object calls used on the watcher treat it as a plain t_object, so this header has to
    // stay the first member.
    t_object ob;
    // Borrowed from the test, not owned. It must be set before the watcher is attached, because
    // the notify method dereferences it unchecked.
    std::vector<std::string> *heard;
};

// When an attribute changes, data is the attribute object and its getname method gives the symbol
// that is recorded. Other messages, and a change that carries no data, are ignored.
t_max_err selectionWatcherNotify(SelectionWatcher *w, t_symbol *, t_symbol *msg, void *, void *data) {
    if (msg == gensym("attr_modified") && data)
        w->heard->push_back(static_cast<t_symbol *>(object_method(data, gensym("getname")))->s_name);
    return 0;
}

t_class *selectionWatcherClass() {
    // A function-local static runs the lambda on the first call only, so the class is registered
    // once and later calls reuse the same pointer.
    static t_class *c = [] {
        t_class *k = class_new("pvtest_selectionwatcher", nullptr, nullptr, int32_t(sizeof(SelectionWatcher)),
                               nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(selectionWatcherNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class CanvasSelection : public tessel::test::WindowTest {
protected:
    // Box a is wired to both b and c, so a selection of a and b holds one cord completely and cuts
    // the other. The canvas and the view are looked up only after "vis" and a short run. On
    // failure both stay null, which is why each test asserts the result before it touches them.
    t_object *shown() {
        patcher_ = make(tessel::test::patcherJson(
            {tessel::test::newobjBoxJson("a", "t b", 40, 40, 1, 1), tessel::test::newobjBoxJson("b", "t b", 40, 150, 1, 1),
             tessel::test::newobjBoxJson("c", "t b", 200, 40, 1, 1)},
            {"{\"source\": [\"a\", 0], \"destination\": [\"b\", 0]}",
             "{\"source\": [\"a\", 0], \"destination\": [\"c\", 0]}"},
            false, "[ 100.0, 100.0, 400.0, 300.0 ]"));
        if (!patcher_) return nullptr;
        object_method(patcher_, gensym("vis"));
        tessel::test::runFor(30);
        canvas_ = tessel::test::canvasOf(patcher_);
        view_ = tessel::test::firstView(patcher_);
        return patcher_;
    }
    // Goes from canvas units through the zoom to the world component and then to the screen,
    // because the mouse helpers are given screen points.
    juce::Point<int> screen(double x, double y) {
        return canvas_->world().localPointToGlobal(canvas_->zoom().canvasToReference(x, y));
    }
    t_object *box(const char *id) { return tessel::test::boxOf(patcher_, id); }
    int boxCount() {
        int n = 0;
        for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b)) ++n;
        return n;
    }
    t_object *patcher_ = nullptr, *view_ = nullptr;
    PatcherComponent *canvas_ = nullptr;
};

TEST_F(CanvasSelection, IdsSelectBoxesAndTheSameSelectionAgainTellsNothing) {
    ASSERT_NE(shown(), nullptr);
    std::vector<std::string> heard;
    auto *w = static_cast<SelectionWatcher *>(object_alloc(selectionWatcherClass()));
    w->heard = &heard;
    ASSERT_EQ(object_attach_byptr_register(w, view_, gensym("nobox")), 0);
    // The third name matches no box. It is skipped without spoiling the rest, so three atoms give
    // a selection of two.
    t_atom ids[3];
    atom_setsym(ids, gensym("c"));
    atom_setsym(ids + 1, gensym("a"));
    atom_setsym(ids + 2, gensym("nosuchbox"));
    object_attr_setvalueof(view_, gensym("selectedboxes"), 3, ids);
    ASSERT_EQ(canvas_->boxSelection.getNumSelected(), 2);
    EXPECT_EQ(canvas_->boxSelection.getSelectedItem(0)->getObject(), box("c")) << "in atom order";
    // One notification per box that joined, and the one every attribute
    // set makes.
    EXPECT_EQ(heard, (std::vector<std::string>{"selectedboxes", "selectedboxes", "selectedboxes"}));
    heard.clear();
    object_attr_setvalueof(view_, gensym("selectedboxes"), 2, ids);
    EXPECT_EQ(heard.size(), 1u) << "the same selection again: no box joins or leaves";

    // A zero count with a null pointer asks the call to allocate the array itself; the caller then
    // owns it and frees it with sysmem_freeptr.
    t_atom_long count = 0;
    t_atom *atoms = nullptr;
    ASSERT_EQ(canvas_->boxSelection.getSelectionAsAtoms(&count, &atoms), KERNEL_ERR_NONE);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(atom_getobj(atoms), box("c"));
    sysmem_freeptr(atoms);
    t_atom one[1];
    t_atom *small = one;
    // With an array passed in, the count states its capacity. Room for one atom with two boxes
    // selected is an error rather than a shortened list.
    count = 1;
    EXPECT_EQ(canvas_->boxSelection.getSelectionAsAtoms(&count, &small), KERNEL_ERR_GENERIC) << "too small an array";

    // A font change applies to the selected boxes, or with none to the
    // patcher.
    auto fontTargets = [this] {
        t_atom_long n = 0;
        t_atom *targets = nullptr;
        std::vector<t_object *> out;
        if (object_attr_getvalueof(view_, gensym("fonttarget"), &n, &targets) == KERNEL_ERR_NONE && targets)
            for (t_atom_long i = 0; i < n; ++i) out.push_back(static_cast<t_object *>(atom_getobj(targets + i)));
        sysmem_freeptr(targets);
        return out;
    };
    EXPECT_EQ(fontTargets(), (std::vector<t_object *>{box("c"), box("a")}));
    // Zero atoms clear the selection, after which the font target falls back from the boxes to the
    // patcher.
    object_attr_setvalueof(view_, gensym("selectedboxes"), 0, nullptr);
    EXPECT_EQ(canvas_->boxSelection.getNumSelected(), 0);
    EXPECT_EQ(fontTargets(), (std::vector<t_object *>{patcher_}));
    // The view outlives this test body, while the watcher and the vector it points to do not, so
    // the watcher is detached before it is freed.
    object_detach_byptr(w, view_);
    object_free(w);
}

TEST_F(CanvasSelection, APictureOfTheSelectionLeavesOutTheRestAndPutsEverythingBack) {
    ASSERT_NE(shown(), nullptr);
    // Gives c a known visible state, so that the check after the snapshot really compares with the
    // state before it.
    jbox_set_hidden(box("c"), 0);
    canvas_->boxSelection.setSelectionFromAtoms(0, nullptr);
    t_atom ab[2];
    atom_setsym(ab, gensym("a"));
    atom_setsym(ab + 1, gensym("b"));
    canvas_->boxSelection.setSelectionFromAtoms(2, ab);
    // The cord from a's first outlet to c's first inlet. Its far end is unselected, so it should
    // vanish from the picture along with c.
    t_object *toC = jpatcher_findline(patcher_, box("a"), 0, box("c"), 0);
    ASSERT_NE(toC, nullptr);
    // These start false, so the test also fails if the probe is never painted.
    bool cHiddenDuring = false, cordHiddenDuring = false, bShownDuring = false;
    // What the patcher looks like while the picture is taken.
    struct Probe : juce::Component {
        // Called from paint, which runs while the snapshot is drawn. The hiding is undone before
        // createSnapshot returns, so it can only be observed from here.
        std::function<void()> look;
        void paint(juce::Graphics &) override {
            if (look) look();
        }
    } probe;
    probe.look = [&] {
        cHiddenDuring = jbox_get_hidden(box("c")) != 0;
        cordHiddenDuring = object_attr_getlong(toC, gensym("hidden")) != 0;
        bShownDuring = jbox_get_hidden(box("b")) == 0;
    };
    probe.setBounds(0, 0, 400, 400);
    // The content does not take ownership of the probe, which lives on the stack, so it is removed
    // again right after the picture.
    canvas_->content().addAndMakeVisible(probe);
    const juce::Image image = canvas_->createSnapshot(t_rect{0, 0, 300, 220}, true);
    canvas_->content().removeChildComponent(&probe);
    EXPECT_TRUE(image.isValid());
    EXPECT_TRUE(cHiddenDuring) << "an unselected box is left out";
    EXPECT_TRUE(cordHiddenDuring) << "a cord that leaves the selection is left out";
    EXPECT_TRUE(bShownDuring);
    EXPECT_EQ(jbox_get_hidden(box("c")), 0) << "afterwards as before";
    EXPECT_EQ(object_attr_getlong(toC, gensym("hidden")), 0);
    EXPECT_EQ(canvas_->boxSelection.getNumSelected(), 2) << "the selection is back";
}

TEST_F(CanvasSelection, TheInitialWindowEdgeDragsAsOneStepAndNeverBelowFive) {
    ASSERT_NE(shown(), nullptr);
    auto openrect = [this] { return tessel::test::numbersOf(patcher_, "openrect"); };
    // The third and fourth numbers are the width and height, which puts the right edge at x 300
    // and the bottom edge at y 200.
    t_atom start[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(start + i, std::vector<double>{0, 0, 300, 200}[size_t(i)]);
    object_attr_setvalueof(patcher_, gensym("openrect"), 4, start);
    auto history = [&] { return tessel::editing::undoSteps(jpatcher_get_controller(patcher_)); };
    // Counted after openrect has been set, so the difference measures the drag alone.
    const size_t before = history().size();
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    // The press is 1 unit off the right edge and still grabs it. Moving 40 across gives 300 + 40 =
    // 340, and the 30 down is ignored because this edge only changes the width.
    tessel::test::dragAt(*canvas_, screen(301, 100), screen(341, 130), left);
    std::vector<double> r = openrect();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2], 340) << "the right edge follows";
    EXPECT_EQ(r[3], 200) << "the height stays";
    ASSERT_EQ(history().size(), before + 1);
    EXPECT_EQ(history().back().name, "Change Initial Window Position");
    EXPECT_EQ(canvas_->boxSelection.getNumSelected(), 0) << "no rubber band";
    // A press on the corner moves both edges. The pointer ends at -100 on each axis, which would
    // make both sizes negative, so each stops at 5.
    tessel::test::dragAt(*canvas_, screen(340, 200), screen(-100, -100), left);
    r = openrect();
    EXPECT_EQ(r[2], 5);
    EXPECT_EQ(r[3], 5);
}

TEST_F(CanvasSelection, ContextualPastePutsTheCopiesWhereTheLastPressWas) {
    ASSERT_NE(shown(), nullptr);
    canvas_->boxSelection.selectOnly(canvas_->getBoxComponent(box("a")));
    t_atom rv;
    object_method_typed(view_, gensym("copy"), 0, nullptr, &rv);
    // This press supplies the paste position, so it has to come between the copy and the paste.
    tessel::test::clickAt(*canvas_, screen(250, 200), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    object_method_typed(view_, gensym("contextualpaste"), 0, nullptr, &rv);
    // Three boxes plus one copy. The paste also leaves just the copy selected, which is how its
    // rectangle is found below.
    ASSERT_EQ(boxCount(), 4);
    ASSERT_EQ(canvas_->boxSelection.getNumSelected(), 1);
    t_rect r{};
    jbox_get_patching_rect(canvas_->boxSelection.getSelectedItem(0)->getObject(), &r);
    EXPECT_EQ(r.x, 250);
    EXPECT_EQ(r.y, 200);
}

} // namespace

namespace {

class CanvasDragover : public tessel::test::WindowTest {};

TEST_F(CanvasDragover, ABoxMovedOverOneThatReactsGetsABadgeUntilTheMoveEnds) {
    // Turned on before the patcher is made, so both pads react for the whole test.
    tessel::test::setPadReactsToDragover(true);
    t_object *p = make(tessel::test::patcherJson(
        {tessel::test::padBoxJson("a", 40, 40, 60, 40), tessel::test::padBoxJson("b", 200, 40, 60, 40)}, {}, false));
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::runFor(30);
    PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    t_object *a = tessel::test::boxOf(p, "a"), *b = tessel::test::boxOf(p, "b");
    canvas->boxSelection.selectOnly(canvas->getBoxComponent(a));
    canvas->beginMovingSelection(1);
    // The offsets count from where the move began, not from the previous call. Here a spans x 60
    // to 120, still short of b at 200.
    canvas->moveBoxes(20, 0);
    EXPECT_EQ(canvas->dragoverBadge(a), nullptr) << "not over the other box yet";
    // 150 from the start puts a at x 190 to 250, overlapping b, which spans 200 to 260.
    canvas->moveBoxes(150, 0);
    ASSERT_NE(canvas->dragoverBadge(a), nullptr) << "over a box that takes it";
    EXPECT_NE(canvas->dragoverBadge(b), nullptr) << "the moved box reacts to the one under it too";
    EXPECT_EQ(canvas->dragoverBadge(a)->getName(), PatcherComponent::dragoverBadgeName(a));
    tessel::test::saveSnapshot(*canvas, "dragover");
    canvas->moveBoxes(0, 150);
    EXPECT_EQ(canvas->dragoverBadge(a), nullptr) << "moved off again";
    EXPECT_EQ(canvas->dragoverBadge(b), nullptr);
    // Back over b. This works only because offsets are totals: added to the previous 150 down, a
    // would be well below b.
    canvas->moveBoxes(150, 0);
    EXPECT_NE(canvas->dragoverBadge(a), nullptr);
    // The move ends while the boxes still overlap, so the badges must be removed by the end itself
    // and not by moving apart.
    canvas->endMovingBoxes();
    EXPECT_EQ(canvas->dragoverBadge(a), nullptr) << "the end of the move takes every badge";
    EXPECT_EQ(canvas->dragoverBadge(b), nullptr);
}

} // namespace
