// Keys on the canvas, given to the components as the toolkit gives them to
// the focused one: the canvas's content (every view), a box that has the
// focus (its object's "key" and "keyup"), the view's key delegate and the
// application's global key listeners; in an unlocked view also walking,
// nudging and deleting the selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcherview_record.h"
#include "patcherview_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

using tessel::patcherview::BoxComponent;
using tessel::patcherview::PatcherComponent;
using tessel::test::padCalls;

// What the global key listeners heard: "down c" or "up c" with the character.
std::vector<std::string> &heard() {
    // The listeners are plain functions with no context argument, so what they hear goes into this
    // one list. It outlives a test, which is why SetUp empties it.
    static std::vector<std::string> h;
    return h;
}
// Keeps the first argument only: a press of q is noted as "down 113".
void heardDown(int32_t character, int32_t, int32_t, int32_t) { heard().push_back("down " + std::to_string(character)); }
void heardUp(int32_t character, int32_t, int32_t, int32_t) { heard().push_back("up " + std::to_string(character)); }

// Key code and text character are the same here, 113 for q, while special() gives text character 0
// for keys that type nothing.
juce::KeyPress letter(char c, int mods = 0) { return juce::KeyPress(c, juce::ModifierKeys(mods), juce::juce_wchar(c)); }
juce::KeyPress special(int code, int mods = 0) { return juce::KeyPress(code, juce::ModifierKeys(mods), 0); }

// Puts the two listeners in place and sends keys to the content of the canvas that shown() opened
// last. The listener slots are global, so TearDown has to empty them again.
class CanvasKeys : public tessel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        heard().clear();
        // A listener is kept as a bare pointer in its symbol's s_thing. The cast hides its type
        // from the compiler, so a change to the signature of four int32_t would go unnoticed here.
        gensym("##keylistener##")->s_thing = reinterpret_cast<void *>(heardDown);
        gensym("##keyuplistener##")->s_thing = reinterpret_cast<void *>(heardUp);
    }
    void TearDown() override {
        // Has to come before the base TearDown, while the canvas is still there. content_ is null
        // when the test showed nothing.
        if (content_) content_->keyStateChanged(false); // lets go of every held key
        gensym("##keylistener##")->s_thing = nullptr;
        gensym("##keyuplistener##")->s_thing = nullptr;
        WindowTest::TearDown();
    }

    // Two pads, "a" at (40, 40) and "b" at (140, 40), shown.
    t_object *shown(bool locked, const char *gridsnap = nullptr) {
        // Pad a covers x 40 to 100 and b x 140 to 200, on the same row, so b is the next box to
        // the right of a and the last one.
        t_object *p = make(tessel::test::patcherJson(
            {tessel::test::padBoxJson("a", 40, 40, 60, 40), tessel::test::padBoxJson("b", 140, 40, 60, 40)}, {},
            locked));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        // Only whether gridsnap is null matters; its text is never read. The attribute belongs to
        // the view, so it is set once the patcher is shown.
        if (gridsnap) object_attr_setlong(tessel::test::firstView(p), gensym("gridsnap"), 1);
        PatcherComponent *canvas = tessel::test::canvasOf(p);
        content_ = canvas ? &canvas->content() : nullptr;
        return p;
    }

    // False means the key wasn't taken, but also that no canvas is there, so an EXPECT_FALSE on it
    // says something only after shown() has succeeded.
    bool press(const juce::KeyPress &key) { return content_ && content_->keyPressed(key); }

    t_rect rectOf(t_object *p, const char *id) {
        t_rect r{};
        jbox_get_patching_rect(tessel::test::boxOf(p, id), &r);
        return r;
    }

    void select(t_object *p, const char *id) {
        PatcherComponent *canvas = tessel::test::canvasOf(p);
        // Clears first, so that the named box is the whole selection.
        canvas->deselectAll();
        canvas->boxSelection.addToSelection(tessel::test::boxComponentOf(p, id));
    }

    // Not owned. Each shown() replaces it, so a key pressed on the earlier canvas has to be
    // released before that.
    juce::Component *content_ = nullptr;
};

