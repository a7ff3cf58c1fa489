// The full patcher window as the application ships it: this program's
// folder holds resources/interfaces as TesselRT's does, so the start-up
// reads the shipped interface file (its toolbars, icons, colours and
// commands). The sample's main patcher opens with its toolbars around the
// canvas; pins, captions, the customise menu, tabs, the Find command and
// the enabling of menus and toolbar items are driven as a user would.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "patcherview/box_component.h"
#include "patcherview/device_window.h"
#include "patcherview/drawer_component.h"
#include "patcherview/jwind.h"
#include "patcherview/magnifier.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcher_holder.h"
#include "patcherview/patcher_tabbed_component.h"
#include "patcherview/patcher_toolbar.h"
#include "patcherview/patcher_toolbar_item.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/toolbar_caption.h"
#include "patcherview/top_level_window.h"
#include "patcherview/patcherview_support.h"
#include "patcherview/window/menu_items.h"
#include "platform/native_window.h"
#include "support/console_capture.h"
#include "support/queue_drain.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/toolbar.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/registry.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/patchline.h"
#include "tessel/box/jbox.h"
#include "tessel/object/dictionary.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/save.h"
#include "tessel/patcher/conversions.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/patcher/lookups.h"
#include "tessel/kernel/memory.h"
#include "tessel/runtime/sysmenu.h"
#include "runtime/sysmenu_internal.h"
#include "tessel/graphics/popupmenu.h"
#include "uikit/find_component.h"
#include "uikit/font_chooser_window.h"
#include "graphics/popup_menu.h"
#include "inspector/toolbar/toolbar_menus.h"
#include "inspector/toolbar/toolbar_transport.h"
#include "tessel/builtins/transport.h"

namespace {

using tessel::patcherview::PatcherFrameComponent;
using tessel::patcherview::PatcherToolbarComponent;
using tessel::patcherview::PatcherToolbarItemComponent;
using Toolbar = PatcherToolbarComponent;

// Returns the whole file as one string through the stream buffer. A file that cannot be opened
// yields an empty string and no error here, so the tests that read the sample assert on the
// patcher made from the text instead.
std::string fileText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes one newobj box as JSON. The id and text go in unescaped, so they must hold no quote or
// backslash. The extra text lands just before the closing brace and must therefore be empty or
// begin with a comma, as ", \"fontsize\": 10.0" does. Each box is 80 by 22; the arrange test's gap
// arithmetic counts on that width.
std::string objectBox(const char *id, const char *text, double x, double y, const char *extra = "") {
    // std::to_string writes six decimals, so x = 40 becomes 40.000000 in the rectangle, which is
    // still a plain JSON number.
    return std::string("{\"id\": \"") + id + "\", \"tesselclass\": \"newobj\", \"text\": \"" + text +
           "\", \"patching_rect\": [" + std::to_string(x) + ", " + std::to_string(y) + ", 80.0, 22.0]" + extra + "}";
}

// A patcher of the editor's toolbars, unlocked, its toolbars pinned as the
// attributes given say.
std::string editorPatcher(const std::vector<std::string> &boxes, const std::string &extra = "") {
    // Joins the boxes into the body of the JSON array: boxes A and B give {"box": A}, {"box": B},
    // with the comma before every box but the first. No boxes leave the string empty, and the
    // patcher gets "boxes": [].
    std::string b;
    for (size_t i = 0; i < boxes.size(); ++i) b += (i ? ", " : "") + std::string("{\"box\": ") + boxes[i] + "}";
    // Some tests rewrite parts of this text: two find the rectangle literally as [60.0, 60.0,
    // 420.0, 280.0] and replace its 26 characters, and the long press test finds patchereditor. If
    // the spelling or the spacing here changes, find returns npos there and replace throws. The
    // extra attributes follow "locked": 0, so they begin with a comma too.
    return "{\"patcher\": {\"fileversion\": 1, \"rect\": [60.0, 60.0, 420.0, 280.0], \"toolbarid\": \"patchereditor\", \"locked\": 0" +
           extra + ", \"boxes\": [" + b + "], \"lines\": []}}";
}

// The fixture of all the tests here. open() makes and shows a patcher and leaves its first view in
// view_ and that view's frame in frame_; the helpers below work on those two, so they speak of the
// patcher opened last. A test that works on views without a window calls make() itself and leaves
// both null.
class PatcherWindow : public tessel::test::WindowTest {
protected:
    // Makes the patcher, shows it with vis and lets the event loop run so that the window is
    // really up before its view is looked up. When the patcher cannot be made it returns null and
    // leaves view_ and frame_ as they were, so a test checks them before use.
    t_object *open(const std::string &json) {
        t_object *p = make(json);
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(60);
        view_ = tessel::test::firstView(p);
        auto *v = tessel::patcherview::asView(view_);
        // frame_ ends up null when there is no view record, no frame, or a frame of another type.
        // The helpers dereference it without a check, which is why nearly every test asserts it
        // right after open().
        frame_ = v ? dynamic_cast<PatcherFrameComponent *>(v->frame) : nullptr;
        return p;
    }
    // Needs a frame. A toolbar object is there even for a side that shows nothing: the sample's
    // right toolbar can be asked whether it is visible and whether it has a pin.
    Toolbar &toolbar(int position) { return *frame_->toolbar(position); }
    // A view of the patcher with no window, as a drawer or a holder shows.
    static t_object *viewWithoutWindow(t_object *patcher) {
        // The view is made from two atoms, the patcher and then the symbol naming its kind of
        // window; the device window test passes loomwind in that second place. The caller owns the
        // view and frees it with object_free, after the drawer or holder that shows it has let it
        // go.
        t_atom args[2];
        atom_setobj(args, patcher);
        atom_setsym(args + 1, gensym(""));
        return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, args));
    }
    // The top-level component that holds the frame. Synthetic mouse and key events go to it, and
    // its bounds are the ones that grow and shrink when toolbars or the drawer come and go.
    juce::Component &window() { return *frame_->getTopLevelComponent(); }
    // The command's item's enabled state in its menu, as the menu would show.
    bool menuItemEnabled(const char *menu, const char *command) {
        // The namespace is needed: inside the class the bare name finds this two-argument member,
        // not the free function. False can mean a greyed item or one that is not in the menu at
        // all, so where that matters a test looks the item up with menuItemOf first.
        return tessel::test::menuItemEnabled(menu, command, view_);
    }
    // Both pointers are borrowed, and open() is what sets them. After the view has been hidden
    // with invis, the tests go on using view_ at most and leave the frame alone.
    t_object *view_ = nullptr;
    PatcherFrameComponent *frame_ = nullptr;
};

// Checks the geometry of the shipped window. The top and bottom bars end at the canvas's right
// edge while the left bar runs the full height of the frame, so the bars overlap in the left
// corners; the margin at the start of the left bar keeps its items out of that overlap.
TEST_F(PatcherWindow, TheSamplesMainPatcherOpensWithItsToolbarsAroundTheCanvas) {
    t_object *p = open(fileText(std::string(TESSEL_SAMPLE_DIR) + "/main.tesselpat"));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    // The mode is 2 when the toolbars are on and 0 once the view's toolbarvisible attribute is
    // cleared, as the hiding test below shows.
    EXPECT_EQ(frame_->toolbarMode(), 2) << "the editor's toolbars show pinned or on approach";
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    const int t = Toolbar::kThickness;

    // Top, left and bottom toolbars are defined and pinned; the right is
    // empty, hidden and takes no room.
    EXPECT_EQ(toolbar(Toolbar::kTop).getBounds(), juce::Rectangle<int>(0, 0, canvas->getRight(), t));
    EXPECT_EQ(toolbar(Toolbar::kLeft).getBounds(), juce::Rectangle<int>(0, 0, t, frame_->getHeight()));
    EXPECT_EQ(toolbar(Toolbar::kBottom).getBounds(), juce::Rectangle<int>(0, canvas->getBottom(), canvas->getRight(), t));
    EXPECT_FALSE(toolbar(Toolbar::kRight).isVisible());
    EXPECT_EQ(canvas->getPosition(), juce::Point<int>(t, t));
    EXPECT_EQ(canvas->getWidth(), 520) << "the patcher's own width, inside the toolbars";
    // Just one bar thickness is added to the width, because the empty right toolbar takes no room;
    // the height gets two, for the top and the bottom bar.
    EXPECT_EQ(frame_->getWidth(), 520 + t);
    EXPECT_EQ(frame_->getHeight(), canvas->getHeight() + 2 * t);

    // The first item is 34 long, the others 29, each with its icon.
    std::vector<PatcherToolbarItemComponent *> top = toolbar(Toolbar::kTop).items();
    ASSERT_GE(top.size(), 4u);
    EXPECT_EQ(top[0]->entry()->name, gensym("filemenu"));
    EXPECT_EQ(top[0]->getWidth(), 34);
    EXPECT_EQ(top[1]->getWidth(), 29);
    for (PatcherToolbarItemComponent *item : top) EXPECT_TRUE(item->hasIcon()) << item->entry()->name->s_name;
    std::vector<PatcherToolbarItemComponent *> left = toolbar(Toolbar::kLeft).items();
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left[0]->entry()->name, gensym("cut"));
    EXPECT_EQ(left[0]->getY(), t) << "a side toolbar starts with a margin as thick as itself";
    int preferred = 0, least = 0, most = 0;
    // The call fills in the preferred, least and greatest length for a bar of the given thickness;
    // true asks for a vertical bar. The results start at 0, so a value that is never written fails
    // the checks below.
    left[0]->getToolbarItemSizes(t, true, preferred, least, most);
    EXPECT_EQ(preferred, 34);
    left[1]->getToolbarItemSizes(t, true, preferred, least, most);
    EXPECT_EQ(preferred, 29);
    EXPECT_EQ(least, 27);
    EXPECT_EQ(most, 37);

    // The pins sit at the inner edges: 14 by 7 across a horizontal bar.
    ASSERT_NE(toolbar(Toolbar::kTop).pin(), nullptr);
    // The pin touches the edge of its bar that faces the canvas: the bottom edge of the top bar,
    // the right edge of the left bar.
    EXPECT_EQ(toolbar(Toolbar::kTop).pin()->getBottom(), t);
    EXPECT_EQ(toolbar(Toolbar::kTop).pin()->getHeight(), Toolbar::kPinDepth);
    EXPECT_EQ(toolbar(Toolbar::kTop).pin()->getWidth(), Toolbar::kPinLength);
    ASSERT_NE(toolbar(Toolbar::kLeft).pin(), nullptr);
    EXPECT_EQ(toolbar(Toolbar::kLeft).pin()->getRight(), t);
    EXPECT_EQ(toolbar(Toolbar::kRight).pin(), nullptr) << "a toolbar without items has no pin";
    tessel::test::saveSnapshot(window(), "full window");
}

// The sample's main patcher in the whole frame: its abstraction on a tab,
// a pending message, the find bar and a drawer, stacked as the frame lays
// them out; its edit commands follow the selection and the lock.
TEST_F(PatcherWindow, TheSamplesMainPatcherShowsTheWholeFrameAndItsCommandsFollowTheSelection) {
    // The folder must be on the search path before the patcher is opened, since the abstraction in
    // obj-3 is looked up while the boxes are made. The end of the test takes the folder off again
    // so that later tests start without it.
    ASSERT_EQ(path_addnamed(PATHLIST_SEARCH, TESSEL_SAMPLE_DIR, 0), 0) << "its abstraction is found beside it";
    t_object *p = open(fileText(std::string(TESSEL_SAMPLE_DIR) + "/main.tesselpat"));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    const int t = Toolbar::kThickness;
    // The window is brought to the front and the event loop run before any key is sent, because
    // commands and focus depend on which window is active.
    window().toFront(true);
    tessel::test::runFor(40);

    t_object *voice = jbox_get_object(tessel::test::boxOf(p, "obj-3"));
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(object_classname(voice), gensym("jpatcher")) << "sample_voice opened as an abstraction";
    // Asking for the tab at run time makes the frame swap the bare canvas for a tab bar. The
    // change takes effect in the event loop, so the tabs are read after it has run: one for the
    // root patcher and one for the abstraction.
    object_attr_setlong(voice, gensym("showontab"), 1);
    tessel::test::runFor(40);
    tessel::patcherview::PatcherTabbedComponent *tabs = frame_->tabbedComponent();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getNumTabs(), 2);

    // Gives the message bar, bar(2), something to show, so that the stacking below is measured
    // with both bars present. The box obj-7 is named as the one the message is about.
    jpatcher_postobtrusiveerror(p, tessel::test::boxOf(p, "obj-7"), "the sample reports", nullptr, 0, nullptr,
                                nullptr, nullptr);
    // The sample opens locked, as an application's patcher: the user unlocks
    // it to edit and search it.
    EXPECT_FALSE(menuItemEnabled("editmenu", "find")) << "locked, without a find master";
    // The null argument is read as the number 0 and unlocks; a pointer cast from 1 locks. The same
    // convention is used wherever setlocked is sent in these tests.
    object_method(view_, gensym("setlocked"), nullptr);
    // The key goes in at the window's peer, the place where the display server's keys arrive, so
    // it takes the same way through focus and key commands as a typed one.
    window().getPeer()->handleKeyPress(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f'));
    tessel::test::runFor(40);
    ASSERT_TRUE(frame_->isFindBarShown());
    ASSERT_TRUE(frame_->bar(2).counts()) << "the message bar shows";
    // A second view of the abstraction, beside the one on its tab. The drawer shows it but does
    // not free it; the test does that at its end, once the drawer is closed.
    t_object *drawerView = viewWithoutWindow(voice);
    ASSERT_NE(drawerView, nullptr);
    object_method(view_, gensym("opendrawerwithpatcherview"), drawerView);
    tessel::test::runFor(300); // the bars have slid in

    // Top to bottom: toolbar, find bar, message bar, tabs; the drawer right.
    EXPECT_EQ(toolbar(Toolbar::kTop).getY(), 0);
    EXPECT_EQ(frame_->bar(1).getY(), t);
    EXPECT_EQ(frame_->bar(2).getY(), frame_->bar(1).getBottom());
    EXPECT_EQ(tabs->getY(), frame_->bar(2).getBottom());
    EXPECT_EQ(tabs->getX(), t);
    EXPECT_EQ(toolbar(Toolbar::kBottom).getY(), tabs->getBottom());
    EXPECT_EQ(toolbar(Toolbar::kLeft).getBounds(), juce::Rectangle<int>(0, 0, t, frame_->getHeight()));
    ASSERT_TRUE(frame_->isDrawerOpen());
    // The divider lies between the tabs and the drawer, and the drawer ends at the frame's right
    // edge, so these two checks fix the order from left to right.
    EXPECT_EQ(frame_->divider()->getX(), tabs->getRight());
    EXPECT_EQ(frame_->drawer()->getRight(), frame_->getWidth());
    tessel::test::saveSnapshot(window(), "whole frame");

    // The commands of the Edit menu and the toolbar follow the selection and
    // the lock of the patcher shown.
    ASSERT_EQ(tabs->getCurrentTabObject(), view_);
    // The items otherwise follow on a timer. Refreshing by hand brings their state up to date now,
    // so each check sees the effect of the step just before it and not an older state.
    frame_->refreshToolbars();
    PatcherToolbarItemComponent *cut = frame_->findToolbarItem(gensym("cut"));
    ASSERT_NE(cut, nullptr);
    EXPECT_FALSE(cut->isEnabled());
    EXPECT_FALSE(menuItemEnabled("editmenu", "cut"));
    EXPECT_FALSE(menuItemEnabled("editmenu", "dup"));
    t_atom a;
    atom_setobj(&a, tessel::test::boxOf(p, "obj-6"));
    // The attribute takes a list of box objects and replaces the selection; one atom selects obj-6
    // alone.
    object_attr_setvalueof(view_, gensym("selectedboxes"), 1, &a);
    EXPECT_FALSE(menuItemEnabled("editmenu", "copy")) << "the find bar's text has the focus and copies itself";
    // Moves the focus from the find bar's text field to the canvas. Without this the edit commands
    // are answered by the text field, and copy stays greyed although a box is selected.
    tessel::test::canvasOf(p)->content().grabKeyboardFocus();
    frame_->refreshToolbars();
    EXPECT_TRUE(cut->isEnabled());
    EXPECT_TRUE(menuItemEnabled("editmenu", "cut"));
    EXPECT_TRUE(menuItemEnabled("editmenu", "copy"));
    EXPECT_TRUE(menuItemEnabled("editmenu", "dup"));
    EXPECT_TRUE(menuItemEnabled("editmenu", "clr"));
    object_method(view_, gensym("setlocked"), reinterpret_cast<void *>(1));
    frame_->refreshToolbars();
    EXPECT_FALSE(cut->isEnabled()) << "locked, no box answers a box edit method";
    EXPECT_FALSE(menuItemEnabled("editmenu", "copy"));
    EXPECT_FALSE(menuItemEnabled("editmenu", "dup"));

    // The drawer is closed before its view is freed, so the frame is done with the view by the
    // time it goes.
    frame_->closeDrawer();
    object_free(drawerView);
    // Undoes the search path entry from the start of the test. The folder's path gives the id that
    // the removal needs; when the lookup fails there is nothing to remove and the list is left
    // alone.
    t_pathid sample = 0;
    char name[MAX_PATH_CHARS] = {};
    if (path_frompathname(TESSEL_SAMPLE_DIR, &sample, name) == 0) searchpath_remove(nullptr, sample, 1);
}

