// The patcher window's frame around the canvas: the find bar sliding in
// and the search it runs (by text, by class, into subpatchers), and the
// drawer with the divider that closes it below 50 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "patcherview/box_component.h"
#include "patcherview/drawer_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcher_viewport.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcher_tabbed_component.h"
#include "patcherview/patcherview_record.h"
#include "patcherview_support.h"
#include "support/queue_drain.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/queries.h"
#include "uikit/find_component.h"

namespace {

using tessel::patcherview::PatcherFrameComponent;

// Builds the JSON of one object box. `extra` is placed just before the closing brace, so it has to
// start with a comma when given. Nothing is escaped, so `text` must not contain quotes.
// std::to_string writes six decimals: 40 becomes 40.000000, which is still valid JSON.
std::string objectBox(const char *id, const char *text, double x, double y, const char *extra = "") {
    return std::string("{\"id\": \"") + id + "\", \"tesselclass\": \"newobj\", \"text\": \"" + text +
           "\", \"patching_rect\": [" + std::to_string(x) + ", " + std::to_string(y) + ", 80.0, 22.0]" + extra + "}";
}

// Wraps the given boxes in a nested patcher and hangs it on a box with the text "p <name>". The
// boxes in `inside` come without the "box" wrapper, which is added here, and a comma is put before
// each but the first. The box is placed at x = 300, so `y` is what keeps several subpatchers
// apart.
std::string subpatcher(const char *id, const char *name, double y, const std::vector<std::string> &inside) {
    std::string boxes;
    for (size_t i = 0; i < inside.size(); ++i) boxes += (i ? ", " : "") + std::string("{\"box\": ") + inside[i] + "}";
    // The string behind c_str() is a temporary, but it lives until the end of the full expression,
    // and objectBox has copied the text by then.
    return objectBox(id, (std::string("p ") + name).c_str(), 300, y,
                     (", \"patcher\": {\"boxes\": [" + boxes + "], \"lines\": []}").c_str());
}

// The drawer's controller keeps the width the user left the drawer at.
struct Controller {
    // The header comes first so that a Controller pointer is also a valid t_object pointer.
    t_object ob;
    // Read when the drawer opens and written when the user leaves it at a new width.
    t_atom_long drawerwidth;
};
t_class *controllerClass = nullptr;

// Creates the class on the first call and then only new objects of it, each with its own starting
// width. The caller owns the result and has to detach it from the view before freeing it.
t_object *makeController(t_atom_long width = 120) {
    if (!controllerClass) {
        t_class *c = class_new("pvtest_drawercontroller", nullptr, nullptr, int32_t(sizeof(Controller)), nullptr, 0);
        // Ties the attribute to the field by its offset, so the frame and the tests can get and
        // set "drawerwidth" by name without accessor functions.
        class_addattr(c, attr_offset_new("drawerwidth", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Controller, drawerwidth))));
        class_register(gensym("nobox"), c);
        controllerClass = c;
    }
    auto *x = static_cast<Controller *>(object_alloc(controllerClass));
    if (x) x->drawerwidth = width;
    return &x->ob;
}