TEST_F(CanvasKeys, AHeldKeyIsDispatchedOnceAndReleasedOnce) {
    ASSERT_NE(shown(true), nullptr);
    press(letter('q'));
    EXPECT_EQ(heard(), (std::vector<std::string>{"down 113"}));
    heard().clear();
    // The toolkit's auto-repeat: the key was already held.
    juce::KeyPress again = letter('q');
    // The same key with no release in between is what makes this a repeat.
    press(again);
    EXPECT_TRUE(heard().empty()) << "an auto-repeat is no new press";
    // The call doesn't say which key changed. The content finds out for itself which of its held
    // keys are no longer down, and a key pressed by a direct call was never down on the real
    // keyboard.
    content_->keyStateChanged(false); // the key is up: not held on this display
    EXPECT_EQ(heard(), (std::vector<std::string>{"up 113"}));
    heard().clear();
    content_->keyStateChanged(false);
    EXPECT_TRUE(heard().empty()) << "released once";
}

TEST_F(CanvasKeys, TheKeyDelegateAndAFocusedBoxHearTheKeyWithTheirOwnCodes) {
    t_object *p = shown(true);
    ASSERT_NE(p, nullptr);
    t_object *view = tessel::test::firstView(p);
    t_object *a = tessel::test::boxOf(p, "a");
    // The delegate is an attribute of the view, so a key pressed on the canvas's content reaches
    // pad a although a has no focus.
    object_attr_setobj(view, gensym("keydelegate"), a);
    EXPECT_TRUE(press(letter('z'))) << "the delegate answered 1";
    ASSERT_EQ(padCalls().size(), 1u);
    EXPECT_EQ(padCalls()[0].selector, "key");
    EXPECT_EQ(padCalls()[0].point.y, 'z') << "the character";
    // The delegate goes and z is released before the second half. With the calls cleared as well,
    // the list then holds only what b hears.
    object_attr_setobj(view, gensym("keydelegate"), nullptr);
    content_->keyStateChanged(false);

    padCalls().clear();
    BoxComponent *b = tessel::test::boxComponentOf(p, "b");
    ASSERT_NE(b, nullptr);
    // Given to the box's own component, as the toolkit does for the one with the focus, and not to
    // the canvas's content.
    EXPECT_TRUE(b->keyPressed(letter('k')));
    ASSERT_FALSE(padCalls().empty());
    EXPECT_EQ(padCalls()[0].selector, "key");
    EXPECT_EQ(padCalls()[0].point.y, 'k');
    padCalls().clear();
    // The release goes to the component that took the press, since that is the one holding k.
    b->keyStateChanged(false);
    ASSERT_EQ(padCalls().size(), 1u);
    EXPECT_EQ(padCalls()[0].selector, "keyup") << "the release of the held key";
}

TEST_F(CanvasKeys, CtrlArrowsWalkTheBoxesAndOtherCtrlKeysAreLeftToTheMenus) {
    t_object *p = shown(false);
    ASSERT_NE(p, nullptr);
    PatcherComponent *canvas = tessel::test::canvasOf(p);
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    // No release comes between the Ctrl+Right presses of this test, yet each one is acted on:
    // walking also answers a key that is kept down.
    EXPECT_TRUE(press(special(juce::KeyPress::rightKey, ctrl)));
    ASSERT_EQ(canvas->boxSelection.getNumSelected(), 1);
    EXPECT_EQ(canvas->boxSelection.getSelectedItem(0)->getObject(), jpatcher_get_firstobject(p))
        << "nothing selected: the first box";
    select(p, "a");
    EXPECT_TRUE(press(special(juce::KeyPress::rightKey, ctrl)));
    EXPECT_EQ(canvas->boxSelection.getSelectedItem(0)->getObject(), tessel::test::boxOf(p, "b"));
    EXPECT_FALSE(press(special(juce::KeyPress::rightKey, ctrl))) << "no box further right";
    // A key that returns false stays free for the toolkit to offer elsewhere, which is how a menu
    // shortcut gets its turn.
    EXPECT_FALSE(press(letter('s', ctrl)));
    EXPECT_TRUE(heard().empty()) << "a Ctrl key reaches no key listener";
}