// The view's rect attribute speaks of the canvas, in both directions. Setting 300 by 200 makes the
// frame 300 plus one thickness wide, for the left bar, and two thicknesses higher than the canvas,
// for the top and bottom bars.
TEST_F(PatcherWindow, TheViewsRectangleIsTheCanvasAndSettingItGrowsTheWindowAroundIt) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    t_rect r{0, 0, 0, 0};
    // The patcher was written with a width of 420, and that is what comes back although the frame
    // is wider. A view that reported its frame would grow by the toolbars each time its rectangle
    // was read and set again.
    ASSERT_EQ(object_attr_get_rect(view_, gensym("rect"), &r), KERNEL_ERR_NONE);
    EXPECT_EQ(r.width, 420) << "the canvas, not the frame";
    EXPECT_EQ(r.height, canvas->getHeight());
    // Keeps the position read above and changes the size alone, so the window has to resize and
    // not move.
    t_rect wanted{r.x, r.y, 300, 200};
    object_attr_set_rect(view_, gensym("rect"), &wanted);
    tessel::test::runFor(40);
    EXPECT_EQ(canvas->getWidth(), 300) << "the window holds the toolbars beside it";
    EXPECT_EQ(frame_->getWidth(), 300 + Toolbar::kThickness);
    EXPECT_EQ(frame_->getHeight() - canvas->getHeight(), 2 * Toolbar::kThickness);
}

// Follows one pin state through the window's geometry, a save while the window is open and the
// closing of the view.
TEST_F(PatcherWindow, UnpinningAToolbarKeepsTheCanvasAndTheStateIsSavedWhenTheViewCloses) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    // Taken before the bar is unpinned, as the yardstick for the checks below: the canvas keeps
    // its size and moves to y 0, and the frame loses exactly one thickness of height.
    const juce::Rectangle<int> before = canvas->getBounds();
    const int frameHeight = frame_->getHeight();

    toolbar(Toolbar::kTop).setPinned(false);
    // Unpinning slides the bar away step by step. Reading the bounds before the slide has ended
    // would catch a size in between.
    tessel::test::settleAnimations();
    EXPECT_FALSE(toolbar(Toolbar::kTop).isPinned());
    EXPECT_EQ(frame_->toolbarThickness(Toolbar::kTop), 0) << "an unpinned toolbar takes no room";
    EXPECT_EQ(canvas->getWidth(), before.getWidth());
    EXPECT_EQ(canvas->getHeight(), before.getHeight()) << "the window shrinks instead";
    EXPECT_EQ(frame_->getHeight(), frameHeight - Toolbar::kThickness);
    EXPECT_EQ(canvas->getY(), 0);
    EXPECT_EQ(toolbar(Toolbar::kTop).getBottom(), 0) << "hidden above the frame";

    // Shown on approach, it lies over the canvas and slides away again.
    toolbar(Toolbar::kTop).showAnimated(0);
    // A duration of 0 puts the bar in place at once, so its position can be read without waiting
    // for a slide.
    EXPECT_EQ(toolbar(Toolbar::kTop).getY(), 0);
    EXPECT_TRUE(toolbar(Toolbar::kTop).shouldHide());
    // hold() and release() come as a pair. While the bar is held it must not slide away; without
    // the release the hideAnimated below would act on a bar still marked as held.
    toolbar(Toolbar::kTop).hold();
    EXPECT_FALSE(toolbar(Toolbar::kTop).shouldHide()) << "held, it stays";
    toolbar(Toolbar::kTop).release();
    toolbar(Toolbar::kTop).hideAnimated(0);

    // A write while the window is open takes its pins: top is bit 2.
    t_dictionary *written = dictionary_new();
    jpatcher_appendtodictionary(p, written);
    t_object *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(written, gensym("patcher"), &inner), KERNEL_ERR_NONE);
    // Starts at -1, a value the attribute never takes here, so a key that was not written cannot
    // pass for a saved state.
    t_atom_long saved = -1;
    dictionary_getlong(reinterpret_cast<t_dictionary *>(inner), gensym("toolbars_unpinned_last_save"), &saved);
    EXPECT_EQ(saved, 2);
    // Freeing the outer dictionary is enough; inner was handed out from within it and is not freed
    // separately.
    object_free(written);
    // Pins and unpins once more, so the close below is tested on a state that changed after the
    // write. The bar is unpinned again at the end, and 2 is the value to expect.
    toolbar(Toolbar::kTop).setPinned(true);
    tessel::test::settleAnimations();
    toolbar(Toolbar::kTop).setPinned(false);
    tessel::test::settleAnimations();

    // Closing the view leaves the pin state in the patcher too.
    object_attr_setlong(p, gensym("toolbars_unpinned_last_save"), 0);
    // The attribute was set to 0 just before, so the 2 read after the close can come only from the
    // close itself and not from the earlier write.
    object_method(view_, gensym("invis"));
    EXPECT_EQ(object_attr_getlong(p, gensym("toolbars_unpinned_last_save")), 2);
}

// Turning the toolbars off and on must be an exact round trip. The canvas keeps its size
// throughout; the window gives up one thickness of width and two of height and then returns to the
// very same bounds, position included.
TEST_F(PatcherWindow, HidingTheToolbarsShrinksTheWindowAroundTheCanvasAndShowingThemGrowsItBack) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    const juce::Rectangle<int> before = canvas->getBounds();
    const juce::Rectangle<int> windowBefore = window().getBounds();
    object_attr_setlong(view_, gensym("toolbarvisible"), 0);
    // Read straight after the attribute is set, before the event loop has run: the slide must have
    // begun by then. The final sizes are looked at after it settles.
    EXPECT_TRUE(frame_->animatingSide()) << "the window slides";
    tessel::test::settleAnimations();
    EXPECT_EQ(frame_->toolbarMode(), 0);
    for (int position : {Toolbar::kTop, Toolbar::kLeft, Toolbar::kBottom})
        EXPECT_EQ(frame_->toolbarThickness(position), 0) << position;
    EXPECT_EQ(canvas->getWidth(), before.getWidth()) << "the canvas keeps its size";
    EXPECT_EQ(canvas->getHeight(), before.getHeight());
    EXPECT_EQ(canvas->getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(window().getWidth(), windowBefore.getWidth() - Toolbar::kThickness);
    EXPECT_EQ(window().getHeight(), windowBefore.getHeight() - 2 * Toolbar::kThickness);

    object_attr_setlong(view_, gensym("toolbarvisible"), 1);
    tessel::test::settleAnimations();
    EXPECT_EQ(frame_->toolbarMode(), 2);
    EXPECT_EQ(canvas->getBounds(), before);
    EXPECT_EQ(window().getBounds(), windowBefore);
}

// Shows how the saved bits and the attribute of a single toolbar combine. With neither, all three
// bars are pinned.
TEST_F(PatcherWindow, PinStatesComeFromThePatcher) {
    // Bit 2 stands for the top bar, and bits 1 and 8 together for the left and bottom bars: 9 = 8
    // + 1 unpins those two and leaves the top. A toolbar's own attribute wins over its bit, so 9
    // with lefttoolbarpinned 1 gives a pinned left bar and an unpinned bottom one; a value of 2
    // there means unpinned.
    struct Case {
        const char *attributes;
        bool topPinned, leftPinned, bottomPinned;
    } cases[] = {
        {"", true, true, true},
        {", \"toptoolbarpinned\": 2", false, true, true},
        {", \"toolbars_unpinned_last_save\": 2", false, true, true},
        {", \"toolbars_unpinned_last_save\": 9", true, false, false},
        {", \"toolbars_unpinned_last_save\": 9, \"lefttoolbarpinned\": 1", true, true, false},
    };
    for (const Case &c : cases) {
        // Each round opens a further patcher, and frame_ moves on to the newest one. The
        // attributes are added to the failure texts because the rounds otherwise look alike.
        open(editorPatcher({}, c.attributes));
        ASSERT_NE(frame_, nullptr) << c.attributes;
        EXPECT_EQ(toolbar(Toolbar::kTop).isPinned(), c.topPinned) << c.attributes;
        EXPECT_EQ(toolbar(Toolbar::kLeft).isPinned(), c.leftPinned) << c.attributes;
        EXPECT_EQ(toolbar(Toolbar::kBottom).isPinned(), c.bottomPinned) << c.attributes;
    }
}

// Starts with 11 = 8 + 2 + 1, so the top, left and bottom bars are all unpinned, and one click on
// the top bar's pin with Alt held must pin all three.
TEST_F(PatcherWindow, AltOnAPinPinsEveryToolbarAtOnce) {
    open(editorPatcher({}, ", \"toolbars_unpinned_last_save\": 11"));
    ASSERT_NE(frame_, nullptr);
    Toolbar &top = toolbar(Toolbar::kTop);
    ASSERT_FALSE(top.isPinned());
    ASSERT_NE(top.pin(), nullptr);
    // An unpinned bar lies above the frame, and its pin with it. It has to be brought out before
    // the pin's screen position is read and clicked.
    top.showAnimated(0);
    tessel::test::runFor(20);
    const juce::Point<int> pin = top.pin()->getScreenBounds().getCentre();
    tessel::test::clickAt(window(), pin, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                                            juce::ModifierKeys::altModifier));
    tessel::test::runFor(40);
    for (int position : {Toolbar::kTop, Toolbar::kLeft, Toolbar::kBottom})
        EXPECT_TRUE(toolbar(position).isPinned()) << position;
}

// Walks through three states and compares the toolbar item with the menu item in each: nothing
// selected, one box selected, and the same view locked. Find does not depend on the selection,
// only cut and duplicate do; locking greys find as well.
TEST_F(PatcherWindow, TheToolbarAndTheMenusEnableCommandsByTheSelectionAndTheLock) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40), objectBox("b", "t i", 40, 100)}));
    ASSERT_NE(frame_, nullptr);
    PatcherToolbarItemComponent *cut = frame_->findToolbarItem(gensym("cut"));
    PatcherToolbarItemComponent *find = frame_->findToolbarItem(gensym("find"));
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(find, nullptr);
    auto *top = dynamic_cast<juce::TopLevelWindow *>(&window());
    ASSERT_NE(top, nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    // Asserted first, so that a window that failed to become active shows up as such and not as a
    // row of puzzling item states.
    ASSERT_TRUE(tessel::patcherview::patchertoolbar_windowisactive(frame_));

    frame_->refreshToolbars();
    EXPECT_FALSE(cut->isEnabled()) << "nothing selected";
    EXPECT_FALSE(menuItemEnabled("editmenu", "cut"));
    EXPECT_TRUE(find->isEnabled());
    EXPECT_TRUE(menuItemEnabled("editmenu", "find"));

    t_atom a;
    atom_setobj(&a, tessel::test::boxOf(p, "a"));
    // A selection of one box is enough for cut and duplicate. No event loop runs afterwards;
    // refreshToolbars and the menu's own update pick the change up when they are called.
    object_attr_setvalueof(view_, gensym("selectedboxes"), 1, &a);
    frame_->refreshToolbars();
    EXPECT_TRUE(cut->isEnabled());
    EXPECT_TRUE(menuItemEnabled("editmenu", "cut"));
    EXPECT_TRUE(menuItemEnabled("editmenu", "dup"));

    object_method(view_, gensym("setlocked"), reinterpret_cast<void *>(1));
    frame_->refreshToolbars();
    EXPECT_FALSE(cut->isEnabled()) << "locked, the boxes answer no box edit method";
    EXPECT_FALSE(menuItemEnabled("editmenu", "cut"));
    EXPECT_FALSE(menuItemEnabled("editmenu", "find")) << "a locked view has no find master";
}

// Opens the bar with its key and then drives the search through the view's messages. The boxes
// read t b and t i, so the text t i must select box b and no other.
TEST_F(PatcherWindow, CtrlFOpensTheFindBarAndTheBarFindsTheBox) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40), objectBox("b", "t i", 40, 100)}));
    ASSERT_NE(frame_, nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    juce::ComponentPeer *peer = window().getPeer();
    ASSERT_NE(peer, nullptr);
    peer->handleKeyPress(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f'));
    tessel::test::runFor(200);
    ASSERT_TRUE(frame_->isFindBarShown()) << "the Find command of the Edit menu";
    EXPECT_EQ(tessel::test::canvasOf(p)->getY(), Toolbar::kThickness + frame_->bar(1).getHeight())
        << "the bar lies under the pinned top toolbar";
    frame_->findComponent().setText("t i");
    // The test sets the text itself, so it also sends the message that tells the view of a change.
    // The search that follows is queued; draining the queue lets it finish before the next match
    // is asked for.
    object_method(view_, gensym("findtextchanged"));
    tessel::test::drainQueue();
    object_method(view_, gensym("findnextclicked"));
    t_atom_long n = 0;
    // With a count of 0 and a null pointer the attribute call allocates the list of atoms, and the
    // caller has to free it, as is done below once the box has been compared.
    t_atom *selected = nullptr;
    object_attr_getvalueof(view_, gensym("selectedboxes"), &n, &selected);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atom_getobj(selected), tessel::test::boxOf(p, "b"));
    sysmem_freeptr(selected);
    tessel::test::saveSnapshot(window(), "find bar under the toolbar");
}