// view_ and frame_ describe the patcher shown last, and find(), selected() and patcher() all work
// on them. A test that calls show() a second time moves these helpers over to the new window.
class PatcherFrame : public tessel::test::WindowTest {
protected:
    // Opens the patcher's window, lets the loop run so that the view exists, and keeps the view
    // and its frame. frame_ is null when the view has no frame of this type, so the tests check it
    // before use.
    t_object *show(const std::vector<std::string> &boxes) {
        t_object *p = make(tessel::test::patcherJson(boxes, {}, false));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(40);
        view_ = tessel::test::firstView(p);
        auto *v = tessel::patcherview::asView(view_);
        frame_ = v ? dynamic_cast<PatcherFrameComponent *>(v->frame) : nullptr;
        return p;
    }
    // The search runs from the view's queue element.
    void searched() { tessel::test::drainQueue(); }
    // Runs one search to its end. Label 1 is emptied first, so the text read afterwards can only
    // come from this search. The flags have to be set before "executefind", and the queue is
    // drained because the search has not run when that message returns.
    void find(const char *text, t_atom_long flags) {
        frame_->findComponent().setResultText(1, "");
        object_method(view_, gensym("setfindflags"), reinterpret_cast<void *>(intptr_t(flags)));
        object_method(view_, gensym("executefind"), text);
        searched();
    }
    // Gives the objects behind the selected box components, in the order the canvas keeps its
    // selection. The result is empty when nothing is selected or there is no canvas.
    std::vector<t_object *> selected() {
        tessel::patcherview::PatcherComponent *c = tessel::test::canvasOf(patcher());
        std::vector<t_object *> out;
        for (int i = 0; c && i < c->boxSelection.getNumSelected(); ++i)
            out.push_back(c->boxSelection.getSelectedItem(i)->getObject());
        return out;
    }
    // Asks the view, so the answer follows view_ when another patcher is shown.
    t_object *patcher() { return static_cast<t_object *>(object_attr_getobj(view_, gensym("patcher"))); }
    // The window's own drawer controller is swapped for one of a fixed
    // width, so a test's geometry does not follow the user's preference;
    // the window gets its own back at the end of the test.
    void useDrawerWidth(t_atom_long width) {
        // Saved before it is replaced, since TearDown has to give exactly this object back.
        windowController_ = static_cast<t_object *>(object_attr_getobj(view_, gensym("drawercontroller")));
        testController_ = makeController(width);
        object_attr_setobj(view_, gensym("drawercontroller"), testController_);
    }
    // Gives the window its controller back before the test's own is freed, and does both before
    // the base class cleans up. Tests that call makeController themselves leave testController_
    // null and do this work on their own.
    void TearDown() override {
        if (testController_) {
            object_attr_setobj(view_, gensym("drawercontroller"), windowController_);
            object_free(testController_);
        }
        tessel::test::WindowTest::TearDown();
    }

    t_object *view_ = nullptr;
    PatcherFrameComponent *frame_ = nullptr;
    t_object *windowController_ = nullptr;
    t_object *testController_ = nullptr;
};

using Find = tessel::uikit::FindComponent;

TEST_F(PatcherFrame, TheFindBarSlidesInAboveTheCanvasAndFindsByTextAndByClass) {
    // "b" occurs in "t b" and "t b b" but not in "t i i", so a search for it has two matches; the
    // pad serves the search by class.
    t_object *p = show({objectBox("t1", "t b", 40, 40), objectBox("t2", "t i i", 40, 100),
                        objectBox("t3", "t b b", 40, 160), tessel::test::padBoxJson("pad", 160, 40, 40, 40)});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr) << "a window of its own has a frame";
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    // The canvas is not a direct child of the frame: there is one component between them.
    EXPECT_EQ(canvas->getParentComponent()->getParentComponent(), frame_);
    EXPECT_EQ(canvas->getBounds(), frame_->getLocalBounds()) << "no bar, no toolbar: the canvas fills the frame";

    find("b", Find::kByText);
    ASSERT_TRUE(frame_->isFindBarShown());
    EXPECT_EQ(object_method(view_, gensym("find_active")), reinterpret_cast<void *>(1));
    // Checked before the wait for the slide. The canvas is already in its final place here, while
    // the bar itself is expected at 0 only after the 250 milliseconds below.
    EXPECT_EQ(canvas->getY(), Find::kHeight) << "the canvas makes room for the bar";
    EXPECT_EQ(canvas->getBottom(), frame_->getHeight());
    EXPECT_EQ(frame_->findComponent().resultText(1), "2 matches");
    EXPECT_TRUE(frame_->findComponent().steppingEnabled());
    tessel::test::runFor(250); // the slide has ended
    EXPECT_EQ(frame_->bar(1).getY(), 0);
    tessel::test::saveSnapshot(*frame_->getTopLevelComponent(), "find bar");

    // Stepping wraps at both ends; before any step "previous" is the last.
    auto *v = tessel::patcherview::asView(view_);
    // findresults holds one atom per matching box, so two matches fill entries 0 and 1. The size
    // is asserted because both are read next.
    ASSERT_EQ(v->findcount, 2u);
    auto *first = static_cast<t_object *>(atom_getobj(v->findresults));
    auto *last = static_cast<t_object *>(atom_getobj(v->findresults + 1));
    const std::vector<t_object *> both{tessel::test::boxOf(p, "t1"), tessel::test::boxOf(p, "t3")};
    // Either order is accepted. The steps below compare with `first` and `last` as the view lists
    // them, so they hold both ways.
    EXPECT_TRUE((std::vector<t_object *>{first, last} == both) ||
                (std::vector<t_object *>{last, first} == both)) << "the matching boxes, in the patcher's order";
    // No match has been stepped to yet, so "previous" goes to the end of the list; "next" from
    // there wraps round to the start.
    object_method(view_, gensym("findprevclicked"));
    EXPECT_EQ(selected(), std::vector<t_object *>{last});
    object_method(view_, gensym("findnextclicked"));
    EXPECT_EQ(selected(), std::vector<t_object *>{first}) << "next from the last is the first";
    object_method(view_, gensym("findselectallclicked"));
    EXPECT_EQ(selected().size(), 2u);

    find("i i", Find::kByText);
    EXPECT_EQ(frame_->findComponent().resultText(1), "1 match");
    // The flags are bits and can be combined. "zzz" is neither in a text nor a class name, so
    // looking in both still finds nothing, and stepping is switched off.
    find("zzz", Find::kByText | Find::kByClass);
    EXPECT_EQ(frame_->findComponent().resultText(1), "0 matches");
    EXPECT_FALSE(frame_->findComponent().steppingEnabled());
    find("pvtest_pad", Find::kByClass);
    EXPECT_EQ(frame_->findComponent().resultText(1), "1 match") << "by class";
    object_method(view_, gensym("findnextclicked"));
    EXPECT_EQ(selected(), std::vector<t_object *>{tessel::test::boxOf(p, "pad")});
    // Boxes that come and go are found or lost without searching again.
    ASSERT_NE(newobject_sprintf(p, "@tesselclass pvtest_pad @patching_rect 220 40 40 40"), nullptr);
    searched();
    EXPECT_EQ(frame_->findComponent().resultText(1), "2 matches") << "a new box";
    object_free(tessel::test::boxOf(p, "pad"));
    searched();
    EXPECT_EQ(frame_->findComponent().resultText(1), "1 match") << "a box gone";

    object_method(view_, gensym("finddoneclicked"));
    EXPECT_FALSE(frame_->isFindBarShown());
    EXPECT_EQ(canvas->getY(), 0);
    // The same message answered 1 while the bar was up; null now means that no search is active.
    EXPECT_EQ(object_method(view_, gensym("find_active")), nullptr);
    tessel::test::runFor(250);
    EXPECT_EQ(frame_->bar(1).getBottom(), 0) << "slid up behind the top";
}