TEST_F(CanvasKeys, ArrowsNudgeTheSelectionByAPixelOrTheGridAndGridsnapSwapsThem) {
    struct Case {
        const char *what;
        bool gridsnap;
        int mods;
        // The step for both directions: added to x by the right arrow, taken from y by the up
        // arrow.
        double dx;
    } cases[] = {
        {"plain, no grid snap", false, 0, 1},
        {"Shift, no grid snap", false, juce::ModifierKeys::shiftModifier, 15},
        {"plain, grid snap", true, 0, 15},
        {"Shift, grid snap", true, juce::ModifierKeys::shiftModifier, 1},
    };
    for (const Case &k : cases) {
        t_object *p = shown(false, k.gridsnap ? "on" : nullptr);
        ASSERT_NE(p, nullptr) << k.what;
        // 15 sets a grid step clearly apart from the single pixel.
        jpatcher_set_gridsize(p, 15, 15);
        select(p, "a");
        t_object *controller = jpatcher_get_controller(p);
        const size_t before = tessel::editing::undoSteps(controller).size();
        EXPECT_TRUE(press(special(juce::KeyPress::rightKey, k.mods))) << k.what;
        // The step is added to the position, which isn't pulled onto the grid: from 40 a step of
        // 15 gives 55, though the nearest multiples of 15 are 45 and 60.
        EXPECT_EQ(rectOf(p, "a").x, 40 + k.dx) << k.what;
        EXPECT_EQ(rectOf(p, "a").y, 40) << k.what;
        EXPECT_TRUE(press(special(juce::KeyPress::upKey, k.mods))) << k.what;
        EXPECT_EQ(rectOf(p, "a").y, 40 - k.dx) << k.what;
        // Two different keys were pressed, and their moves aren't merged into one step.
        EXPECT_EQ(tessel::editing::undoSteps(controller).size(), before + 2) << "one step per key";
        // Releases the key on this canvas before the next case makes content_ point to another.
        content_->keyStateChanged(false);
    }
}

TEST_F(CanvasKeys, ABoxNudgedOutOfSightIsScrolledBackIntoView) {
    struct Case {
        const char *what;
        // With steps of 100, four to the right take b from x 140 to 540, two to the left take a
        // from x 40 to -160, and four down take a from y 40 to 440. The window must be too small
        // to show these places without scrolling, or the case proves nothing.
        const char *id;
        int key, presses;
    } cases[] = {
        {"past the right edge", "b", juce::KeyPress::rightKey, 4},
        {"past the left edge", "a", juce::KeyPress::leftKey, 2},
        {"past the bottom", "a", juce::KeyPress::downKey, 4},
    };
    for (const Case &k : cases) {
        t_object *p = shown(false);
        ASSERT_NE(p, nullptr) << k.what;
        PatcherComponent *canvas = tessel::test::canvasOf(p);
        jpatcher_set_gridsize(p, 100, 100);
        select(p, k.id);
        for (int i = 0; i < k.presses; ++i) {
            // Grid snap is off in these views, so Shift is what makes each press a full grid step.
            EXPECT_TRUE(press(special(k.key, juce::ModifierKeys::shiftModifier))) << k.what;
            tessel::test::runFor(20);
        }
        content_->keyStateChanged(false);
        tessel::test::runFor(300); // the scroll is animated
        // Both rectangles are in canvas coordinates, so they compare directly. The whole box must
        // be in view, not just a part of it.
        const t_rect box = rectOf(p, k.id), seen = canvas->visibleCanvasArea();
        EXPECT_TRUE(box.x >= seen.x && box.x + box.width <= seen.x + seen.width) << k.what << ": x " << box.x
                                                                               << " in " << seen.x << " + " << seen.width;
        EXPECT_TRUE(box.y >= seen.y && box.y + box.height <= seen.y + seen.height) << k.what << ": y " << box.y
                                                                                << " in " << seen.y << " + " << seen.height;
    }
}

TEST_F(CanvasKeys, DeleteRemovesTheSelectionAsOneStep) {
    t_object *p = shown(false);
    ASSERT_NE(p, nullptr);
    PatcherComponent *canvas = tessel::test::canvasOf(p);
    // Both are added to the selection of a new canvas, so there is nothing to deselect first.
    canvas->boxSelection.addToSelection(tessel::test::boxComponentOf(p, "a"));
    canvas->boxSelection.addToSelection(tessel::test::boxComponentOf(p, "b"));
    t_object *controller = jpatcher_get_controller(p);
    const size_t before = tessel::editing::undoSteps(controller).size();
    EXPECT_TRUE(press(special(juce::KeyPress::deleteKey)));
    EXPECT_EQ(tessel::test::boxOf(p, "a"), nullptr);
    EXPECT_EQ(tessel::test::boxOf(p, "b"), nullptr);
    ASSERT_EQ(tessel::editing::undoSteps(controller).size(), before + 1);
    // Undo and redo go to the patcher's controller, the same object whose steps are counted above.
    object_method(controller, gensym("undo"));
    EXPECT_NE(tessel::test::boxOf(p, "a"), nullptr) << "one undo brings both back";
    EXPECT_NE(tessel::test::boxOf(p, "b"), nullptr);
    object_method(controller, gensym("redo"));
    EXPECT_EQ(tessel::test::boxOf(p, "a"), nullptr);
    // The redo has taken both boxes away again, so the selection is empty and the key is left
    // untaken.
    EXPECT_FALSE(press(special(juce::KeyPress::deleteKey))) << "nothing left to delete";
}