// A patch built by hand in the window as the program shows it: two object
// boxes typed in, a cord dragged between them, the pair chosen with the
// rubber band, copied, pasted and duplicated with the menus' keys, the
// duplicates moved, and the last copies deleted with the Delete key. Saved
// and read back, the patcher is the same box by box and cord by cord.
TEST_F(PatcherWindow, APatchBuiltWithTheMouseAndTheMenuKeysSavesAndReadsBackUnchanged) {
    // Starts with an empty patcher, so the counts below are those of what is built here: 2 boxes
    // and 1 cord by hand, 4 and 2 after the paste, 6 and 3 after the duplicate, and 4 and 2 again
    // after Delete.
    t_object *p = open(editorPatcher({}));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    // Turns canvas coordinates into a screen point, first through the zoom into the canvas's world
    // component and then to the desktop. It is worked out at each call, so it stays right when the
    // window or the view has moved in the meantime.
    auto screen = [canvas](double x, double y) {
        return canvas->world().localPointToGlobal(canvas->zoom().canvasToReference(x, y));
    };
    auto rectOf = [](t_object *box) {
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        return r;
    };
    // Walks the patcher's own lists of cords or boxes, so it counts what the patcher holds and not
    // what happens to be drawn. It captured p by value and keeps counting this patcher after
    // another one has been opened.
    auto count = [p](bool cords) {
        int n = 0;
        if (cords)
            for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++n;
        else
            for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) ++n;
        return n;
    };
    // Sends the character along with the key code, as a real key press would. The key goes to the
    // window, which passes it to whatever has the focus.
    auto menuKey = [this](char c) {
        tessel::test::pressKey(window(), juce::KeyPress(c, juce::ModifierKeys::ctrlModifier, juce::juce_wchar(c)));
    };

    t_object *a = tessel::test::typeNewObjectBox(*canvas, screen(40, 40), "t b i");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(a)), gensym("trigger"));
    t_object *b = tessel::test::typeNewObjectBox(*canvas, screen(40, 120), "t b");
    ASSERT_NE(b, nullptr);
    tessel::test::saveSnapshot(window(), "by hand typed");

    // The rectangles are read back because typing decides the final size and place of a box. The
    // drag starts 4 in from box a's left edge and 2 above its bottom, on its first outlet, and
    // ends just inside the top left of box b, on its first inlet.
    const t_rect ra = rectOf(a), rb = rectOf(b);
    tessel::test::dragAt(*canvas, screen(ra.x + 4, ra.y + ra.height - 2), screen(rb.x + 6, rb.y + 2), tessel::test::kLeft);
    ASSERT_NE(jpatcher_findline(p, a, 0, b, 0), nullptr) << "a cord from outlet 0 to inlet 0";
    tessel::test::saveSnapshot(window(), "by hand connected");

    // The press at (5, 5) has to hit empty canvas; on a box it would drag that box instead. The
    // band to (200, 170) encloses both boxes, which were typed at (40, 40) and (40, 120).
    tessel::test::dragAt(*canvas, screen(5, 5), screen(200, 170), tessel::test::kLeft);
    ASSERT_EQ(canvas->boxSelection.getNumSelected(), 2) << "the band takes both";
    menuKey('c');
    menuKey('v');
    EXPECT_EQ(count(false), 4) << "Ctrl+V pasted the two copied with Ctrl+C";
    EXPECT_EQ(count(true), 2) << "with their cord";
    EXPECT_EQ(canvas->boxSelection.getNumSelected(), 2) << "the copies are chosen";
    tessel::test::saveSnapshot(window(), "by hand pasted");
    // The pasted copies are now the selection, so Ctrl+D duplicates the copies and not the
    // originals. The duplicates are selected in their turn, which is why the later Delete removes
    // them and leaves the copies.
    menuKey('d');
    EXPECT_EQ(count(false), 6) << "Ctrl+D duplicated them";
    EXPECT_EQ(count(true), 3);
    ASSERT_EQ(canvas->boxSelection.getNumSelected(), 2);
    // Any selected box will do as a handle: pressing on one that is already selected drags the
    // whole selection. The drag starts at its centre, away from the inlets and outlets at its
    // edges, where it would draw a cord.
    auto *first = dynamic_cast<tessel::patcherview::BoxComponent *>(canvas->boxSelection.getSelectedItem(0));
    ASSERT_NE(first, nullptr);
    const t_rect r = rectOf(first->box());
    tessel::test::dragAt(*canvas, screen(r.x + r.width / 2, r.y + r.height / 2),
                         screen(r.x + r.width / 2 + 150, r.y + r.height / 2), tessel::test::kLeft);
    EXPECT_EQ(rectOf(first->box()).x, r.x + 150) << "the duplicates moved together";
    tessel::test::saveSnapshot(window(), "by hand duplicated");
    tessel::test::pressKey(window(), juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_EQ(count(false), 4) << "Delete removed the chosen duplicates";
    EXPECT_EQ(count(true), 2);
    EXPECT_NE(jpatcher_findline(p, a, 0, b, 0), nullptr) << "the first cord stays";
    tessel::test::saveSnapshot(window(), "by hand built");

    // The file is first written with an empty object, so it exists when its path is resolved into
    // a name and a folder id. The save below then replaces it under that same name.
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/by_hand_window.tesselpat";
    { std::ofstream(file) << "{}"; }
    t_pathid path = 0;
    char name[512] = "";
    ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0);
    ASSERT_EQ(jpatcher_saveto(p, name, path, nullptr, 0), KERNEL_ERR_NONE);
    // Opening the saved text moves view_ and frame_ to the new patcher, while p stays alive for
    // the comparison. Boxes and lines are compared as they would be saved, which covers every
    // saved attribute and not just the number of boxes.
    t_object *reopened = open(fileText(file));
    ASSERT_NE(reopened, nullptr) << "the saved file reads back";
    EXPECT_EQ(tessel::test::savedPart(reopened, "boxes"), tessel::test::savedPart(p, "boxes"));
    EXPECT_EQ(tessel::test::savedPart(reopened, "lines"), tessel::test::savedPart(p, "lines"));
    // This counts the cords of p, the patcher built by hand, whose lines have just been found
    // equal to those of the reopened one.
    EXPECT_EQ(count(true), 2);
    std::remove(file.c_str());
}

// The Edit menu's Undo and Redo name the step they take and are greyed when
// there is none; their keys walk the history, and Ctrl+E locks and unlocks.
TEST_F(PatcherWindow, TheEditMenuUndoesAndRedoesByNameAndItsKeysWalkTheHistory) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(frame_, nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    // Looks the item up with menuItemOf, which updates the menu for the view, and reads the text
    // from the native menu. The key follows a tab and is cut off; without a tab find gives npos
    // and substr keeps the whole text. An item that is not there answers "?", which matches no
    // expected text.
    auto itemText = [this](const char *command) {
        t_jmenuitem *item = tessel::test::menuItemOf("editmenu", command, view_);
        if (!item) return std::string("?");
        char text[1536] = "";
        sysmenu_gettext(jmenu_lookup(gensym("editmenu"))->native, item->position, text);
        std::string s = text;
        return s.substr(0, s.find('\t'));
    };
    auto key = [this](char c, juce::ModifierKeys mods) {
        tessel::test::pressKey(window(), juce::KeyPress(c, mods, juce::juce_wchar(c)));
    };
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys shiftCtrl(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE(menuItemEnabled("editmenu", "undo"));
    EXPECT_FALSE(menuItemEnabled("editmenu", "redo"));
    EXPECT_EQ(itemText("undo"), "Undo");
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    // Selecting the box and giving the canvas the focus sends the arrow key to the box. One press
    // moves it by 1, from x 40 to 41, and makes the single step that the rest of the test walks
    // back and forth.
    canvas->boxSelection.addToSelection(tessel::test::boxComponentOf(p, "a"));
    canvas->grabKeyboardFocus();
    tessel::test::pressKey(window(), juce::KeyPress(juce::KeyPress::rightKey));
    t_rect r{};
    jbox_get_patching_rect(tessel::test::boxOf(p, "a"), &r);
    ASSERT_EQ(r.x, 41) << "the arrow key nudged the box";
    EXPECT_TRUE(menuItemEnabled("editmenu", "undo"));
    // The step's name is taken from the history and not written out, so the test ties the menu
    // text to the recorded name whatever that name is. The assertion on x above makes sure there
    // is a last step to ask for.
    const std::string step = tessel::editing::undoSteps(jpatcher_get_controller(p)).back().name;
    EXPECT_EQ(itemText("undo"), "Undo " + step);
    key('z', ctrl);
    jbox_get_patching_rect(tessel::test::boxOf(p, "a"), &r);
    EXPECT_EQ(r.x, 40) << "Ctrl+Z undid the nudge";
    EXPECT_EQ(itemText("redo"), "Redo " + step);
    // The nudge was the only step. Once it is undone, Undo has nothing to name and falls back to
    // the bare word, while Redo takes over the name.
    EXPECT_EQ(itemText("undo"), "Undo");
    key('z', shiftCtrl);
    jbox_get_patching_rect(tessel::test::boxOf(p, "a"), &r);
    EXPECT_EQ(r.x, 41) << "Shift+Ctrl+Z redid it";
    // The same key toggles, so a second press has to bring back the state from before. This also
    // leaves the view unlocked at the end of the test.
    key('e', ctrl);
    EXPECT_EQ(object_attr_getlong(view_, gensym("locked")), 1) << "Ctrl+E locks";
    key('e', ctrl);
    EXPECT_EQ(object_attr_getlong(view_, gensym("locked")), 0) << "and unlocks";
}

// The Arrange menu acts on the selection as the user chooses its items:
// Distribute > Horizontally spreads three boxes between the outer two, Bring
// to Front stacks the chosen box over the others, Auto Align (its key) lines
// the row up; each is one step named after its item, which undo reverses.
TEST_F(PatcherWindow, TheArrangeMenuArrangesTheSelectionInStepsNamedAfterItsItems) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 10, 40), objectBox("b", "t b", 50, 70),
                                      objectBox("c", "t b", 200, 50)}));
    ASSERT_NE(frame_, nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    // Menu commands are sent to a window and not to a view, so the window object is fetched once
    // for the lambda below.
    t_object *wind = tessel::patcherview::asView(view_)->wind;
    ASSERT_NE(wind, nullptr);
    // Chooses an item by sending its id to the window, without updating the menu or looking at its
    // enabled state; the test checks those on its own. A failing assertion in a lambda leaves the
    // lambda only, and the checks after the call then report the arrangement that did not happen.
    auto choose = [&](const char *menu, const char *command) {
        t_jmenu *m = jmenu_lookup(gensym(menu));
        t_jcommand *c = jcommand_lookup(gensym(command));
        ASSERT_TRUE(m && c) << command;
        for (t_atom_long i = 0, n = linklist_getsize(m->items); i < n; ++i) {
            auto *item = static_cast<t_jmenuitem *>(linklist_getindex(m->items, i));
            if (item && item->command == c) {
                jmenu_process(item->id, wind);
                return;
            }
        }
        ADD_FAILURE() << command << " is not in " << menu;
    };
    auto x = [&](const char *id) {
        t_rect r{};
        jbox_get_patching_rect(tessel::test::boxOf(p, id), &r);
        return r.x;
    };
    // The name of the newest undo step. It needs a history that is not empty, so it is called only
    // after a command has been carried out.
    auto lastStep = [&] { return tessel::editing::undoSteps(jpatcher_get_controller(p)).back().name; };
    EXPECT_FALSE(menuItemEnabled("distributemenu", "distribute_horizontally")) << "nothing selected";
    for (const char *id : {"a", "b", "c"}) canvas->boxSelection.addToSelection(tessel::test::boxComponentOf(p, id));
    EXPECT_TRUE(menuItemEnabled("distributemenu", "distribute_horizontally"));
    EXPECT_TRUE(menuItemEnabled("arrangemenu", "bfront"));

    // 80 wide each: a gap of (280 - 10 - 240) / 2 = 15.
    choose("distributemenu", "distribute_horizontally");
    EXPECT_EQ(x("a"), 10);
    // Box a ends at 10 + 80 = 90, and the gap of 15 puts b at 105. It ends at 185, and another 15
    // leads to c at 200, so the outer two stay where they were.
    EXPECT_EQ(x("b"), 105);
    EXPECT_EQ(x("c"), 200);
    EXPECT_EQ(lastStep(), "Distribute Horizontally");
    jpatchercontroller_undo(jpatcher_get_controller(p));
    EXPECT_EQ(x("b"), 50);

    canvas->boxSelection.deselectAll();
    // The patcher's list runs from back to front: its first object is the rearmost one. Bring to
    // Front must therefore make it the last object, and the undo must make it the first again.
    t_object *back = jpatcher_get_firstobject(p);
    ASSERT_NE(back, jpatcher_get_lastobject(p));
    // The component is looked up by the box's id, since which of the three boxes is the rearmost
    // is left to the patcher.
    const char *backId = jbox_get_id(back)->s_name;
    canvas->boxSelection.addToSelection(tessel::test::boxComponentOf(p, backId));
    choose("arrangemenu", "bfront");
    EXPECT_EQ(jpatcher_get_lastobject(p), back) << "in front of the others";
    EXPECT_EQ(lastStep(), "Bring to Front");
    EXPECT_FALSE(menuItemEnabled("arrangemenu", "lineup")) << "aligning takes two boxes";
    jpatchercontroller_undo(jpatcher_get_controller(p));
    EXPECT_EQ(jpatcher_get_firstobject(p), back) << "at the back again";

    // a row: every box on the left-most box's y.
    canvas->boxSelection.deselectAll();
    for (const char *id : {"a", "b", "c"}) canvas->boxSelection.addToSelection(tessel::test::boxComponentOf(p, id));
    canvas->grabKeyboardFocus();
    // The boxes start at y 40, 70 and 50, and box a at x 10 is the left-most. The row lines up on
    // its y, so b and c both move to 40.
    tessel::test::pressKey(window(), juce::KeyPress('y', juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), 'y'));
    t_rect b{}, c{};
    jbox_get_patching_rect(tessel::test::boxOf(p, "b"), &b);
    jbox_get_patching_rect(tessel::test::boxOf(p, "c"), &c);
    EXPECT_EQ(b.y, 40);
    EXPECT_EQ(c.y, 40);
    EXPECT_EQ(lastStep(), "Auto Align");
}

// Covers both halves of the customise menu: taking an item away and offering one that is hidden.
// The first question goes to the toolbar that holds Find, whichever that is, and the rest to the
// bottom bar.
TEST_F(PatcherWindow, TheCustomiseMenuOffersHiddenItemsAndNeverRemovesPermanentOnes) {
    t_object *p = open(editorPatcher({}));
    ASSERT_NE(frame_, nullptr);
    Toolbar &bottom = toolbar(Toolbar::kBottom);
    EXPECT_EQ(bottom.findItem(gensym("overdrive"))->isVisible(), false) << "excluded by default";

    PatcherToolbarItemComponent *find = frame_->findToolbarItem(gensym("find"));
    ASSERT_NE(find, nullptr);
    // The choices are worked out for the item under the mouse. A null removable means the menu has
    // no entry for taking this item away.
    Toolbar::CustomiseChoices choices = find->toolbar().customiseChoices(find);
    EXPECT_EQ(choices.removable, nullptr) << "the permanent group's items stay";

    choices = bottom.customiseChoices(bottom.findItem(gensym("snaptogrid")));
    ASSERT_NE(choices.removable, nullptr);
    ASSERT_EQ(choices.addable.size(), 1u);
    EXPECT_EQ(choices.addable[0]->name, gensym("overdrive"));
    // The number is the one a menu would return: the addable items count from 1, so 1 adds the
    // first of them, overdrive.
    bottom.applyCustomiseChoice(choices, 1);
    EXPECT_TRUE(bottom.findItem(gensym("overdrive"))->isVisible()) << "added to the patcher's toolbar";
    // The choices are asked for again, because the earlier ones still list overdrive as addable
    // and describe a toolbar that has changed since.
    choices = bottom.customiseChoices(bottom.findItem(gensym("snaptogrid")));
    bottom.applyCustomiseChoice(choices, Toolbar::kRemoveChoice);
    EXPECT_FALSE(bottom.findItem(gensym("snaptogrid"))->isVisible());
    (void)p;
}

// The first half reads caption texts from the items, the second checks the caption's placement as
// plain arithmetic, without a window.
TEST_F(PatcherWindow, ItemCaptionsNameTheCommandAndStayInsideTheFrame) {
    open(editorPatcher({}));
    ASSERT_NE(frame_, nullptr);
    PatcherToolbarItemComponent *find = frame_->findToolbarItem(gensym("find"));
    ASSERT_NE(find, nullptr);
    // The thin space, U+2009, stands on the inner side of both parentheses. It is built from its
    // code so that it cannot be mistaken for an ordinary space in the expected texts.
    const juce::String thin = juce::String::charToString(juce::juce_wchar(0x2009));
    EXPECT_EQ(find->itemText(), "Find in Patcher  (" + thin + "Ctrl+f" + thin + ")")
        << "the caption, before the label, and the command's key as the menus show it";
    EXPECT_EQ(frame_->findToolbarItem(gensym("cut"))->itemText(), "Cut  (" + thin + "Ctrl+x" + thin + ")")
        << "the label without a caption";
    EXPECT_EQ(frame_->findToolbarItem(gensym("clr"))->itemText(), "Clear") << "no key, no parentheses";
    // A key of the patcher's key-command table names the key alone.
    t_atom line[3];
    atom_setsym(line, gensym("k"));
    atom_setsym(line + 1, gensym("patcher"));
    atom_setsym(line + 2, gensym("clr"));
    // The command goes to the object bound to the symbol tessel and changes a key table that
    // outlives this test. That is why the key is set to "nothing" again as soon as the text has
    // been checked.
    object_method_typed(static_cast<t_object *>(gensym("tessel")->s_thing), gensym("definecommand"), 3, line, nullptr);
    EXPECT_EQ(frame_->findToolbarItem(gensym("clr"))->itemText(), "Clear  (" + thin + "k" + thin + ")");
    atom_setsym(line + 2, gensym("nothing")); // the key does nothing again
    object_method_typed(static_cast<t_object *>(gensym("tessel")->s_thing), gensym("definecommand"), 3, line, nullptr);

    using Caption = tessel::patcherview::ToolbarCaptionComponent;
    const juce::Rectangle<int> frame(100, 100, 400, 300);
    // The frame spans x 100 to 500 and y 100 to 400, and a text 46 wide makes a caption of 60 by
    // 26. Under an item at x 200, 29 wide, it is centred at 200 + (29 - 60) / 2 = 185. At x 480
    // the same sum gives 465, which would end at 525, so the caption is pushed back to 500 - 60 =
    // 440.
    struct Case {
        juce::Rectangle<int> hover;
        int position;
        juce::Rectangle<int> placed;
    } cases[] = {
        {{200, 100, 29, 34}, Toolbar::kTop, {185, 134, 60, 26}},    // below, centred
        {{200, 366, 29, 34}, Toolbar::kBottom, {185, 340, 60, 26}}, // above
        {{100, 200, 34, 29}, Toolbar::kLeft, {134, 200 + 1, 60, 26}},         // to the right
        {{480, 100, 29, 34}, Toolbar::kTop, {440, 134, 60, 26}},              // pushed back inside
    };
    for (const Case &c : cases)
        EXPECT_EQ(Caption::placement(46, c.hover, c.position, frame), c.placed) << c.position;
}