TEST_F(PatcherFrame, MatchesInSubpatchersAreCountedOnTheSecondLabel) {
    // One match lies in the top patcher, one in "one" and two in "two". The second label counts
    // the subpatchers that have matches, so it says 2 although there are three matches inside
    // them.
    t_object *p = show({objectBox("t1", "t b", 40, 40), subpatcher("s1", "one", 40, {objectBox("i1", "t b", 20, 20)}),
                        subpatcher("s2", "two", 100, {objectBox("i2", "t b", 20, 20), objectBox("i3", "t b", 20, 60)})});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    find("t b", Find::kByText);
    EXPECT_EQ(frame_->findComponent().resultText(2), "(2 subpatchers have matches)");
    // A menu of both, in the find bar's own colours; the second one chosen.
    juce::Colour background;
    int rows = 0;
    // Scheduled before the click that brings up the menu, so it runs while the menu is modal. It
    // writes to locals of this test, which are still alive while the loop runs below.
    tessel::test::later([&] {
        if (auto *menu = juce::Component::getCurrentlyModalComponent()) {
            background = menu->findColour(juce::PopupMenu::backgroundColourId);
            // Counts the visible children that have a height, as a measure of the rows on show.
            for (juce::Component *c : menu->getChildren()) rows += c->isVisible() && c->getHeight() > 0 ? 1 : 0;
            // The first key press highlights the first row and the next one the second row; Return
            // then chooses it.
            menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
            menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
            menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        }
    });
    auto *v = tessel::patcherview::asView(view_);
    ASSERT_EQ(v->findsubcount, 2u);
    // findsubresults holds two atoms for each subpatcher, its identifier and its number of
    // matches. The second subpatcher is therefore at 2 and 3. Both are read before the click,
    // while this list is current.
    t_object *second = jpatcher_findbypatcherid(atom_getsym(v->findsubresults + 2));
    ASSERT_NE(second, nullptr);
    const t_atom_long secondMatches = atom_getlong(v->findsubresults + 3);
    double mx = 200, my = 200;
    object_method(view_, gensym("findresults2clicked"), &mx, &my);
    tessel::test::runFor(40);
    // Without a menu `background` would still be the default transparent black and `rows` 0, so
    // these two checks also prove that the menu appeared.
    EXPECT_EQ(background, juce::Colour(244, 251, 215));
    EXPECT_GE(rows, 2);
    auto *chosen = tessel::patcherview::asView(tessel::test::firstView(second));
    ASSERT_NE(chosen, nullptr) << "the chosen subpatcher opened";
    // The chosen subpatcher has its own find bar, and after the queue has run its count equals the
    // one listed for it in the parent.
    EXPECT_EQ(chosen->findbarshown, 1);
    tessel::test::drainQueue();
    EXPECT_EQ(t_atom_long(chosen->findcount), secondMatches);

    // From here on view_ and frame_ belong to this second window.
    t_object *only = show({subpatcher("s3", "three", 40, {objectBox("i4", "t b", 20, 20)})});
    ASSERT_NE(only, nullptr);
    find("t b", Find::kByText);
    // "p three" does not contain "t b", so the top patcher has no match of its own and only the
    // second label reports one.
    EXPECT_EQ(frame_->findComponent().resultText(1), "0 matches");
    EXPECT_EQ(frame_->findComponent().resultText(2), "(1 in a subpatcher)");
    // With one subpatcher the click goes there at once and searches again.
    double x = 0, y = 0;
    object_method(view_, gensym("findresults2clicked"), &x, &y);
    tessel::test::runFor(40);
    // The object inside a subpatcher's box is the nested patcher, which is why its first view can
    // be looked up directly.
    t_object *inner = jbox_get_object(tessel::test::boxOf(only, "s3"));
    ASSERT_NE(inner, nullptr);
    auto *there = tessel::patcherview::asView(tessel::test::firstView(inner));
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->findbarshown, 1);
    tessel::test::drainQueue();
    EXPECT_EQ(there->findcount, 1u);
}