TEST_F(CanvasKeys, ANestedCanvasLeavesTheGlobalKeyListenersToItsOutermostCanvas) {
    t_object *outer = shown(true);
    ASSERT_NE(outer, nullptr);
    PatcherComponent *outerCanvas = tessel::test::canvasOf(outer);
    // Made without shown(), so content_ and press() stay with the outer canvas.
    t_object *inner = make(tessel::test::patcherJson({tessel::test::padBoxJson("c", 10, 10, 40, 30)}, {}, true));
    ASSERT_NE(inner, nullptr);
    // A view held by a box of the outer patcher, its canvas inside the outer one.
    t_object *innerView = jpatcher_makeview(inner, tessel::test::boxOf(outer, "a"));
    ASSERT_NE(innerView, nullptr);
    void *found = nullptr;
    // The view writes its canvas through the pointer; found stays null if it has none, which the
    // assertion below catches.
    object_method(innerView, gensym("patchercomponent"), &found);
    auto *innerCanvas = static_cast<PatcherComponent *>(found);
    ASSERT_NE(innerCanvas, nullptr);
    // Being a child of the outer canvas's box layer is what nests the inner canvas; the check of
    // getOutermostCanvas() confirms it before any key is sent.
    outerCanvas->layer(PatcherComponent::kBoxLayer).addAndMakeVisible(innerCanvas);
    innerCanvas->setBounds(20, 100, 200, 120);
    ASSERT_EQ(innerCanvas->getOutermostCanvas(), outerCanvas);

    innerCanvas->content().keyPressed(letter('n'));
    EXPECT_TRUE(heard().empty()) << "the nested canvas calls no global key listener";
    // The release must be as silent as the press, or the listeners would hear an "up" with no
    // "down" before it.
    innerCanvas->content().keyStateChanged(false);
    EXPECT_TRUE(heard().empty());
    press(letter('o'));
    EXPECT_EQ(heard(), (std::vector<std::string>{"down 111"})) << "the outermost canvas does";

    // Taken out of the layer before its view is freed, so the outer canvas doesn't have it as a
    // child while the view goes away.
    outerCanvas->layer(PatcherComponent::kBoxLayer).removeChildComponent(innerCanvas);
    object_free(innerView);
}

TEST_F(CanvasKeys, EscapeWithNothingElseToDoClosesTheViewsFindBar) {
    t_object *p = shown(true);
    ASSERT_NE(p, nullptr);
    t_object *view = tessel::test::firstView(p);
    // object_method returns a pointer-sized value, which carries the plain number 0 or 1 here.
    auto findActive = [view] { return reinterpret_cast<t_atom_long>(object_method(view, gensym("find_active"))); };
    // As the find bar's opening leaves a locked view.
    tessel::patcherview::asView(view)->findbarshownlocked = 1;
    ASSERT_EQ(findActive(), 1);
    // A key that something takes leaves the find bar alone.
    object_attr_setobj(view, gensym("keydelegate"), tessel::test::boxOf(p, "a"));
    // The pad answers the key as the delegate, so Escape counts as taken and gets no further.
    EXPECT_TRUE(press(special(juce::KeyPress::escapeKey)));
    EXPECT_EQ(findActive(), 1);
    object_attr_setobj(view, gensym("keydelegate"), nullptr);
    // Without this release the second Escape would be a repeat of the first and no new press.
    content_->keyStateChanged(false);
    // Closing the find bar doesn't count as taking the key, so the result is false although the
    // bar closes.
    EXPECT_FALSE(press(special(juce::KeyPress::escapeKey)));
    EXPECT_EQ(findActive(), 0) << "Escape sent the view \"finddoneclicked\"";
    content_->keyStateChanged(false);
}

} // namespace