// Two rules of time in one test: a caption waits at first but follows at once from item to item,
// and the periodic refresh of a toolbar pauses while an edit is open.
TEST_F(PatcherWindow, TheNextItemsCaptionComesAtOnceAndAnOpenEditStopsTheRefresh) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    ASSERT_TRUE(tessel::patcherview::patchertoolbar_windowisactive(frame_));
    std::vector<PatcherToolbarItemComponent *> left = toolbar(Toolbar::kLeft).items();
    ASSERT_GE(left.size(), 2u);
    // "cut" is greyed with nothing selected: its caption waits for a
    // selection, so the test selects a box first.
    t_atom a;
    atom_setobj(&a, tessel::test::boxOf(p, "a"));
    object_attr_setvalueof(view_, gensym("selectedboxes"), 1, &a);
    frame_->refreshToolbars();
    ASSERT_TRUE(left[0]->isEnabled());
    ASSERT_TRUE(left[1]->isEnabled());
    // The caption is made as soon as the mouse enters but stays invisible until its delay has
    // passed. No event loop runs between these moves, so the delay cannot run out here.
    tessel::test::moveAt(window(), left[0]->getScreenBounds().getCentre());
    ASSERT_NE(left[0]->caption(), nullptr);
    EXPECT_FALSE(left[0]->caption()->isVisible()) << "a caption waits 500 ms";
    tessel::test::moveAt(window(), left[1]->getScreenBounds().getCentre());
    EXPECT_EQ(left[0]->caption(), nullptr) << "leaving the item takes its caption";
    ASSERT_NE(left[1]->caption(), nullptr);
    EXPECT_TRUE(left[1]->caption()->isVisible()) << "the next item's shows at once";
    // Takes the mouse off the toolbar to the middle of the frame, so that the refresh checks below
    // run with no item under it.
    tessel::test::moveAt(window(), frame_->getScreenBounds().getCentre());

    // The periodic refresh of the items runs only while no edit is open.
    Toolbar &bar = toolbar(Toolbar::kLeft);
    // updateState decides anew whether the timer should run. It is called after each change
    // because beginning or ending a transaction is not expected to reach the toolbar by itself
    // here.
    bar.updateState();
    EXPECT_TRUE(bar.refreshTimerRunning());
    auto *controller = static_cast<t_object *>(object_attr_getobj(p, gensym("controller")));
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(jpatchercontroller_begintransaction_tr(controller, "move"), KERNEL_ERR_NONE);
    bar.updateState();
    EXPECT_FALSE(bar.refreshTimerRunning());
    // Ends the edit opened above. Left open, it would keep the refresh stopped and the patcher in
    // the middle of a transaction.
    jpatchercontroller_endtransaction(controller);
    bar.updateState();
    EXPECT_TRUE(bar.refreshTimerRunning());
}

// Follows the frame through a whole cycle: canvas replaced by tabs, another tab chosen, the root
// patcher's tab taken away, and the canvas back when the last wanted tab goes.
TEST_F(PatcherWindow, ASubpatcherShownOnATabReplacesTheCanvasWithTabs) {
    const std::string inside = ", \"patcher\": {\"showontab\": 1, \"title\": \"second\", \"boxes\": [{\"box\": " +
                               objectBox("i", "t b", 20, 20) + "}], \"lines\": []}";
    // The subpatcher sits in the box's JSON under the key patcher, passed in as the extra text.
    // Its showontab is already set in the file, so the tabs are there as soon as the window opens.
    const std::string sub = objectBox("s", "p second", 200, 40, inside.c_str());
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40), sub}));
    ASSERT_NE(frame_, nullptr);
    tessel::patcherview::PatcherTabbedComponent *tabs = frame_->tabbedComponent();
    ASSERT_NE(tabs, nullptr) << "a wanted tab makes the tab bar";
    ASSERT_EQ(tabs->getNumTabs(), 2);
    EXPECT_TRUE(tabs->getTabNames()[0].endsWith("(root)")) << tabs->getTabNames()[0];
    EXPECT_EQ(tabs->getTabNames()[1], "second");
    EXPECT_EQ(frame_->mainComponent(), tabs);
    EXPECT_EQ(tabs->getY(), Toolbar::kThickness) << "the tabs take the canvas's place";
    EXPECT_EQ(tabs->getTabBarDepth(), 26);
    EXPECT_EQ(tabs->getCurrentTabObject(), view_) << "the root patcher's own tab first";

    // The second argument asks for the change message to be sent. The tab's view is looked up
    // after the event loop has run, when the switch is complete.
    tabs->setCurrentTabIndex(1, true);
    tessel::test::runFor(40);
    t_object *second = tabs->getCurrentTabObject();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, view_);
    EXPECT_EQ(frame_->currentView(), second);
    t_object *current = nullptr;
    // This message, like rootpatcherview below, answers through the pointer given to it. The two
    // lead in opposite directions: from the window's view to the view on the current tab, and from
    // that one back to the window's view.
    object_method(view_, gensym("currenttabpatcherview"), &current);
    EXPECT_EQ(current, second);
    t_object *root = nullptr;
    object_method(second, gensym("rootpatcherview"), &root);
    EXPECT_EQ(root, view_) << "the tab's view answers the window's view as its root";

    // The same list rebuilt keeps the records, the views and the tab.
    tabs->rebuildTabs();
    // The same view pointer comes back, which shows that a rebuild with an unchanged list does not
    // remake the view and so cannot lose its selection or scroll position.
    EXPECT_EQ(tabs->getCurrentTabObject(), second);
    tessel::test::saveSnapshot(window(), "tabs");

    // The tab bar's menu takes the root patcher's own tab away.
    auto *secondPatcher = static_cast<t_object *>(object_attr_getobj(second, gensym("patcher")));
    {
        // The listener is made for this one call and is gone at the end of the block, before the
        // event loop runs and the tab list changes.
        tessel::patcherview::TabbedButtonBarMouseListener menu(*tabs, tabs->getTabbedButtonBar());
        menu.toggleShowRootPatcher();
    }
    tessel::test::runFor(40);
    EXPECT_EQ(object_attr_getlong(p, gensym("showrootpatcherontab")), 0);
    // The tabbed component is asked for again after each change and not taken from tabs, because
    // the frame may drop it: with the last wanted tab gone, the frame answers null and shows the
    // bare canvas.
    ASSERT_NE(frame_->tabbedComponent(), nullptr);
    EXPECT_EQ(frame_->tabbedComponent()->getNumTabs(), 1);
    t_object *remaining = frame_->tabbedComponent()->getCurrentTabObject();
    ASSERT_NE(remaining, nullptr);
    EXPECT_EQ(object_attr_getobj(remaining, gensym("patcher")), secondPatcher) << "the remaining tab shows";

    // The tab goes: the canvas comes back.
    object_attr_setlong(secondPatcher, gensym("showontab"), 0);
    tessel::test::runFor(40);
    EXPECT_EQ(frame_->tabbedComponent(), nullptr);
    EXPECT_EQ(frame_->mainComponent(), tessel::test::canvasOf(p));
}

// Only bit 2 is set, so the top bar is unpinned and the others are pinned. A press on the divider
// must send away the bar that was revealed and leave the pinned ones alone.
TEST_F(PatcherWindow, PressingTheDrawersDividerSendsRevealedToolbarsAway) {
    open(editorPatcher({objectBox("a", "t b", 40, 40)}, ", \"toolbars_unpinned_last_save\": 2"));
    ASSERT_NE(frame_, nullptr);
    Toolbar &top = toolbar(Toolbar::kTop);
    ASSERT_FALSE(top.isPinned());
    // The content lives on the stack and the drawer gets its address, so the drawer has to be
    // closed before the test returns, as the last line does.
    juce::Component content;
    content.setSize(100, 100);
    frame_->openDrawer(&content);
    tessel::test::settleAnimations();
    top.showAnimated(0);
    ASSERT_TRUE(top.isShown()) << "revealed on approach";
    ASSERT_TRUE(toolbar(Toolbar::kLeft).isShown());
    tessel::patcherview::DividerComponent *divider = frame_->divider();
    ASSERT_NE(divider, nullptr);
    // The position is read after the drawer has slid in and the bar is out, because the divider
    // moves during the slide. The drag of 10 to the left is real, so the test covers a press that
    // goes on into a resize.
    const juce::Point<int> at = divider->localPointToGlobal(divider->getLocalBounds().getCentre());
    tessel::test::dragAt(window(), at, at + juce::Point<int>(-10, 0), juce::ModifierKeys::leftButtonModifier);
    tessel::test::settleAnimations();
    EXPECT_FALSE(top.isShown()) << "it slides away for the drag";
    EXPECT_TRUE(toolbar(Toolbar::kLeft).isShown()) << "a pinned toolbar stays";
    frame_->closeDrawer();
}

// Full screen hides the bars and the drawer without forgetting them: the drawer still counts as
// open, and that is how leaving full screen knows to show it again.
TEST_F(PatcherWindow, FullScreenHidesTheToolbarsAndTheDrawerAndLeavingBringsThemBack) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    juce::Component content;
    frame_->openDrawer(&content);
    tessel::test::settleAnimations();
    ASSERT_TRUE(frame_->drawer()->isVisible());
    // The second argument turns full screen on with 1 and off with null. The first is left null in
    // both calls.
    object_method(view_, gensym("fullscreen"), nullptr, reinterpret_cast<void *>(1));
    tessel::test::runFor(60);
    for (int position : {Toolbar::kTop, Toolbar::kLeft, Toolbar::kBottom})
        EXPECT_EQ(frame_->toolbarThickness(position), 0) << position;
    EXPECT_TRUE(frame_->isDrawerOpen()) << "still open, only hidden";
    EXPECT_FALSE(frame_->drawer()->isVisible());
    EXPECT_FALSE(frame_->divider()->isVisible());
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    // With no bars, divider or drawer taking room, the canvas must fill the frame exactly,
    // starting at (0, 0).
    EXPECT_EQ(canvas->getBounds(), frame_->getLocalBounds()) << "the canvas takes the whole screen";
    tessel::test::saveSnapshot(window(), "full screen");

    object_method(view_, gensym("fullscreen"), nullptr, nullptr);
    tessel::test::runFor(60);
    EXPECT_EQ(frame_->toolbarThickness(Toolbar::kTop), Toolbar::kThickness);
    EXPECT_TRUE(frame_->drawer()->isVisible());
    EXPECT_EQ(canvas->getPosition(), juce::Point<int>(Toolbar::kThickness, Toolbar::kThickness));
    frame_->closeDrawer();
}

// Eight tabs are squeezed into a window 260 wide. The tabs that do not fit must be offered in a
// menu in their order, except the one titled "?", which is left out even though it is hidden too.
TEST_F(PatcherWindow, TabsThatDoNotFitAreOfferedInAMenuWithoutTheQuestionMarkTab) {
    std::vector<std::string> boxes;
    const char *titles[] = {"first", "second", "third", "fourth", "fifth", "sixth", "?"};
    int i = 0;
    for (const char *title : titles) {
        const std::string inside = std::string(", \"patcher\": {\"showontab\": 1, \"title\": \"") + title +
                                   "\", \"boxes\": [], \"lines\": []}";
        const std::string id = "s" + std::to_string(i);
        // The id was built from i on the line before, so the increment here affects the next round
        // only. Box s0 lies at y 20, s1 at 50, s2 at 80 and so on, without two boxes on one spot.
        boxes.push_back(objectBox(id.c_str(), (std::string("p ") + title).c_str(), 20, 20 + 30 * i++, inside.c_str()));
    }
    open(editorPatcher(boxes));
    ASSERT_NE(frame_, nullptr);
    tessel::patcherview::PatcherTabbedComponent *tabs = frame_->tabbedComponent();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->getNumTabs(), 8) << "the root patcher's tab and seven";
    // Narrowing the window after it opened also tests that the tab bar works out again which tabs
    // fit when its size changes.
    window().setSize(260, window().getHeight());
    tessel::test::runFor(60);
    juce::Button *more = tabs->hiddenTabsButton();
    ASSERT_NE(more, nullptr) << "the tabs no longer fit";
    const juce::StringArray names = tabs->getTabNames();
    std::vector<juce::String> offered;
    const juce::PopupMenu menu = tabs->hiddenTabsMenu();
    // The item ids are the tab index plus 1, because a popup menu keeps 0 for "nothing chosen".
    // Subtracting 1 leads back to the tab, which must be one that is not visible.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const juce::PopupMenu::Item &item = it.getItem();
        EXPECT_FALSE(tabs->getTabbedButtonBar().getTabButton(item.itemID - 1)->isVisible());
        EXPECT_EQ(names[item.itemID - 1], item.text) << "item number = tab index + 1";
        offered.push_back(item.text);
    }
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(std::find(offered.begin(), offered.end(), juce::String("?")), offered.end()) << "never the menu tab";
    EXPECT_EQ(offered.back(), "sixth");

    ASSERT_FALSE(tabs->getTabbedButtonBar().getTabButton(names.indexOf("?"))->isVisible()) << "hidden too";

    // The bar's button opens this menu; its last item chosen becomes the tab.
    tessel::test::later([] {
        // Runs once the menu is up; it is scheduled before the click because the click may not
        // return until the menu has closed. With nothing highlighted yet, the Up key goes to the
        // last item, and Return chooses it. If no menu has opened this does nothing, and the check
        // on the current tab fails.
        if (auto *shown = juce::Component::getCurrentlyModalComponent()) {
            shown->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
            shown->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        }
    });
    ASSERT_TRUE(more->onClick);
    more->onClick();
    tessel::test::runFor(40);
    EXPECT_EQ(tabs->getCurrentTabIndex(), names.indexOf("sixth"));
}

// Two separate rules: the tab titled "?" opens a menu on the press and is never selected by it,
// and when the current tab disappears the first tab becomes current.
TEST_F(PatcherWindow, TheMenuTabActsOnThePressAndAGoneTabLeavesTheFirstCurrent) {
    std::vector<std::string> boxes;
    int i = 0;
    for (const char *title : {"?", "second"}) {
        const std::string inside = std::string(", \"patcher\": {\"showontab\": 1, \"title\": \"") + title +
                                   "\", \"boxes\": [], \"lines\": []}";
        const std::string id = "s" + std::to_string(i);
        boxes.push_back(objectBox(id.c_str(), (std::string("p ") + title).c_str(), 20, 20 + 30 * i++, inside.c_str()));
    }
    t_object *p = open(editorPatcher(boxes));
    ASSERT_NE(frame_, nullptr);
    tessel::patcherview::PatcherTabbedComponent *tabs = frame_->tabbedComponent();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->getNumTabs(), 3);
    const int menuTab = tabs->getTabNames().indexOf("?"), second = tabs->getTabNames().indexOf("second");
    ASSERT_GE(menuTab, 0);
    ASSERT_GE(second, 0);
    auto *button =
        dynamic_cast<tessel::patcherview::PatcherTabBarButton *>(tabs->getTabbedButtonBar().getTabButton(menuTab));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isMenuTab());
    EXPECT_TRUE(button->getTriggeredOnMouseDown()) << "the menu tab acts on the press";
    const int before = tabs->getCurrentTabIndex();
    // Scheduled before the click, since the click opens the menu and may wait for it. Closing the
    // menus lets the click return without a choice.
    tessel::test::later([] { jpopupmenu_closeall(); });
    tessel::test::clickAt(window(), button->getScreenBounds().getCentre(), juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(40);
    EXPECT_EQ(tabs->getCurrentTabIndex(), before) << "the tab menu opens; the tab is not selected";
    EXPECT_FALSE(tabs->inTabMenu());

    // Makes the tab that is about to vanish the current one, otherwise its removal would not have
    // to change the current tab. It is removed by clearing showontab on the patcher inside box s1,
    // the second of the two.
    tabs->setCurrentTabIndex(second, true);
    tessel::test::runFor(20);
    t_object *secondPatcher = jbox_get_object(tessel::test::boxOf(p, "s1"));
    object_attr_setlong(secondPatcher, gensym("showontab"), 0);
    tessel::test::runFor(40);
    ASSERT_NE(frame_->tabbedComponent(), nullptr);
    EXPECT_EQ(frame_->tabbedComponent()->getNumTabs(), 2);
    EXPECT_EQ(frame_->tabbedComponent()->getCurrentTabIndex(), 0) << "the current tab went: the first is current";
}