TEST_F(PatcherFrame, ASubpatcherWithMatchesShownOnATabComesForwardInItsTab) {
    // Written out here because the nested patcher needs "showontab" and "title", which
    // subpatcher() does not put in.
    const std::string onTab = objectBox("s1", "p tabbed", 300, 40,
                                        (", \"patcher\": {\"showontab\": 1, \"title\": \"tabbed\", \"boxes\": "
                                         "[{\"box\": " + objectBox("i1", "t b", 20, 20) + "}], \"lines\": []}")
                                            .c_str());
    // The top box reads "t i", so the only match for "t b" is inside the tab.
    t_object *p = show({objectBox("t1", "t i", 40, 40), onTab});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    tessel::patcherview::PatcherTabbedComponent *tabs = frame_->tabbedComponent();
    ASSERT_NE(tabs, nullptr);
    // The parent's own view is in front at the start, so the change of tab checked below is the
    // work of the click.
    ASSERT_EQ(tabs->getCurrentTabObject(), view_);
    find("t b", Find::kByText);
    ASSERT_EQ(frame_->findComponent().resultText(2), "(1 in a subpatcher)");
    double x = 0, y = 0;
    object_method(view_, gensym("findresults2clicked"), &x, &y);
    tessel::test::runFor(40);
    t_object *inner = jbox_get_object(tessel::test::boxOf(p, "s1"));
    t_object *tabView = tessel::test::firstView(inner);
    ASSERT_NE(tabView, nullptr);
    EXPECT_EQ(tabs->getCurrentTabObject(), tabView) << "its tab, not a window of its own";
    t_object *window = nullptr, *tabWindow = nullptr;
    object_method(view_, gensym("getwind"), &window);
    // A tab has no window of its own: both views must name the same window object.
    object_method(tabView, gensym("getwind"), &tabWindow);
    EXPECT_EQ(tabWindow, window);
    tessel::test::drainQueue();
    EXPECT_EQ(tessel::patcherview::asView(tabView)->findcount, 1u) << "searched there";
}