// Loads a toolbar made up of ordinary commands and special entries and looks at the numbers the
// factory gives them, without placing the items in a window's toolbar.
TEST_F(PatcherWindow, TheToolbarFactoryNumbersItemsAndSpecialEntries) {
    // A command's number is its place in the list counted from 1, with the special entries counted
    // too: cut is 1, copy 3 and paste 8. In the default set "-" becomes -1, " " becomes -2 and
    // "--" becomes -3, each where it stands, while ":" adds nothing. The list of all ids has the
    // special ones once each, after the commands.
    const char *json = R"({"interface": {"toolbars": [
        {"id": "pw_special", "commands": ["cut", "-", "copy", "-", "--", " ", ":", "paste"]}],
        "toolbargroups": [{"id": "pw_group", "toolbar": "pw_special", "lefttoolbar": "pw_special"}]}})";
    const juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pw_toolbars");
    dir.createDirectory();
    dir.getChildFile("pw.json").replaceWithText(json);
    t_pathentry entry;
    ASSERT_EQ(pathentry_fromfolder(&entry, dir.getFullPathName().toRawUTF8()), 0);
    // The file is read from its folder by name and added to what the application already knows.
    // The ids start with pw_ so that they do not replace anything from the shipped interface file.
    ASSERT_EQ(jmenu_interface_fromfile("pw.json", path_id_ensure(&entry)), 0);
    open(editorPatcher({}));
    ASSERT_NE(frame_, nullptr);
    using Factory = tessel::patcherview::PatcherToolbarItemFactory;
    Factory horizontal(toolbar(Toolbar::kBottom), gensym("pw_group"), Toolbar::kBottom);
    juce::Array<int> all, defaults;
    horizontal.getAllToolbarItemIds(all);
    horizontal.getDefaultItemSet(defaults);
    EXPECT_EQ(all, juce::Array<int>({1, 3, 8, -1, -2, -3, -4})) << "each special id once";
    EXPECT_EQ(defaults, juce::Array<int>({1, -1, 3, -1, -3, -2, 8})) << "every entry in place; nothing for ':'";
    Factory vertical(toolbar(Toolbar::kLeft), gensym("pw_group"), Toolbar::kLeft);
    juce::Array<int> side;
    vertical.getDefaultItemSet(side);
    // Checked before the first and last entries are compared, so that a list holding a single
    // margin could not pass as both ends.
    ASSERT_GE(side.size(), 2);
    EXPECT_EQ(side.getFirst(), 1074);
    EXPECT_EQ(side.getLast(), 1074) << "margins at both ends of a vertical toolbar";
    Factory none(toolbar(Toolbar::kTop), gensym("pw_group"), Toolbar::kTop);
    EXPECT_EQ(none.numEntries(), 0) << "the group names no top toolbar";
}

// A drawer controller as the sidebar keeps one: the view it shows and its
// tab's name; and an observer of the view's notifications.
struct DrawerController {
    // The object header has to be the first member, because the kernel handles the structure
    // through a pointer to t_object. The attributes below are registered by their offsets in this
    // structure.
    t_object ob;
    t_object *activeview;
    t_symbol *activeviewname;
    t_atom_long drawerwidth;
    // A C++ member in memory that the kernel allocates: object_alloc runs no constructor and
    // object_free no destructor for it, so both are called by hand in the two functions below.
    std::vector<std::string> heard;
};