TEST_F(PatcherFrame, TheDrawerWidensTheWindowAndClosesWhenDraggedUnderFiftyPixels) {
    t_object *p = show({tessel::test::padBoxJson("pad", 40, 40, 40, 40)});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    // Made here so that the width it keeps can be read back. The view has to let go of it before
    // it is freed at the end.
    t_object *controller = makeController();
    object_attr_setobj(view_, gensym("drawercontroller"), controller);
    juce::Component *window = frame_->getTopLevelComponent();
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    // Taken before the drawer opens; the widths below are measured against these two.
    const int windowWidth = window->getWidth(), canvasWidth = canvas->getWidth();

    juce::Component content;
    frame_->openDrawer(&content);
    // The window slides wider around the canvas, which keeps its size.
    EXPECT_TRUE(frame_->animatingSide());
    // Right after opening, the window is still short of its final size: 120 for the drawer and the
    // remaining 6 of the 126 for the divider.
    EXPECT_LT(window->getWidth(), windowWidth + 126);
    EXPECT_EQ(canvas->getWidth(), canvasWidth);
    tessel::test::settleAnimations();
    EXPECT_FALSE(frame_->animatingSide());
    ASSERT_NE(frame_->drawer(), nullptr);
    EXPECT_TRUE(frame_->isDrawerOpen());
    EXPECT_EQ(frame_->drawer()->getWidth(), 120) << "the controller's width";
    EXPECT_EQ(window->getWidth(), windowWidth + 126) << "the window makes room for the divider and the drawer";
    EXPECT_EQ(canvas->getWidth(), canvasWidth);
    EXPECT_EQ(frame_->divider()->getX(), canvasWidth);
    EXPECT_EQ(content.getWidth(), 120);
    tessel::test::saveSnapshot(*window, "drawer");

    // Dragged to 50 pixels the drawer stays and remembers the width.
    tessel::patcherview::DividerComponent *divider = frame_->divider();
    // Worked out anew at each call, because the divider moves with every drag.
    auto dividerCentre = [&] { return divider->localPointToGlobal(divider->getLocalBounds().getCentre()); };
    juce::Point<int> from = dividerCentre();
    // 70 to the right takes the drawer from 120 to 50. The limit is exclusive, so at exactly 50 it
    // stays open, and the window keeps its width: the 70 pixels go to the canvas.
    tessel::test::dragAt(*divider, from, from + juce::Point<int>(70, 0), juce::ModifierKeys::leftButtonModifier);
    tessel::test::settleAnimations();
    EXPECT_EQ(frame_->drawer()->getWidth(), 50);
    EXPECT_TRUE(frame_->isDrawerOpen());
    EXPECT_EQ(object_attr_getlong(controller, gensym("drawerwidth")), 50);
    EXPECT_EQ(canvas->getWidth(), canvasWidth + 70) << "the canvas takes what the drawer gave";

    from = dividerCentre();
    // One more pixel makes 49, which is under the limit.
    tessel::test::dragAt(*divider, from, from + juce::Point<int>(1, 0), juce::ModifierKeys::leftButtonModifier);
    tessel::test::settleAnimations();
    EXPECT_FALSE(frame_->isDrawerOpen()) << "49 pixels close it";
    // A closed drawer is hidden, not destroyed: drawer() still returns it.
    EXPECT_FALSE(frame_->drawer()->isVisible());
    // The drag that closes the drawer must not store its own width, or the drawer would next open
    // as a sliver of 49.
    EXPECT_EQ(object_attr_getlong(controller, gensym("drawerwidth")), 50) << "the width kept is the last one left";
    EXPECT_EQ(canvas->getWidth(), frame_->getWidth());
    object_attr_setobj(view_, gensym("drawercontroller"), nullptr);
    object_free(controller);
}