// Records the name of each attribute reported as modified. The data of such a notification is the
// attribute object, which is asked for its name; other messages, or one without data, leave the
// list as it is.
void *drawerControllerNotify(DrawerController *x, t_symbol *, t_symbol *msg, void *, void *data) {
    if (msg == gensym("attr_modified") && data)
        if (auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname"))))
            x->heard.push_back(name->s_name);
    return nullptr;
}

DrawerController *newDrawerController() {
    // The static makes the class once, on the first call, and later controllers share it.
    // Registering the same name again for every controller would not do.
    static t_class *c = [] {
        t_class *k = class_new("pw_drawercontroller", nullptr, nullptr, int32_t(sizeof(DrawerController)), nullptr, 0);
        class_addattr(k, attr_offset_new("activeview", gensym("object"), 0, nullptr, nullptr,
                                         int32_t(offsetof(DrawerController, activeview))));
        class_addattr(k, attr_offset_new("activeviewname", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(DrawerController, activeviewname))));
        class_addattr(k, attr_offset_new("drawerwidth", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(DrawerController, drawerwidth))));
        // notify is called with plain C arguments and not with atoms, so it is registered as a
        // method that messages cannot reach.
        class_addmethod(k, reinterpret_cast<method>(drawerControllerNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<DrawerController *>(object_alloc(c));
    if (!x) return nullptr;
    x->activeview = nullptr;
    // The name picks the button that the drawer selects in its header, so it has to match one of
    // the names the drawer test gives its buttons.
    x->activeviewname = gensym("Console");
    x->drawerwidth = 200;
    // Constructs the vector in place before anything can push to it; the memory from object_alloc
    // is not a valid vector yet.
    new (&x->heard) std::vector<std::string>();
    return x;
}

// The vector is destroyed first, while its memory still exists; object_free then releases the
// structure around it. Freeing a controller with object_free alone would leak the recorded names.
void freeDrawerController(DrawerController *x) {
    x->heard.~vector();
    object_free(x);
}

// The receiver of a command of a test interface file: counts its runs.
struct CommandCounter {
    t_object ob;
};
// Kept outside the object so that the test can read it without knowing the receiver. The test sets
// it back to 0 before it starts to count.
int gCommandRuns = 0;
void *countCommand(CommandCounter *, t_symbol *, t_atom_long, t_atom *) {
    ++gCommandRuns;
    return nullptr;
}

// The item carries both a command and a menu. A short click must run the command, and a press held
// beyond the delay must open the menu and then swallow the release, so the count stays at 1.
TEST_F(PatcherWindow, AHeldItemWhoseMenuWaitsForALongPressOpensItWithoutRunningTheCommand) {
    const char *json = R"({"interface": {
        "commands": [{"message": "pw_longcmd", "label": "Long", "target": "pw_longtarget", "icon": "toolbar_find.svg"}],
        "menus": [{"id": "pw_longmenu", "label": "Long menu", "flags": 4, "defaultcommand": "pw_longcmd",
                   "icon": "toolbar_menu.svg", "commands": ["pw_longcmd"]}],
        "toolbars": [{"id": "pw_longbar", "commands": ["pw_longmenu"]}]}})";
    const juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pw_longpress");
    dir.createDirectory();
    dir.getChildFile("pw_long.json").replaceWithText(json);
    t_pathentry entry;
    ASSERT_EQ(pathentry_fromfolder(&entry, dir.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(jmenu_interface_fromfile("pw_long.json", path_id_ensure(&entry)), 0);
    static t_class *counter = [] {
        t_class *k = class_new("pw_commandcounter", nullptr, nullptr, int32_t(sizeof(CommandCounter)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(countCommand), "pw_longcmd", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *receiver = static_cast<t_object *>(object_alloc(counter));
    // The command names its target by symbol, and the message goes to the object bound to that
    // symbol. The receiver has to be bound before the toolbar is refreshed, so that the command
    // has someone to answer it.
    gensym("pw_longtarget")->s_thing = receiver;
    std::string patcher = editorPatcher({});
    // Puts the test's toolbar in place of the editor's set. The patcher is otherwise the usual
    // one, so the item works in a real frame.
    patcher.replace(patcher.find("patchereditor"), std::strlen("patchereditor"), "pw_longbar");
    open(patcher);
    ASSERT_NE(frame_, nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    PatcherToolbarItemComponent *item = frame_->findToolbarItem(gensym("pw_longmenu"));
    ASSERT_NE(item, nullptr);
    // The item is refreshed and checked before the mouse is used: a greyed item would ignore both
    // presses, and the count would then mislead.
    frame_->refreshToolbars();
    ASSERT_TRUE(item->isEnabled());
    const juce::Point<int> at = item->getScreenBounds().getCentre();

    gCommandRuns = 0;
    tessel::test::clickAt(window(), at, juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(20);
    EXPECT_EQ(gCommandRuns, 1) << "a click runs the command";

    // Held past 600 ms: the menu opens (and is closed here), the release
    // runs nothing.
    tessel::test::MenuWatch watch;
    // The watch looks for a menu every 50 ms and notes in opened that it saw one. It must be
    // running before the press, because the menu opens while the button is still down.
    watch.startTimer(50);
    tessel::test::pressAt(window(), at, juce::ModifierKeys::leftButtonModifier);
    // Waits 300 ms longer than the delay of a long press, which leaves time for the menu to open
    // and for the watch to see it and close it before the release is sent.
    tessel::test::runFor(PatcherToolbarItemComponent::kLongPressMs + 300);
    tessel::test::releaseAt(window(), at);
    tessel::test::runFor(20);
    watch.stopTimer();
    EXPECT_TRUE(watch.opened) << "the long press opened the menu";
    EXPECT_EQ(gCommandRuns, 1) << "the release after it runs nothing";
    // The symbol is cleared before the receiver is freed, so a later command with this target
    // finds nothing instead of a freed object.
    gensym("pw_longtarget")->s_thing = nullptr;
    object_free(receiver);
}

// Opens a second patcher's view in the drawer and follows what comes of it: the view's frame and
// window, the controller's attributes, the header's tabs, the notifications and the width of the
// window. The end takes it all apart in the reverse order.
TEST_F(PatcherWindow, AViewOfAnotherPatcherOpensInTheDrawer) {
    open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    DrawerController *controller = newDrawerController();
    ASSERT_NE(controller, nullptr);
    object_attr_setobj(view_, gensym("drawercontroller"), &controller->ob);
    // Setting the attribute tells the view who its controller is; attaching is a separate step and
    // makes the controller hear the view's notifications.
    object_attach_byptr(controller, view_);
    // The drawer's tab row, as the sidebar would give it.
    auto header = std::make_unique<juce::Component>();
    header->setSize(200, 24);
    for (const char *name : {"Reference", "Console"}) {
        auto *tab = new juce::ToggleButton(name);
        tab->setName(name);
        header->addAndMakeVisible(tab);
    }
    // A JUCE component does not own its children, so the buttons need an owner. The header is
    // handed to the drawer and removed from it before the test ends, so this array deletes the
    // buttons after their parent is gone.
    juce::OwnedArray<juce::Component> tabs; // the header's buttons, freed after it
    for (juce::Component *child : header->getChildren()) tabs.add(child);
    t_object *other = make(editorPatcher({objectBox("b", "t i", 20, 20)}));
    ASSERT_NE(other, nullptr);
    t_object *drawerView = viewWithoutWindow(other);
    ASSERT_NE(drawerView, nullptr);
    const int width = window().getWidth();
    EXPECT_EQ(object_method(drawerView, gensym("getframecomponent_nosearch")), nullptr) << "a view without a window";
    object_method(view_, gensym("opendrawerwithpatcherview"), drawerView);
    tessel::test::settleAnimations();
    ASSERT_TRUE(frame_->isDrawerOpen());
    ASSERT_NE(frame_->drawer(), nullptr);
    frame_->drawer()->setHeader(std::move(header));
    // The drawer comes into being with the first opening, and only then can it be given the
    // header. Opening the same view a second time lets the frame select the matching tab in it.
    object_method(view_, gensym("opendrawerwithpatcherview"), drawerView);
    auto *drawerFrame = static_cast<juce::Component *>(object_method(drawerView, gensym("getframecomponent_nosearch")));
    ASSERT_NE(drawerFrame, nullptr) << "shown in the drawer, the view has a frame of its own";
    EXPECT_EQ(frame_->drawer()->content(), drawerFrame) << "the other view's frame is the drawer's content";
    juce::Component *canvas = nullptr;
    // Answers through the pointer. The canvas must lie somewhere inside the drawer's frame, which
    // shows that the view draws there and not in a window of its own.
    object_method(drawerView, gensym("patchercomponent"), &canvas);
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(drawerFrame->isParentOf(canvas));
    t_object *drawerWindow = nullptr, *ownWindow = nullptr;
    object_method(drawerView, gensym("getwind"), &drawerWindow);
    object_method(view_, gensym("getwind"), &ownWindow);
    EXPECT_EQ(drawerWindow, ownWindow) << "it lives in this view's window";
    EXPECT_EQ(object_attr_getlong(drawerView, gensym("visible")), 1);
    EXPECT_EQ(controller->activeview, drawerView);
    // The buttons are in the order they were added: Reference, then Console. The controller's
    // activeviewname is Console, so the second one is on and the first one off.
    EXPECT_FALSE(dynamic_cast<juce::Button *>(tabs[0])->getToggleState());
    EXPECT_TRUE(dynamic_cast<juce::Button *>(tabs[1])->getToggleState()) << "the controller's tab is selected";
    const auto &heard = controller->heard;
    EXPECT_NE(std::find(heard.begin(), heard.end(), "patcherdraweropen"), heard.end());
    EXPECT_EQ(object_attr_getlong(view_, gensym("patcherdraweropen")), 1);
    // The canvas keeps its room: the window grows by the divider and by the width the drawer
    // remembers.
    EXPECT_EQ(window().getWidth(), width + tessel::patcherview::DividerComponent::kWidth +
                                       frame_->drawer()->rememberedWidth())
        << "the window widens for the drawer";
    t_atom_long drawerWidth = 0;
    object_method(view_, gensym("getdrawerwidth"), &drawerWidth);
    EXPECT_EQ(drawerWidth, frame_->drawer()->getWidth());
    tessel::test::saveSnapshot(window(), "drawer");
    frame_->closeDrawer();
    EXPECT_EQ(object_attr_getlong(view_, gensym("patcherdraweropen")), 0);
    // Here the view is freed while the drawer object still exists, to show that the drawer drops
    // its content and does not keep a pointer to it.
    object_free(drawerView);
    EXPECT_EQ(frame_->drawer()->content(), nullptr) << "a freed view leaves the drawer empty";
    // Detached and taken out of the view before it is freed below, so that the view neither
    // notifies nor writes to a controller that is gone. The header is removed while its buttons
    // are still alive.
    object_detach_byptr(controller, view_);
    object_attr_setobj(view_, gensym("drawercontroller"), nullptr);
    frame_->drawer()->setHeader(nullptr);
    freeDrawerController(controller);
}

// Two views take turns in one drawer, where the second must hide and deactivate the first. The
// rest of the test counts mouse listeners on the canvas of the window's own view.
TEST_F(PatcherWindow, ADrawerViewGivesWayToTheNextAndMouseListenersComeAndGo) {
    open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    DrawerController *controller = newDrawerController();
    ASSERT_NE(controller, nullptr);
    object_attr_setobj(view_, gensym("drawercontroller"), &controller->ob);
    t_object *first = viewWithoutWindow(make(editorPatcher({objectBox("b", "t i", 20, 20)})));
    t_object *second = viewWithoutWindow(make(editorPatcher({objectBox("c", "t f", 20, 20)})));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    t_object *own = nullptr;
    object_method(first, gensym("getwind"), &own);
    EXPECT_EQ(own, first) << "a view without a window answers for itself";

    object_method(view_, gensym("opendrawerwithpatcherview"), first);
    // Makes the first view active, so that the check for 0 further down shows a real change and
    // not just the value it started with.
    object_method(first, gensym("activate"), reinterpret_cast<void *>(1));
    ASSERT_EQ(object_attr_getlong(first, gensym("visible")), 1);
    object_method(view_, gensym("opendrawerwithpatcherview"), second);
    tessel::test::settleAnimations();
    EXPECT_EQ(object_attr_getlong(first, gensym("visible")), 0) << "the shown one gives way";
    EXPECT_EQ(object_attr_getlong(first, gensym("active")), 0);
    EXPECT_EQ(controller->activeview, second);
    auto *secondFrame = static_cast<juce::Component *>(object_method(second, gensym("getframecomponent_nosearch")));
    EXPECT_EQ(frame_->drawer()->content(), secondFrame);

    // Three listeners of the canvas, all gone with one remove.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(object_method(view_, gensym("addmouselistener"), &controller->ob), nullptr);
    // One call removes all three registrations of the same listener and answers 0; a call that
    // finds none answers -1. The pointer returned is read as a number.
    EXPECT_EQ(object_method(view_, gensym("removemouselistener"), &controller->ob), nullptr) << "0: some were";
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(view_, gensym("removemouselistener"), &controller->ob)), -1)
        << "none left";

    frame_->closeDrawer();
    object_attr_setobj(view_, gensym("drawercontroller"), nullptr);
    object_free(second);
    object_free(first);
    freeDrawerController(controller);
}

// A window another program would own: a plain X window the test makes.
struct HostWindow {
    // The window gets a connection of its own to the display, apart from the toolkit's, as a host
    // in another program would have. Without a display the window stays 0 and the test stops at
    // its first assertion.
    Display *display = XOpenDisplay(nullptr);
    Window window = 0;
    HostWindow() {
        if (!display) return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, 0, 0xffffff);
        XMapWindow(display, window);
        // Waits until the server has carried out the creation and mapping. The toolkit uses
        // another connection and could otherwise name the window before the server knows it.
        XSync(display, False);
    }
    // Destroys the window before the connection closes, and skips whichever was never made. The
    // test declares its host first, so by the time this runs the view inside the window has been
    // freed.
    ~HostWindow() {
        if (!display) return;
        if (window) XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
};

// The window lives as a child in a window it did not make. The handle and the rectangles are set
// before vis, so it appears in the right parent and the right place from the start.
TEST_F(PatcherWindow, ADeviceWindowLivesInsideTheHostsWindowThroughItsCutOut) {
    HostWindow host;
    ASSERT_NE(host.window, 0u);
    t_object *p = make(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(p, nullptr);
    t_atom args[2];
    atom_setobj(args, p);
    atom_setsym(args + 1, gensym("loomwind"));
    auto *view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, args));
    ASSERT_NE(view, nullptr);
    auto *v = tessel::patcherview::asView(view);
    t_loomwind *w = tessel::patcherview::asLoomwind(v->wind);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(v->frame, nullptr) << "a device window shows the frame too";
    t_atom handle;
    // The handle is an X window id, a number, and travels in the atom as a pointer value; it is
    // never dereferenced as an object.
    atom_setobj(&handle, reinterpret_cast<t_object *>(uintptr_t(host.window)));
    object_attr_setvalueof(v->wind, gensym("windowhandle"), 1, &handle);
    t_atom rects[8];
    // Two rectangles as x, y, width and height: the whole device, 400 by 300, and the part of it
    // to show, 200 by 100 at (10, 20). The component takes the second one as its bounds, and its
    // content is shifted by (-10, -20) so that this part shows through.
    const long values[8] = {0, 0, 400, 300, 10, 20, 200, 100};
    for (int i = 0; i < 8; ++i) atom_setlong(rects + i, values[i]);
    object_attr_setvalueof(v->wind, gensym("devicerects"), 8, rects);
    object_method(v->wind, gensym("vis"));
    tessel::test::runFor(60);
    ASSERT_NE(w->component, nullptr);
    EXPECT_EQ(w->component->getBounds(), juce::Rectangle<int>(10, 20, 200, 100));
    ASSERT_NE(w->component->content(), nullptr);
    EXPECT_EQ(w->component->content()->getBounds(), juce::Rectangle<int>(-10, -20, 400, 300));
    void *native = object_method(v->wind, gensym("getsyswind"));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(tessel::platform::nativeWindowParent(native), reinterpret_cast<void *>(uintptr_t(host.window)))
        << "the host's window is the native parent";

    // New rectangles move it at once; seven values leave it where it was.
    atom_setlong(rects + 4, 30);
    // The cut-out's x is now 30, so the component moves to 30 and its content to -30, without an
    // event loop in between.
    object_attr_setvalueof(v->wind, gensym("devicerects"), 8, rects);
    EXPECT_EQ(w->component->getBounds(), juce::Rectangle<int>(30, 20, 200, 100));
    EXPECT_EQ(w->component->content()->getX(), -30);
    atom_setlong(rects, 50);
    // The changed first value is sent in a list one short of two rectangles. Such a list is
    // ignored as a whole: the bounds stay, and no partial rectangle is applied.
    object_attr_setvalueof(v->wind, gensym("devicerects"), 7, rects);
    EXPECT_EQ(w->component->getBounds(), juce::Rectangle<int>(30, 20, 200, 100));
    object_method(v->wind, gensym("invis"));
    EXPECT_FALSE(w->component->isOnDesktop());
    // Hiding the window also takes the frame out of it, so the component holds no content when the
    // view is freed next.
    EXPECT_EQ(w->component->content(), nullptr);
    object_free(view);
}

// Places the lens by hand over a point of the canvas and looks at the extra view it makes there:
// its zoom, its lock and its end.
TEST_F(PatcherWindow, TheMagnifierShowsTheCanvasUnderTheMouseAtTwiceTheSize) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    auto *magnifier = static_cast<t_magnifier *>(object_new(gensym("nobox"), gensym("magnifier")));
    ASSERT_NE(magnifier, nullptr);
    ASSERT_NE(magnifier->component, nullptr);
    tessel::patcherview::PatcherMagnifierComponent &lens = *magnifier->component;
    EXPECT_EQ(lens.settingsButton().getBounds(), juce::Rectangle<int>(171, 171, 14, 14));
    object_method(magnifier, gensym("toggle"));
    EXPECT_TRUE(lens.isOnDesktop());
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    // The position is given in screen coordinates, so the test does not depend on where the real
    // pointer is.
    lens.updateAt(canvas->getScreenBounds().getTopLeft() + juce::Point<int>(80, 60));
    ASSERT_EQ(lens.magnified(), canvas);
    t_object *lensView = lens.lensView();
    ASSERT_NE(lensView, nullptr);
    EXPECT_EQ(magnifier->patcherview, view_);
    t_rect shown{0, 0, 0, 0};
    // At a zoom of 2 the lens's view sees 100 canvas units in a glass 200 pixels wide. The
    // tolerances leave room for rounding to whole pixels.
    object_attr_get_rect(lensView, gensym("visiblecanvasrect"), &shown);
    EXPECT_NEAR(shown.width, 100, 1) << "half the lens: twice the size";
    EXPECT_NEAR(object_attr_getfloat(lensView, gensym("zoomfactor")), 2.0, 0.05);

    // The lock goes both ways, without a loop.
    object_method(view_, gensym("setlocked"), reinterpret_cast<void *>(1));
    // The lock is set once from each side and read on the other. If each side answered a change
    // with another change, the two views would call each other without end.
    EXPECT_EQ(object_attr_getlong(lensView, gensym("locked")), 1);
    object_method(lensView, gensym("setlocked"), nullptr);
    EXPECT_EQ(object_attr_getlong(view_, gensym("locked")), 0);
    tessel::test::saveSnapshot(lens, "lens");

    // Hiding the magnified view lets the lens go; toggling again removes it.
    object_method(view_, gensym("invis"));
    // The lens view belongs to the magnified view's patcher and is freed when that view hides,
    // while the lens itself stays on the desktop until it is toggled.
    EXPECT_EQ(lens.lensView(), nullptr) << "the lens view is freed";
    EXPECT_EQ(magnifier->patcherview, nullptr);
    object_method(magnifier, gensym("toggle"));
    EXPECT_FALSE(lens.isOnDesktop());
    object_free(magnifier);
}

// In this mode the lens shows what lies below its own centre and not what lies under the mouse, so
// it is dragged over the canvas and compared with the canvas point there.
TEST_F(PatcherWindow, UnderTheMagnifierTheLensShowsWhatLiesBelowItsCentreWhenDragged) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    auto *magnifier = static_cast<t_magnifier *>(object_new(gensym("nobox"), gensym("magnifier")));
    ASSERT_NE(magnifier, nullptr);
    tessel::patcherview::PatcherMagnifierComponent &lens = *magnifier->component;
    object_method(magnifier, gensym("toggle"));
    ASSERT_TRUE(lens.isOnDesktop());

    // The settings button's menu: the third mode.
    tessel::test::later([] {
        // Runs while the settings menu is open. From no highlight, three Down keys land on the
        // third item, and Return chooses it.
        if (auto *menu = juce::Component::getCurrentlyModalComponent()) {
            for (int k = 0; k < 3; ++k) menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
            menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        }
    });
    tessel::test::clickAt(lens, lens.settingsButton().getScreenBounds().getCentre(),
                          juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(40);
    ASSERT_EQ(lens.mode(), tessel::patcherview::PatcherMagnifierComponent::kUnderMagnifier);

    // Dragged by its glass so that its centre lies over the canvas.
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    const juce::Point<int> target = canvas->getScreenBounds().getTopLeft() + juce::Point<int>(120, 100);
    // Grabs the glass 30 left of and above its centre. The offset from that point to the centre is
    // (30, 30), so releasing at target minus offset brings the centre onto the target.
    const juce::Point<int> grab = lens.getScreenBounds().getCentre() + juce::Point<int>(-30, -30);
    const juce::Point<int> offset = lens.getScreenBounds().getCentre() - grab;
    tessel::test::dragAt(lens, grab, target - offset, juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(40);
    EXPECT_NEAR(lens.getScreenBounds().getCentreX(), target.x, 2);
    EXPECT_NEAR(lens.getScreenBounds().getCentreY(), target.y, 2);
    ASSERT_EQ(lens.magnified(), canvas) << "what lies under the lens's own centre";
    t_rect shown{0, 0, 0, 0};
    object_attr_get_rect(lens.lensView(), gensym("visiblecanvasrect"), &shown);
    double cx = 0, cy = 0;
    // The screen coordinates travel as numbers cast to pointers, and the answer is written to the
    // two doubles. The middle of the visible rectangle must agree with it within 2 units.
    object_method(view_, gensym("screentocanvas"), reinterpret_cast<void *>(intptr_t(target.x)),
                  reinterpret_cast<void *>(intptr_t(target.y)), &cx, &cy);
    EXPECT_NEAR(shown.x + shown.width / 2, cx, 2) << "centred on the point under the lens";
    EXPECT_NEAR(shown.y + shown.height / 2, cy, 2);
    object_method(magnifier, gensym("toggle"));
    object_free(magnifier);
}

// An owner of a patcher holder that answers as the test sets.
struct HolderOwner {
    // Holds nothing but the object header; what the owner answers is kept in the globals below, so
    // a test can change the answer without reaching the object.
    t_object ob;
};
// Shared by the holder tests. A test that sets the count or the options puts them back to 0, since
// the next holder would otherwise be made with them.
t_atom gClickAnswer, gKeyAnswer;
t_atom_long gSpecialCount = 0, gHolderOptions = 0;
std::vector<std::string> gHolderCalls;

// One function answers all of the holder's messages and tells them apart by their name. It records
// the call first, even when there is no place for an answer. For invisaction and trackaction it
// leaves the answer atom untouched, and the key test below takes that as no caption.
t_max_err holderOwnerAnswer(HolderOwner *, t_symbol *s, t_atom_long, t_atom *, t_atom *rv) {
    gHolderCalls.push_back(s->s_name);
    if (!rv) return KERNEL_ERR_NONE;
    if (s == gensym("clickaction")) *rv = gClickAnswer;
    else if (s == gensym("keyaction")) *rv = gKeyAnswer;
    else if (s == gensym("caption")) atom_setsym(rv, gensym("the pad"));
    else if (s == gensym("specialcount")) atom_setlong(rv, gSpecialCount);
    else if (s == gensym("holderoptions")) atom_setlong(rv, gHolderOptions);
    return KERNEL_ERR_NONE;
}

t_class *holderOwnerClass() {
    // Registered once and shared by the tests that make an owner. Every message in the list goes
    // to the same function, which hands its answer back through an atom.
    static t_class *c = [] {
        t_class *k = class_new("pw_holderowner", nullptr, nullptr, int32_t(sizeof(HolderOwner)), nullptr, 0);
        for (const char *m : {"clickaction", "invisaction", "trackaction", "specialcount", "keyaction", "caption",
                              "holderoptions"})
            class_addmethod(k, reinterpret_cast<method>(holderOwnerAnswer), m, ATOMTYPE_GIMMEBACK, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The holder's messages answer for its window: its content rectangle
// inside the border, its focus component and its desktop peer, and that it
// paints its own background; a null place to fill is left alone.
TEST_F(PatcherWindow, TheHoldersMessagesAnswerForItsWindow) {
    t_object *p = make(editorPatcher({tessel::test::padBoxJson("pad", 40, 40, 60, 60)}));
    ASSERT_NE(p, nullptr);
    t_object *held = viewWithoutWindow(p);
    ASSERT_NE(held, nullptr);
    auto *owner = static_cast<t_object *>(object_alloc(holderOwnerClass()));
    // The holder takes three objects: the view it shows, a second view, and the owner it asks.
    // Here the held view stands in both of the first two places.
    t_atom three[3];
    atom_setobj(three, held);
    atom_setobj(three + 1, held);
    atom_setobj(three + 2, owner);
    auto *holder = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcherholder"), 3, three));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(holder, gensym("paintsbackground"))), 1);
    // What is set must come back unchanged. The rectangle is that of the content, and it is set
    // before the window is shown, so it cannot come from a window on the desktop.
    t_rect set{120, 140, 300, 200}, got{};
    object_method(holder, gensym("setrect"), &set);
    object_method(holder, gensym("getrect"), &got);
    EXPECT_EQ(got.x, 120);
    EXPECT_EQ(got.y, 140);
    EXPECT_EQ(got.width, 300);
    EXPECT_EQ(got.height, 200);
    object_method(holder, gensym("vis"));
    tessel::test::runFor(30);
    void *focus = nullptr, *peer = nullptr;
    object_method(holder, gensym("getdefaultfocuscomponent"), &focus);
    object_method(holder, gensym("getcomponentpeer"), &peer);
    // The message hands out a juce::Component pointer as void, so it must be cast back to exactly
    // that type before dynamic_cast can tell whether it is the holder's window.
    auto *window = dynamic_cast<tessel::patcherview::JPatcherHolderComponent *>(static_cast<juce::Component *>(focus));
    ASSERT_NE(window, nullptr) << "the window itself takes the focus";
    EXPECT_EQ(peer, window->getPeer()) << "shown, it has its desktop peer";
    // The three messages that fill in a place must accept a null one, and settitle must manage
    // without an argument; reaching the lines below is the whole check.
    object_method(holder, gensym("getrect"), nullptr);
    object_method(holder, gensym("getdefaultfocuscomponent"), nullptr);
    object_method(holder, gensym("getcomponentpeer"), nullptr);
    object_method(holder, gensym("settitle"));
    object_method(holder, gensym("invis"));
    tessel::test::runFor(10);
    EXPECT_FALSE(window->isOnDesktop());
    // The holder goes first, because it refers to the view and the owner; those are freed once
    // nothing uses them any more.
    object_free(holder);
    object_free(held);
    object_free(owner);
}

// The owner's number decides what becomes of a click: 0 swallows it, and -1 passes it on to the
// box, which then hears a mousedown and a mouseup, 2 calls. An answer of "-1" as text counts as
// the number.
TEST_F(PatcherWindow, TheHolderAsksItsOwnerWhatAClickOnABoxDoes) {
    t_object *p = make(editorPatcher({tessel::test::padBoxJson("pad", 40, 40, 60, 60)}));
    ASSERT_NE(p, nullptr);
    t_object *held = viewWithoutWindow(p);
    ASSERT_NE(held, nullptr);
    // Locked, so that a click plays the pad. In an unlocked view the same click would select the
    // box.
    object_method(held, gensym("setlocked"), reinterpret_cast<void *>(1));
    auto *owner = static_cast<t_object *>(object_alloc(holderOwnerClass()));
    t_atom three[3];
    atom_setobj(three, held);
    // open() is not called in this test, so view_ is still null and the held view is used in the
    // second place too.
    atom_setobj(three + 1, view_ ? view_ : held);
    atom_setobj(three + 2, owner);
    auto *holder = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcherholder"), 3, three));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jpatcherholder"), 2, three), nullptr) << "three objects or none";
    object_method(holder, gensym("vis"));
    tessel::test::runFor(60);
    tessel::patcherview::BoxComponent *pad = tessel::test::boxComponentOf(p, "pad");
    ASSERT_NE(pad, nullptr);
    const juce::Point<int> at = pad->getScreenBounds().getCentre();

    struct Case {
        t_atom answer;
        size_t padCalls;
    };
    t_atom swallow, pass, asText;
    atom_setlong(&swallow, 0);
    atom_setlong(&pass, -1);
    atom_setsym(&asText, gensym("-1"));
    for (const Case &c : {Case{swallow, 0}, Case{pass, 2}, Case{asText, 2}}) {
        // Cleared in every round, so the count is that of the one click that follows.
        tessel::test::padCalls().clear();
        gClickAnswer = c.answer;
        tessel::test::clickAt(*pad->getTopLevelComponent(), at, juce::ModifierKeys::leftButtonModifier);
        tessel::test::runFor(20);
        EXPECT_EQ(tessel::test::padCalls().size(), c.padCalls) << "mousedown and mouseup reach the box on -1";
    }
    t_atom bad;
    atom_setsym(&bad, gensym("nonsense"));
    tessel::test::ConsoleCapture console;
    // Text that is no number counts as 0, which swallows the click, and the console names it. The
    // capture is made just before the call, so the line it finds comes from this answer.
    EXPECT_EQ(tessel::patcherview::holderAnswerNumber(bad, gensym("clickaction")), 0);
    EXPECT_TRUE(console.mentions("nonsense: bad number"));
    // A float answer past the integer range saturates; NaN is 0.
    t_atom huge, nan;
    atom_setfloat(&huge, -1e300);
    atom_setfloat(&nan, std::nan(""));
    // A cast of such a double to an integer is undefined in C++, so the range must be checked
    // before the conversion: -1e300 becomes the smallest integer, and NaN becomes 0.
    EXPECT_EQ(tessel::patcherview::holderAnswerNumber(huge, gensym("clickaction")), INT64_MIN);
    EXPECT_EQ(tessel::patcherview::holderAnswerNumber(nan, gensym("clickaction")), 0);
    object_free(holder);
    object_free(held);
    object_free(owner);
}

// Drives the holder's click screen with keys. A key that the owner answers with a box makes that
// box hot and puts a button with the special count on it; Tab and a later hover take this away
// again.
TEST_F(PatcherWindow, AKeyTheHolderOwnerAnswersWithABoxMakesItHotWithItsNumberedButton) {
    t_object *p = make(editorPatcher({tessel::test::padBoxJson("pad", 40, 60, 60, 40)}));
    ASSERT_NE(p, nullptr);
    t_object *held = viewWithoutWindow(p);
    ASSERT_NE(held, nullptr);
    object_method(held, gensym("setlocked"), reinterpret_cast<void *>(1));
    auto *owner = static_cast<t_object *>(object_alloc(holderOwnerClass()));
    t_atom three[3];
    atom_setobj(three, held);
    atom_setobj(three + 1, held);
    atom_setobj(three + 2, owner);
    // The holder asks for its options while it is being made, so they are set just before and
    // cleared right after.
    gHolderOptions = tessel::patcherview::JPatcherHolderComponent::kFixedAspect;
    auto *holder = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcherholder"), 3, three));
    gHolderOptions = 0;
    ASSERT_NE(holder, nullptr);
    object_method(holder, gensym("vis"));
    tessel::test::runFor(60);
    tessel::patcherview::BoxComponent *pad = tessel::test::boxComponentOf(p, "pad");
    ASSERT_NE(pad, nullptr);
    auto *window = dynamic_cast<tessel::patcherview::JPatcherHolderComponent *>(pad->getTopLevelComponent());
    ASSERT_NE(window, nullptr);
    tessel::patcherview::PatcherClickScreen &screen = window->screen();

    t_object *box = tessel::test::boxOf(p, "pad");
    atom_setobj(&gKeyAnswer, box);
    gSpecialCount = 3;
    // The result tells whether the key was used up: true when it makes a new box hot, false when
    // the same box is answered again and nothing changes.
    EXPECT_TRUE(screen.keyPressed(juce::KeyPress('a'))) << "a new hot box handles the key";
    EXPECT_EQ(screen.hotBox(), box);
    EXPECT_EQ(screen.caption(), gensym("the pad"));
    tessel::patcherview::PrototypeButtonComponent *button = screen.prototypeButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->count(), 3);
    EXPECT_EQ(button->colour(), juce::Colour(102, 124, 46));
    tessel::test::runFor(20);
    // The button's centre lies on the top edge of the box, half above and half below it, and in
    // the middle of its width.
    EXPECT_NEAR(button->getScreenBounds().getCentreY(), pad->getScreenY(), 1) << "astride the box's top edge";
    EXPECT_NEAR(button->getScreenBounds().getCentreX(), pad->getScreenBounds().getCentreX(), 1);
    EXPECT_FALSE(screen.keyPressed(juce::KeyPress('b'))) << "the same box again: not handled";

    atom_setlong(&gKeyAnswer, 0);
    EXPECT_FALSE(screen.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_EQ(screen.prototypeButton(), nullptr) << "the tab key takes the button away";
    EXPECT_EQ(screen.hotBox(), nullptr);

    // A move over the box right after a key changes nothing; a later one
    // asks the owner what hovering does.
    atom_setobj(&gKeyAnswer, box);
    // Makes the box hot again and starts the quiet time in which mouse moves are ignored. The
    // recorded calls are cleared afterwards, so that only those caused by the moves are counted.
    screen.keyPressed(juce::KeyPress('c'));
    gHolderCalls.clear();
    const juce::Point<int> over = pad->getScreenBounds().getCentre();
    tessel::test::moveAt(*window, over);
    EXPECT_EQ(std::count(gHolderCalls.begin(), gHolderCalls.end(), "trackaction"), 0);
    EXPECT_EQ(screen.hotBox(), box);
    // Waits twice the quiet time. The second move goes 2 pixels further, because a move to the
    // same spot might not count as one.
    tessel::test::runFor(2 * tessel::patcherview::PatcherClickScreen::kKeyQuietMs);
    tessel::test::moveAt(*window, over + juce::Point<int>(2, 0));
    EXPECT_EQ(std::count(gHolderCalls.begin(), gHolderCalls.end(), "trackaction"), 1);
    EXPECT_EQ(screen.hotBox(), nullptr) << "no caption answered: nothing is hot";

    // With a fixed aspect, the rectangle set gives the ratio the user keeps.
    ASSERT_NE(window->aspectConstrainer(), nullptr);
    t_rect r{100, 100, 300, 150};
    object_method(holder, gensym("setrect"), &r);
    // The ratio is that of the whole window, border included, so it is compared with the window's
    // own size and not with 300 / 150 = 2. The rectangle read back is the content's and is still
    // 300 by 150.
    EXPECT_NEAR(window->aspectConstrainer()->getFixedAspectRatio(),
                double(window->getWidth()) / double(window->getHeight()), 1e-9);
    t_rect back{0, 0, 0, 0};
    object_method(holder, gensym("getrect"), &back);
    EXPECT_EQ(back.width, 300);
    EXPECT_EQ(back.height, 150);
    gSpecialCount = 0;
    object_free(holder);
    object_free(held);
    object_free(owner);
}

} // namespace

namespace {

// Narrows and widens the window and compares the menu bar's names. The full list is taken first,
// as the order and number that nothing may change.
TEST_F(PatcherWindow, ANarrowedWindowFoldsItsRightmostMenusIntoAMoreMenuAndAWideOneTakesThemBack) {
    open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    auto *top = dynamic_cast<juce::DocumentWindow *>(&window());
    ASSERT_NE(top, nullptr);
    auto *bar = dynamic_cast<juce::MenuBarComponent *>(top->getMenuBarComponent());
    ASSERT_NE(bar, nullptr) << "the window carries the application's menus";
    juce::MenuBarModel *model = bar->getModel();
    ASSERT_NE(model, nullptr);
    const juce::StringArray wide = model->getMenuBarNames();
    ASSERT_GT(wide.size(), 3);
    ASSERT_FALSE(wide.contains(">>"));
    // Adds up the widths as the bar's look and feel would draw the names at this moment, the ">>"
    // menu included.
    auto barWidth = [&] {
        int sum = 0;
        const juce::StringArray names = model->getMenuBarNames();
        for (int i = 0; i < names.size(); ++i) sum += bar->getLookAndFeel().getMenuBarItemWidth(*bar, i, names[i]);
        return sum;
    };

    top->setSize(230, top->getHeight());
    tessel::test::runFor(30);
    const juce::StringArray narrow = model->getMenuBarNames();
    ASSERT_FALSE(narrow.isEmpty());
    EXPECT_EQ(narrow[narrow.size() - 1], ">>") << "the menus that do not fit go into \">>\"";
    EXPECT_LE(barWidth(), 230) << "the bar keeps to one line";
    EXPECT_EQ(narrow[0], wide[0]) << "the leftmost menus stay";
    juce::StringArray folded;
    // The folding menu is the last one on the bar, so its index is the number of names minus 1.
    // Its entries are the names of the menus that were folded away.
    const juce::PopupMenu more = model->getMenuForIndex(narrow.size() - 1, ">>");
    for (juce::PopupMenu::MenuItemIterator it(more); it.next();) folded.add(it.getItem().text);
    ASSERT_FALSE(folded.isEmpty());
    EXPECT_EQ(folded[folded.size() - 1], wide[wide.size() - 1]) << "\">>\" holds the rightmost menus in their order";
    // The ">>" itself is not one of the application's menus and is taken off the sum: with 8 menus
    // and 3 names left on the bar, 2 are real ones and 6 must be folded.
    EXPECT_EQ(narrow.size() - 1 + folded.size(), wide.size()) << "no menu is lost";

    top->setSize(1200, top->getHeight());
    tessel::test::runFor(30);
    EXPECT_EQ(model->getMenuBarNames(), wide) << "widened, every menu is back and \">>\" is gone";
}

} // namespace

namespace {

// The system's pointer moved to the screen point, as the user moves it: the
// window hears it from the display, and the toolkit's own pointer position
// follows.
void warpPointer(juce::Point<int> screen) {
    // A connection of its own, opened and closed for the one move. Without a display the function
    // does nothing. With None as the source window the move does not depend on where the pointer
    // was, and XSync makes sure it has happened before the connection closes.
    Display *d = XOpenDisplay(nullptr);
    if (!d) return;
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, screen.x, screen.y);
    XSync(d, False);
    XCloseDisplay(d);
}

// Uses the real pointer, because the toolbar's coming and going follows the pointer's position and
// not just the events sent to the window.
TEST_F(PatcherWindow, UnpinningTheTopToolbarOverTabsLeavesTheTabsToBeClicked) {
    const std::string inside = ", \"patcher\": {\"showontab\": 1, \"title\": \"inner\", \"boxes\": [], \"lines\": []}";
    open(editorPatcher({objectBox("s", "p inner", 20, 20, inside.c_str())}));
    ASSERT_NE(frame_, nullptr);
    tessel::patcherview::PatcherTabbedComponent *tabs = frame_->tabbedComponent();
    ASSERT_NE(tabs, nullptr);
    const int inner = tabs->getTabNames().indexOf("inner");
    ASSERT_GE(inner, 0);
    juce::TabBarButton *button = tabs->getTabbedButtonBar().getTabButton(inner);
    ASSERT_NE(button, nullptr);

    // Kept so that the pointer can be put back at the end; a pointer left on the window could
    // reveal toolbars or captions in the tests that follow.
    const juce::Point<int> pointerBefore = juce::Desktop::getMousePosition();
    // The user unpins the toolbar with its pin, comes back to the top edge,
    // which shows it again, and goes for the tab.
    ASSERT_NE(toolbar(Toolbar::kTop).pin(), nullptr);
    tessel::test::clickAt(window(), toolbar(Toolbar::kTop).pin()->getScreenBounds().getCentre(),
                          juce::ModifierKeys::leftButtonModifier);
    tessel::test::settleAnimations();
    ASSERT_FALSE(toolbar(Toolbar::kTop).isPinned());
    // Two pixels below the frame's top edge, close enough to count as an approach, and 150 to the
    // right, past the left toolbar.
    const juce::Point<int> edge = frame_->getScreenBounds().getTopLeft() + juce::Point<int>(150, 2);
    warpPointer(edge);
    tessel::test::runFor(300);
    tessel::test::settleAnimations();
    ASSERT_TRUE(toolbar(Toolbar::kTop).isShown()) << "the top edge shows the unpinned toolbar";
    const juce::Point<int> at = button->getScreenBounds().getCentre();
    warpPointer(at);
    // Gives the revealed bar time to notice that the pointer has left it and to slide away. The
    // move by one pixel then makes the window hear the pointer once more at its new place.
    tessel::test::runFor(600);
    warpPointer(at + juce::Point<int>(1, 0));
    tessel::test::settleAnimations();
    // Asks which component would get a click at this point. It may be the tab's button or a part
    // inside it; anything else would mean that the toolbar still covers the tab.
    juce::Component *hit = window().getComponentAt(window().getLocalPoint(nullptr, at));
    EXPECT_TRUE(hit == button || (hit && button->isParentOf(hit))) << "the pointer on the tab reaches the tab";
    tessel::test::clickAt(window(), at, juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(40);
    EXPECT_EQ(tabs->getCurrentTabIndex(), inner) << "and a click selects it";
    warpPointer(pointerBefore);
}

} // namespace

namespace {

// The state while the menu is open is observed from inside the call that would pop it up, because
// from outside that moment cannot be seen.
TEST_F(PatcherWindow, AToolbarMenuShowsItsButtonPressedWhileOpenAndTicksNoneOfItsItems) {
    open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    // Goes through all the items without stopping, so the last menu button of the top toolbar is
    // the one tested.
    PatcherToolbarItemComponent *button = nullptr;
    for (PatcherToolbarItemComponent *item : toolbar(Toolbar::kTop).items())
        if (item->entry() && item->entry()->menu) button = item;
    ASSERT_NE(button, nullptr) << "the top toolbar has a menu button";
    t_jmenu *menu = button->entry()->menu;
    ASSERT_NE(menu->native, nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    frame_->refreshToolbars();
    ASSERT_TRUE(button->isEnabled());
    // What the menu shows when it pops up, seen where the menu is handed to
    // the toolkit; nothing is chosen.
    static PatcherToolbarItemComponent *shownFor;
    // Static, since the tracker is a lambda without captures and can reach nothing local. The
    // values are reset before use, as statics keep theirs from one run of the test to the next.
    static bool sawOpen, pressed;
    static std::vector<int> ticked;
    shownFor = button;
    sawOpen = pressed = false;
    ticked.clear();
    tessel::runtime::setPopupTracker([](t_sysmenu *shown, int, int) -> int32_t {
        sawOpen = shownFor->menuOpen();
        pressed = shownFor->toggledOn();
        for (size_t i = 0; i < shown->items.size(); ++i)
            if (shown->items[i].checked) ticked.push_back(int(i));
        // Zero means that nothing was chosen, so the menu closes without running a command.
        return 0;
    });
    tessel::test::clickAt(window(), button->getScreenBounds().getCentre(), juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(40);
    ASSERT_TRUE(sawOpen) << "the press opens the menu";
    EXPECT_TRUE(pressed) << "its button shows on while the menu is open";
    EXPECT_TRUE(ticked.empty()) << "no item of the menu is ticked; the first was: " << (ticked.empty() ? -1 : ticked[0]);
    EXPECT_FALSE(button->toggledOn()) << "and off once it closes";
    // The tracker replaces the popup for the whole program, so it is taken out again before the
    // next test opens a menu.
    tessel::runtime::setPopupTracker(nullptr);
}

} // namespace

namespace {

TEST_F(PatcherWindow, TheFindBarKeepsEveryOptionWithinReachOnceResultsShow) {
    // The sample's window size, with boxes to find.
    std::string json = editorPatcher({objectBox("a", "sel 1", 40, 40), objectBox("b", "t s", 40, 100)});
    // Swaps the rectangle in the JSON text; 26 is the length of the text being replaced. The
    // window becomes 520 wide, too narrow for the find bar to show its results and all its options
    // together.
    json.replace(json.find("[60.0, 60.0, 420.0, 280.0]"), 26, "[80.0, 80.0, 520.0, 360.0]");
    open(json);
    ASSERT_NE(frame_, nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    ASSERT_NE(window().getPeer(), nullptr);
    window().getPeer()->handleKeyPress(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f'));
    tessel::test::runFor(300);
    tessel::uikit::FindComponent &bar = frame_->findComponent();
    ASSERT_TRUE(frame_->isFindBarShown());
    // Typed through the window, so the text has to arrive in the find field by focus. The letter s
    // occurs in "sel 1" and in "t s", hence the two matches.
    tessel::test::typeText(window(), "s");
    tessel::test::drainQueue();
    tessel::test::runFor(20);
    ASSERT_TRUE(bar.resultText(1).isNotEmpty()) << "results show";
    EXPECT_EQ(bar.resultText(1), "2 matches");
    juce::StringArray inMenu;
    const juce::PopupMenu offered = bar.hiddenOptionsMenu();
    for (juce::PopupMenu::MenuItemIterator it(offered); it.next();) inMenu.add(it.getItem().text);
    for (const char *option : {"Class", "Text", "Name", "Aa", "Whole"}) {
        juce::Button &b = bar.button(option);
        // Counts as shown only when the button lies wholly inside the bar. The comparison below
        // holds when exactly one of the two is true, so an option that is in both places fails
        // just like one that is in neither.
        const bool shown = b.isVisible() && bar.getLocalBounds().contains(b.getBounds());
        EXPECT_TRUE(shown != inMenu.contains(option))
            << option << ": on the bar or in its menu, at a bar " << bar.getWidth() << " wide";
    }
    ASSERT_FALSE(inMenu.isEmpty()) << "a bar this narrow has no room for all of them";
    tessel::test::saveSnapshot(window(), "find bar with results");
    juce::Button &more = bar.button("...");
    EXPECT_TRUE(more.isVisible());
    EXPECT_TRUE(bar.getLocalBounds().contains(more.getBounds()));
    EXPECT_FALSE(more.getBounds().intersects(bar.textField().getBounds()));

    // The menu's button offers them, ticked as they are; a choice turns the
    // option over and searches again.
    const juce::String last = inMenu[inMenu.size() - 1];
    const bool before = bar.button(last.toRawUTF8()).getToggleState();
    tessel::test::later([] {
        if (auto *shown = juce::Component::getCurrentlyModalComponent()) {
            shown->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
            shown->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        }
    });
    // The keys are scheduled before this click because the click opens the menu and may wait for
    // it.
    tessel::test::clickAt(window(), more.getScreenBounds().getCentre(), juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(40);
    EXPECT_NE(bar.button(last.toRawUTF8()).getToggleState(), before) << last << " chosen from the menu";
}

} // namespace

namespace {

// The span of brightness (0 to 255) over the component's pixels: a label
// that can be read stands out from what it lies on.
int brightnessSpan(juce::Component &c) {
    // Draws the component into an image at its own scale, so nothing on the screen in front of it
    // can disturb the result. A border of 3 pixels is left out, so that the tab's outline does not
    // count as contrast.
    const juce::Image image = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    int lo = 255, hi = 0;
    for (int y = 3; y < image.getHeight() - 3; ++y)
        for (int x = 3; x < image.getWidth() - 3; ++x) {
            const int v = int(image.getPixelAt(x, y).getPerceivedBrightness() * 255.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // A component of one colour gives 0. One of 6 pixels or less in width or height has no pixels
    // inside the border, and the start values then give 0 - 255 = -255, which passes no threshold.
    return hi - lo;
}

// The root patcher's tab and one more give a front tab and one behind it. Both must span at least
// 100 of the 255 steps between their darkest and brightest pixel.
TEST_F(PatcherWindow, BothTheFrontTabsAndTheOtherTabsLabelsStandOutFromTheirTabs) {
    const std::string inside = ", \"patcher\": {\"showontab\": 1, \"title\": \"inner\", \"boxes\": [], \"lines\": []}";
    open(editorPatcher({objectBox("s", "p inner", 20, 20, inside.c_str())}));
    ASSERT_NE(frame_, nullptr);
    tessel::patcherview::PatcherTabbedComponent *tabs = frame_->tabbedComponent();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->getNumTabs(), 2);
    tessel::test::runFor(40);
    for (int i = 0; i < tabs->getNumTabs(); ++i) {
        juce::TabBarButton *tab = tabs->getTabbedButtonBar().getTabButton(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_GE(brightnessSpan(*tab), 100) << (tab->isFrontTab() ? "the front tab " : "another tab ")
                                             << tab->getButtonText();
    }
    tessel::test::saveSnapshot(window(), "tabs");
}

} // namespace

namespace {

// Searches the desktop's windows for a lens, because the button makes the magnifier itself and the
// test holds no pointer to it. Null means that no lens is shown.
tessel::patcherview::PatcherMagnifierComponent *shownLens() {
    auto &desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto *lens = dynamic_cast<tessel::patcherview::PatcherMagnifierComponent *>(desktop.getComponent(i)))
            if (lens->isOnDesktop()) return lens;
    return nullptr;
}

TEST_F(PatcherWindow, TheMagnifierButtonOpensTheLensBesideTheMouseAndOnTheScreen) {
    open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    // This position is chosen so that the lens would run off the screen if it were simply put
    // beside the mouse without a look at the screen's edges.
    window().setTopLeftPosition(600, 10); // near the top and the right of the screen
    window().toFront(true);
    tessel::test::runFor(40);
    frame_->refreshToolbars();
    PatcherToolbarItemComponent *button = frame_->findToolbarItem(gensym("magnifier"));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(shownLens(), nullptr);
    const juce::Point<int> pointerBefore = juce::Desktop::getMousePosition();
    const juce::Point<int> at = button->getScreenBounds().getCentre();
    // The lens is placed by the system's pointer, so the real one is moved onto the button before
    // the click is sent.
    warpPointer(at);
    tessel::test::runFor(20);
    tessel::test::clickAt(window(), at, juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(40);
    tessel::patcherview::PatcherMagnifierComponent *lens = shownLens();
    ASSERT_NE(lens, nullptr) << "the button opens the lens";
    const juce::Rectangle<int> placed = lens->getScreenBounds();
    const juce::Displays::Display *screen = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(at);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->userArea.contains(placed)) << "on the screen: " << placed.toString() << " in "
                                                   << screen->userArea.toString();
    // Level with the mouse means that the pointer's y falls within the lens's height. Together
    // with the check that the lens does not contain the point, this leaves only a place to the
    // left or the right.
    EXPECT_TRUE(at.y >= placed.getY() && at.y < placed.getBottom()) << "level with the mouse";
    EXPECT_FALSE(placed.contains(at)) << "beside it, leaving the spot it magnifies in sight";
    tessel::test::clickAt(window(), at, juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(20);
    EXPECT_EQ(shownLens(), nullptr) << "a second click takes it away";
    warpPointer(pointerBefore);
}

} // namespace

namespace {

// Select All depends on there being something to select and on the view being unlocked, and both
// conditions are tried one at a time.
TEST_F(PatcherWindow, SelectAllIsOfferedWithBoxesAndCtrlASelectsThemAll) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40), objectBox("b", "t i", 40, 100)}));
    ASSERT_NE(frame_, nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    EXPECT_TRUE(menuItemEnabled("editmenu", "selectall")) << "two boxes to select";
    window().getPeer()->handleKeyPress(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 'a'));
    tessel::test::runFor(40);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    EXPECT_EQ(canvas->boxSelection.getNumSelected(), 2);

    object_method(view_, gensym("setlocked"), reinterpret_cast<void *>(1));
    EXPECT_FALSE(menuItemEnabled("editmenu", "selectall")) << "nothing to select in a locked view";
    object_method(view_, gensym("setlocked"), reinterpret_cast<void *>(0));
    // Made and shown by hand and not with open(), so that view_ stays with the first patcher; the
    // menu is asked for the empty patcher's own view instead.
    t_object *empty = make(editorPatcher({}));
    object_method(empty, gensym("vis"));
    tessel::test::runFor(40);
    // Shows that the item is in the menu for this view, so that the false below means greyed and
    // not absent.
    ASSERT_NE(tessel::test::menuItemOf("editmenu", "selectall", tessel::test::firstView(empty)), nullptr);
    EXPECT_FALSE(tessel::test::menuItemEnabled("editmenu", "selectall", tessel::test::firstView(empty)))
        << "nor in an empty patcher";
}

} // namespace

namespace {

// Tries two ways into an oversized window: the rectangle saved in the patcher and a setrect sent
// later.
TEST_F(PatcherWindow, AWindowTooLargeToPaintIsHeldToTheLargestSizeAndTheConsoleSaysSo) {
    tessel::test::ConsoleCapture console;
    std::string json = editorPatcher({objectBox("a", "t b", 40, 40)});
    json.replace(json.find("[60.0, 60.0, 420.0, 280.0]"), 26, "[10.0, 10.0, 25000.0, 25000.0]");
    open(json);
    ASSERT_NE(frame_, nullptr);
    tessel::test::runFor(100); // the first paints
    using Window = tessel::patcherview::TesselTopLevelWindow;
    EXPECT_LE(window().getWidth(), Window::kLargestSide);
    EXPECT_LE(window().getHeight(), Window::kLargestSide);
    // The limit must shrink the window no further than needed; a fall back to some small default
    // size would pass the two checks above but not this one.
    EXPECT_GT(window().getWidth(), 1000) << "still as large as it may be";
    EXPECT_TRUE(console.mentions("held to")) << "the console says why the window is smaller";

    t_rect wide{10, 10, 30000, 300};
    // Sent to the window object and not to the view, so it does not pass through the view's rect
    // attribute.
    object_method(window().getPeer() ? static_cast<t_object *>(tessel::patcherview::asView(view_)->wind) : nullptr,
                  gensym("setrect"), &wide);
    tessel::test::runFor(40);
    EXPECT_LE(window().getWidth(), Window::kLargestSide) << "a rectangle set later is held too";
}

} // namespace

namespace {

TEST_F(PatcherWindow, EveryButtonOfTheShippedToolbarsHasAnIconToDraw) {
    // The toolbars of the patcher windows and of the application's own
    // windows (the Preferences and the File Preferences windows).
    for (const char *id : {"patchertoptoolbar", "patcherlefttoolbar", "patcherstatusbar", "preferencestoolbar",
                           "filepreferencestoolbar", "tesselwindowtoolbar", "tesselconsoletoolbar"}) {
        // Looks the toolbars up by id in what the start-up has read, so no window has to be
        // opened.
        t_toolbar *bar = toolbar_lookup(gensym(id));
        ASSERT_NE(bar, nullptr) << id;
        for (t_atom_long i = 0, n = linklist_getsize(bar->items); i < n; ++i) {
            auto *item = static_cast<t_toolbaritem *>(linklist_getindex(bar->items, i));
            if (!item || !item->command || item->menu) continue; // separators, menus and controls draw their own
            t_symbol *icon = item->command->icon;
            // Both a null symbol and an empty name count as no icon. The assertion comes before
            // the load, which would otherwise be given nothing to look for.
            ASSERT_TRUE(icon && *icon->s_name) << id << ": " << item->name->s_name << " names no icon";
            EXPECT_NE(tessel::patcherview::patchertoolbar_loadicon(icon), nullptr)
                << id << ": " << item->name->s_name << "'s " << icon->s_name << " does not load";
        }
    }
}

// Show Fonts (its key) opens the font panel on the two selected boxes: the
// size they do not share shows no selection, and a size chosen in its list
// changes both boxes in one step named Change Font, which one undo reverses.
TEST_F(PatcherWindow, TheFontPanelChangesTheSelectedBoxesFontInOneUndoableStep) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 10, 40, ", \"fontsize\": 10.0"),
                                      objectBox("b", "t b", 150, 40, ", \"fontsize\": 12.0")}));
    ASSERT_NE(frame_, nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    for (const char *id : {"a", "b"}) canvas->boxSelection.addToSelection(tessel::test::boxComponentOf(p, id));
    canvas->grabKeyboardFocus();
    tessel::test::pressKey(window(), juce::KeyPress('t', juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), 't'));
    // The panel may come up late, so the test waits in steps of 20 ms, at most 100 of them or
    // about two seconds, and goes on as soon as the window is there.
    for (int i = 0; i < 100 && !tessel::uikit::fontChooserWindow(); ++i) tessel::test::runFor(20);
    juce::DocumentWindow *chooser = tessel::uikit::fontChooserWindow();
    ASSERT_NE(chooser, nullptr) << "Ctrl+T shows the font panel";
    tessel::test::runFor(100);
    // Finds the panel's controls by their component names among the direct children of its
    // content; an unknown name gives null, and the assertion below stops the test.
    auto child = [&](const char *name) -> juce::Component * {
        for (juce::Component *c : chooser->getContentComponent()->getChildren())
            if (c->getName() == name) return c;
        return nullptr;
    };
    auto *sizes = dynamic_cast<juce::ListBox *>(child("sizes"));
    auto *styles = dynamic_cast<juce::ListBox *>(child("styles"));
    auto *sizeField = dynamic_cast<juce::TextEditor *>(child("size"));
    ASSERT_TRUE(sizes && styles && sizeField);
    EXPECT_EQ(sizes->getNumSelectedRows(), 0) << "the sizes differ";
    EXPECT_TRUE(sizeField->getText().isEmpty());
    EXPECT_EQ(styles->getSelectedRow(), 0) << "both plain";
    const int row18 = tessel::uikit::FontChooserComponent::sizeTexts().indexOf("18");
    ASSERT_GE(row18, 0);
    // A row that is scrolled out of view cannot be clicked, so it is brought into view first. Its
    // position is then asked for relative to the list box, which is what localPointToGlobal
    // expects.
    sizes->scrollToEnsureRowIsOnscreen(row18);
    tessel::test::runFor(40);
    const juce::Rectangle<int> r = sizes->getRowPosition(row18, true);
    tessel::test::clickAt(*chooser, sizes->localPointToGlobal(r.getCentre()), juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(60);
    // Read from the boxes themselves and not from the panel, so it shows what the patcher holds.
    auto size = [&](const char *id) { return object_attr_getfloat(tessel::test::boxOf(p, id), gensym("fontsize")); };
    EXPECT_EQ(size("a"), 18);
    EXPECT_EQ(size("b"), 18);
    t_object *controller = jpatcher_get_controller(p);
    ASSERT_FALSE(tessel::editing::undoSteps(controller).empty());
    EXPECT_EQ(tessel::editing::undoSteps(controller).back().name, "Change Font");
    tessel::test::saveSnapshot(*chooser, "font panel");
    // A single undo must bring back two different sizes, 10 and 12, which it can do only if both
    // changes were recorded in one step.
    jpatchercontroller_undo(controller);
    EXPECT_EQ(size("a"), 10);
    EXPECT_EQ(size("b"), 12);
    // The panel is one window for the whole program; closed here, it does not stay open for the
    // next test.
    tessel::uikit::fontChooserClose();
}

// Both items host a component of their own inside the toolbar, and the test clicks on those
// components and not on the items.
TEST_F(PatcherWindow, TheStatusBarsZoomMenuZoomsTheCanvasAndItsTransportItemRunsTheTransport) {
    t_object *p = open(editorPatcher({objectBox("a", "t b", 40, 40)}));
    ASSERT_NE(frame_, nullptr);
    PatcherToolbarItemComponent *zoomItem = toolbar(Toolbar::kBottom).findItem(gensym("zoommenu"));
    PatcherToolbarItemComponent *transportItem = toolbar(Toolbar::kBottom).findItem(gensym("transport"));
    ASSERT_NE(zoomItem, nullptr) << "the shipped status bar holds the zoom menu";
    ASSERT_NE(transportItem, nullptr) << "and the transport";
    auto *menu = dynamic_cast<tessel::inspector::ToolbarViewZoomMenuComponent *>(zoomItem->hostedComponent());
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(dynamic_cast<tessel::inspector::ToolbarTransportComponent *>(transportItem->hostedComponent()), nullptr);
    window().toFront(true);
    tessel::test::runFor(40);
    // The popup answered where it is handed to the toolkit: its sixth item.
    static int entries;
    // Set to 0 here as well, because the static keeps its value when the test is run again in the
    // same process.
    entries = 0;
    // Stands in for the popup: it counts the entries and answers 6, the id of the entry for 150
    // percent. The lambda has no captures, so the count is static.
    tessel::graphics::setPopupMenuTracker([](t_jpopupmenu *m, juce::Rectangle<int>) {
        for (juce::PopupMenu::MenuItemIterator it(m->menu); it.next();) ++entries;
        return 6;
    });
    tessel::test::clickAt(window(), menu->getScreenBounds().getCentre(), juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(40);
    tessel::graphics::setPopupMenuTracker(nullptr);
    EXPECT_EQ(entries, 9);
    // The view's attribute and the canvas's own zoom are both checked, since the first could
    // change without the second following.
    EXPECT_DOUBLE_EQ(object_attr_getfloat(view_, gensym("zoomfactor")), 1.5);
    auto *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    EXPECT_DOUBLE_EQ(canvas->zoom().zoom, 1.5) << "the canvas is zoomed";
    tessel::test::saveSnapshot(window(), "zoomed_150");

    t_itm *itm = itm_getfromarg(p, gensym(""));
    ASSERT_NE(itm, nullptr);
    // Brings the transport to a known stop first, so that the first click is sure to start it and
    // the second to stop it.
    itm_pause(itm);
    tessel::test::clickAt(window(), transportItem->hostedComponent()->getScreenBounds().getCentre(),
                          juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(40);
    EXPECT_NE(itm_getstate(itm), 0) << "the transport item starts the transport";
    tessel::test::clickAt(window(), transportItem->hostedComponent()->getScreenBounds().getCentre(),
                          juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(40);
    EXPECT_EQ(itm_getstate(itm), 0) << "and stops it";
}

} // namespace