TEST_F(PatcherFrame, TheDividerKeepsTheDrawerBetweenNothingAndTheFrameLessItself) {
    t_object *p = show({tessel::test::padBoxJson("pad", 40, 40, 40, 40)});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    // This controller is put back and freed by TearDown, so the test does not clean it up itself.
    useDrawerWidth(250);
    juce::Component content;
    frame_->openDrawer(&content);
    tessel::test::settleAnimations();
    tessel::patcherview::DividerComponent *divider = frame_->divider();
    ASSERT_NE(divider, nullptr);
    const juce::Point<int> at = divider->localPointToGlobal(divider->getLocalBounds().getCentre());
    // Left by far more than the frame: the drawer stops at its width less
    // the divider's. Its release keeps that width.
    tessel::test::dragAt(*divider, at, at + juce::Point<int>(-2000, 0), juce::ModifierKeys::leftButtonModifier);
    tessel::test::settleAnimations();
    // The divider always needs its own width, so the drawer may take the whole frame except for
    // that, which leaves the canvas nothing.
    EXPECT_EQ(frame_->drawer()->getWidth(), frame_->getWidth() - tessel::patcherview::DividerComponent::kWidth);
    EXPECT_TRUE(frame_->isDrawerOpen());
    // Right by more than the drawer is wide: 0, never less, and it closes.
    const juce::Point<int> now = divider->localPointToGlobal(divider->getLocalBounds().getCentre());
    // Starts far above any real width, so the first change of size replaces it.
    int smallest = 1 << 30;
    // The closed drawer no longer tells how narrow it became during the drag, so a listener notes
    // the least width at each change.
    struct Watch : juce::ComponentListener {
        int &least;
        explicit Watch(int &l) : least(l) {}
        void componentMovedOrResized(juce::Component &c, bool, bool) override { least = std::min(least, c.getWidth()); }
    } watch(smallest);
    frame_->drawer()->addComponentListener(&watch);
    tessel::test::dragAt(*divider, now, now + juce::Point<int>(5000, 0), juce::ModifierKeys::leftButtonModifier);
    tessel::test::settleAnimations();
    // `watch` is a local and the component keeps only a pointer to it, so it is taken off before
    // the test ends.
    frame_->drawer()->removeComponentListener(&watch);
    EXPECT_EQ(smallest, 0);
    EXPECT_FALSE(frame_->isDrawerOpen());
}

TEST_F(PatcherFrame, ResizingTheWindowWithCtrlHeldResizesTheOpenDrawer) {
    t_object *p = show({tessel::test::padBoxJson("pad", 40, 40, 40, 40)});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    // As in the other tests with a controller of their own, it is detached from the view and then
    // freed at the end.
    t_object *controller = makeController();
    object_attr_setobj(view_, gensym("drawercontroller"), controller);
    juce::Component *window = frame_->getTopLevelComponent();
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    juce::Component content;
    frame_->openDrawer(&content);
    tessel::test::settleAnimations();
    ASSERT_EQ(frame_->drawer()->getWidth(), 120);
    const int canvasWidth = canvas->getWidth();
    // The cases build on one another: each resize starts from the widths the one before left. `by`
    // is the change of the window's width; `canvas` and `drawer` are the widths expected
    // afterwards. With Ctrl, +60 turns 120 into 180. The plain -40 comes off the canvas. The last
    // -150 would leave a drawer of 30, under the limit of 50, so the canvas gives way again: 40 +
    // 150 = 190 less than at the start.
    struct Case {
        bool ctrl;
        int by, canvas, drawer;
    } cases[] = {
        {true, 60, canvasWidth, 180},       // the drawer takes it, and keeps it
        {false, -40, canvasWidth - 40, 180}, // without Ctrl the canvas does
        {true, -150, canvasWidth - 190, 180}, // a drawer of 30 would be a sliver
    };
    for (const Case &c : cases) {
        // As the toolkit records a key held in the program's windows.
        juce::ModifierKeys::currentModifiers =
            c.ctrl ? juce::ModifierKeys(juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys();
        window->setSize(window->getWidth() + c.by, window->getHeight());
        tessel::test::settleAnimations();
        EXPECT_EQ(canvas->getWidth(), c.canvas) << c.by;
        EXPECT_EQ(frame_->drawer()->getWidth(), c.drawer) << c.by;
    }
    // The modifiers are global to the program, so a Ctrl left set would carry over into later
    // tests.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    // Only the first resize changed the drawer. Neither the plain one nor the one refused may
    // touch the stored width.
    EXPECT_EQ(object_attr_getlong(controller, gensym("drawerwidth")), 180) << "the width the user gave it";
    frame_->closeDrawer();
    object_attr_setobj(view_, gensym("drawercontroller"), nullptr);
    object_free(controller);
}

TEST_F(PatcherFrame, ADrawerWithoutRoomOnTheScreenCoversTheCanvas) {
    t_object *p = show({tessel::test::padBoxJson("pad", 40, 40, 40, 40)});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    useDrawerWidth(250);
    juce::Component *window = frame_->getTopLevelComponent();
    const juce::Rectangle<int> area = frame_->getAvailableScreenArea();
    // The window is 300 wide and starts 300 left of the screen area's right edge. It ends exactly
    // at that edge and has no room to grow to the right.
    window->setBounds(area.getRight() - 300, 100, 300, 300);
    tessel::test::runFor(20);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    juce::Component content;
    frame_->openDrawer(&content);
    tessel::test::settleAnimations();
    EXPECT_EQ(window->getWidth(), 300) << "the window stays inside the screen";
    EXPECT_TRUE(frame_->drawerCoversContent());
    EXPECT_EQ(frame_->drawer()->getRight(), frame_->getWidth());
    // Canvas, divider and drawer share the unchanged width of the frame, so what the drawer and
    // the divider take is missing from the canvas.
    EXPECT_EQ(canvas->getWidth() + tessel::patcherview::DividerComponent::kWidth + frame_->drawer()->getWidth(),
              frame_->getWidth());
    frame_->closeDrawer();
    tessel::test::settleAnimations();
    EXPECT_EQ(canvas->getWidth(), frame_->getWidth());
    // The window did not grow for the drawer, so closing must not shrink it either.
    EXPECT_EQ(window->getWidth(), 300);
}

TEST_F(PatcherFrame, ADrawerOverTheCanvasShowsTheSelectionAndClosedGivesTheViewBack) {
    // "far" spans x from 240 to 280: in sight in a window 300 wide, but under the drawer once that
    // opens. "edge" reaches down to 640 and right to 540, which gives the canvas something to
    // scroll in both directions.
    t_object *p = show({tessel::test::padBoxJson("pad", 20, 20, 40, 40),
                        tessel::test::padBoxJson("far", 240, 40, 40, 40),
                        tessel::test::padBoxJson("edge", 500, 600, 40, 40)});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    juce::Component *window = frame_->getTopLevelComponent();
    const juce::Rectangle<int> area = frame_->getAvailableScreenArea();
    window->setBounds(area.getRight() - 300, 100, 300, 300);
    tessel::test::runFor(20);
    t_atom far;
    atom_setobj(&far, tessel::test::boxOf(p, "far"));
    object_attr_setvalueof(view_, gensym("selectedboxes"), 1, &far);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    // Remembered before the drawer opens, as the position that closing has to bring back.
    const juce::Point<int> before = canvas->viewport().getViewPosition();
    juce::Component content;
    frame_->openDrawer(&content);
    tessel::test::settleAnimations();
    ASSERT_TRUE(frame_->drawerCoversContent());
    tessel::patcherview::BoxComponent *shown = tessel::test::boxComponentOf(p, "far");
    ASSERT_NE(shown, nullptr);
    // Converted to the canvas's own coordinates, so its right edge can be compared with the
    // canvas's width whatever the scroll position.
    const juce::Rectangle<int> inCanvas = canvas->getLocalArea(shown, shown->getLocalBounds());
    EXPECT_GT(canvas->viewport().getViewPositionX(), before.x) << "scrolled out from under the drawer";
    EXPECT_LE(inCanvas.getRight(), canvas->getWidth() + 7) << "the selected box is in sight";
    frame_->closeDrawer();
    tessel::test::settleAnimations();
    EXPECT_EQ(canvas->viewport().getViewPosition(), before) << "back where it was";

    // Scrolled by the user meanwhile, the canvas stays where the user left it.
    frame_->openDrawer(&content);
    tessel::test::settleAnimations();
    // Five pixels down from where opening the drawer has put the view, which is enough to count as
    // a move by the user.
    const juce::Point<int> moved = canvas->viewport().getViewPosition() + juce::Point<int>(0, 5);
    canvas->viewport().setViewPosition(moved);
    frame_->closeDrawer();
    tessel::test::settleAnimations();
    // Both directions stay: the 5 pixels down, and the scrolling to the right that came from
    // opening the drawer.
    EXPECT_EQ(canvas->viewport().getViewPositionY(), moved.y) << "not put back";
    EXPECT_GT(canvas->viewport().getViewPositionX(), before.x);
}

TEST_F(PatcherFrame, FocusInsideTheFrameMakesItsViewTheActiveOne) {
    t_object *p = show({tessel::test::padBoxJson("pad", 40, 40, 40, 40)});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    frame_->getTopLevelComponent()->toFront(true);
    // Brings up the find bar, so the frame has a second place, besides the canvas, that can hold
    // the focus.
    object_method(view_, gensym("executefind"), "pad");
    tessel::test::runFor(40);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    canvas->content().grabKeyboardFocus();
    tessel::test::runFor(20);
    // With false, only this very component counts, not a child of it that has the focus.
    ASSERT_TRUE(canvas->content().hasKeyboardFocus(false));

    // The view is made inactive by hand and this is asserted first, so the 1 read afterwards can
    // only come from the move of the focus.
    object_method(view_, gensym("activate"), nullptr);
    ASSERT_EQ(object_attr_getlong(view_, gensym("active")), 0);
    frame_->findComponent().focusText();
    tessel::test::runFor(20);
    EXPECT_EQ(object_attr_getlong(view_, gensym("active")), 1) << "the focus moved to the find bar, inside";
    // Made inactive once more, so the way back to the canvas is tested by itself.
    object_method(view_, gensym("activate"), nullptr);
    canvas->content().grabKeyboardFocus();
    tessel::test::runFor(20);
    EXPECT_EQ(object_attr_getlong(view_, gensym("active")), 1) << "and back to the canvas";
    // The container remembers the component that had the focus last; the step below depends on it.
    EXPECT_EQ(frame_->focusContainer().lastFocused(), &canvas->content());

    // The container, given the focus, hands it on to what last had it.
    frame_->focusContainer().grabKeyboardFocus();
    tessel::test::runFor(20);
    EXPECT_TRUE(canvas->content().hasKeyboardFocus(false));
}

} // namespace

namespace {

// Stands for the object that puts up a click screen; it only counts the clicks it is told about.
struct ScreenOwner {
    t_object ob;
    // Set to 0 by makeScreenOwner and raised by one for each "clickinscreen".
    int clicks;
};
t_class *screenOwnerClass = nullptr;

void *screenOwnerClicked(ScreenOwner *x) {
    ++x->clicks;
    return nullptr;
}

// Registers the class on the first call only. The caller owns the object and must take the click
// screen away before freeing it.
ScreenOwner *makeScreenOwner() {
    if (!screenOwnerClass) {
        t_class *c = class_new("pvtest_screenowner", nullptr, nullptr, int32_t(sizeof(ScreenOwner)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(screenOwnerClicked), "clickinscreen", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        screenOwnerClass = c;
    }
    auto *x = static_cast<ScreenOwner *>(object_alloc(screenOwnerClass));
    if (x) x->clicks = 0;
    return x;
}

TEST_F(PatcherFrame, AClickScreenCatchesClicksBelowTheBarsForItsOwner) {
    t_object *p = show({tessel::test::padBoxJson("pad", 40, 40, 40, 40)});
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    // The find bar is brought up first, so the click screen has a bar to leave uncovered: it
    // starts kHeight below the frame's top.
    object_method(view_, gensym("executefind"), "pad");
    tessel::test::drainQueue();
    ScreenOwner *owner = makeScreenOwner();
    object_method(view_, gensym("addclickscreen"), owner, nullptr, nullptr, nullptr, nullptr);
    juce::Component *screen = frame_->clickScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getBounds(), frame_->getLocalBounds().withTrimmedTop(tessel::uikit::FindComponent::kHeight))
        << "the find bar stays free";
    tessel::patcherview::BoxComponent *pad = tessel::test::boxComponentOf(p, "pad");
    ASSERT_NE(pad, nullptr);
    // Opening the window may already have left calls in this list, so it is emptied just before
    // the click.
    tessel::test::padCalls().clear();
    // The point lies over the middle of the pad, but the click is sent through the frame. The
    // screen covers the pad there and has to take it.
    tessel::test::clickAt(*frame_, pad->localPointToGlobal(pad->getLocalBounds().getCentre()),
                          juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(20);
    EXPECT_EQ(owner->clicks, 1);
    EXPECT_TRUE(tessel::test::padCalls().empty()) << "the box under the screen hears nothing";

    object_method(view_, gensym("removeclickscreen"));
    EXPECT_EQ(frame_->clickScreen(), nullptr);
    // Starts at -1, so the 0 read afterwards must have been written by the message.
    t_atom_long width = -1;
    object_method(view_, gensym("getdrawerwidth"), &width);
    EXPECT_EQ(width, 0) << "no drawer open";
    // The screen is gone by now, so nothing in the frame can call this owner any more.
    object_free(owner);
}

} // namespace
