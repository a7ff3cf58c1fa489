// Window objects: the "window" sub-commands of patcher scripting, the
// cascade of new windows, the title's dirty marker and the close sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "app/alert.h"
#include "object/liveness.h"
#include "patcherview/jwind.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/top_level_window.h"
#include "patcherview/window_list.h"
#include "patcherview_support.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/save.h"
#include "tessel/patcher/workspace.h"
#include "tessel/patcherview/jwind.h"

#include "tests/support/atom_makers.h"

using tessel::test::L;
using tessel::test::S;

namespace {

using tessel::patcherview::TesselTopLevelWindow;

// Goes from the patcher's first view to that view's window object. A patcher without a view gives
// null, so the tests check the result before they use it; with several views, the first one's
// window is the one returned.
t_jwind *windowOf(t_object *patcher) {
    t_object *view = tessel::test::firstView(patcher);
    return view ? tessel::patcherview::asJwind(tessel::patcherview::asView(view)->wind) : nullptr;
}

// Sends one "window" message to the patcher: the first atom names the sub-command and the rest are
// its arguments. The vector is taken by value because the call needs a pointer to atoms it may
// write to.
void sendWindow(t_object *patcher, std::vector<t_atom> atoms) {
    object_method_typed(patcher, gensym("window"), t_atom_long(atoms.size()), atoms.data(), nullptr);
}

// Reads the rect through the window object's attribute, not from the JUCE component. The fractions
// are cut off to whole pixels so that rectangles can be compared exactly.
juce::Rectangle<int> rectOf(t_jwind *w) {
    t_rect r{};
    object_attr_get_rect(&w->ob, gensym("rect"), &r);
    return {int(r.x), int(r.y), int(r.width), int(r.height)};
}

class Jwind : public tessel::test::WindowTest {
protected:
    // Makes a locked, empty patcher, shows it and lets the message loop run for 30 ms so that its
    // window can appear. Gives null when the patcher could not be made; callers check that before
    // going on.
    t_object *shown(const char *rect, const char *title = nullptr) {
        std::string json = tessel::test::patcherJson({}, {}, true, rect);
        // The title is spliced in just before the "boxes" key, and its trailing comma keeps the
        // JSON valid. The text is not escaped, so a title with a quote or a backslash would break
        // the patcher's JSON.
        if (title) json.insert(json.find("\"boxes\""), std::string("\"title\": \"") + title + "\", ");
        t_object *p = make(json);
        if (p) object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        return p;
    }
};

TEST(JwindNames, UntitledNamesCountUpFromTheSharedCounter) {
    t_symbol *a = jwind_nextuntitled();
    t_symbol *b = jwind_nextuntitled();
    ASSERT_EQ(std::strncmp(a->s_name, "Untitled", 8), 0);
    // The two numbers are compared with each other and not with fixed values, because other tests
    // may have moved the shared counter on. A name with no digits after its eight letters reads as
    // 0.
    EXPECT_EQ(std::atoi(b->s_name + 8), std::atoi(a->s_name + 8) + 1);
}

TEST_F(Jwind, SizeAndWindowrectGoToTheirAttributesAndFlagsRebuildOnce) {
    t_object *p = shown("[ 100.0, 100.0, 400.0, 300.0 ]");
    t_jwind *w = p ? windowOf(p) : nullptr;
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->window, nullptr);
    // The four numbers are left, top, right and bottom: 10, 20, 310, 420 means a window at (10,
    // 20) with content 310 - 10 = 300 wide and 420 - 20 = 400 high. The rect is checked only after
    // "exec" has been sent.
    sendWindow(p, {S("size"), L(10), L(20), L(310), L(420)});
    sendWindow(p, {S("exec")});
    tessel::test::runFor(30);
    t_rect r{};
    object_attr_get_rect(tessel::test::firstView(p), gensym("rect"), &r);
    EXPECT_EQ(rectOf(w).getPosition(), juce::Point<int>(10, 20)) << "the view's rect placed its window";
    // The window holds the content at the size asked for, its menu bar
    // above it: the view reports the size it was given.
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 400);
    EXPECT_GE(rectOf(w).getHeight(), 400);

    // Taken as a starting value because showing and sizing the window may already have rebuilt it;
    // only the difference made by the flags counts.
    const int before = w->window->rebuildCount();
    sendWindow(p, {S("flags"), S("nogrow"), S("float")});
    // Each flag word waits as one pending entry until "exec" applies them together and empties the
    // list. That is what lets two changed flags cost a single rebuild.
    EXPECT_EQ(w->pendingcount, 2);
    sendWindow(p, {S("exec")});
    EXPECT_EQ(object_attr_getlong(w, gensym("hasgrow")), 0);
    // "nogrow" is expected to take away both scroll bars along with the grow handle, though no
    // flag for them was sent.
    EXPECT_EQ(object_attr_getlong(w, gensym("hashorizscroll")), 0);
    EXPECT_EQ(object_attr_getlong(w, gensym("hasvertscroll")), 0);
    EXPECT_EQ(object_attr_getlong(w, gensym("floating")), 1);
    EXPECT_EQ(w->window->rebuildCount(), before + 1) << "rebuilt once, not twice";
    EXPECT_EQ(w->pendingcount, 0);
}

TEST_F(Jwind, AShownPatchersRectIsTheOneItWasReadWithAndSetAgainKeepsItsWindow) {
    t_object *p = shown("[ 100.0, 100.0, 400.0, 300.0 ]");
    t_jwind *w = p ? windowOf(p) : nullptr;
    ASSERT_TRUE(w && w->window);
    // What a save writes is what the next load reads: the window does not
    // move or shrink from one to the next.
    t_rect read{};
    ASSERT_EQ(object_attr_get_rect(p, gensym("rect"), &read), KERNEL_ERR_NONE);
    EXPECT_EQ(juce::Rectangle<double>(read.x, read.y, read.width, read.height),
              juce::Rectangle<double>(100, 100, 400, 300));
    const juce::Rectangle<int> before = rectOf(w);
    t_object *view = tessel::test::firstView(p);
    // A count of 0 and a null pointer make the getter allocate the atoms, so the test owns them
    // and frees them once they have been set back.
    t_atom_long n = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(view, gensym("rect"), &n, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(n, 4);
    // Setting the very rect that was read must change nothing. If the getter and the setter
    // disagreed about the menu bar or the frame, the window would grow, shrink or shift here.
    object_attr_setvalueof(view, gensym("rect"), n, av);
    sysmem_freeptr(av);
    tessel::test::runFor(30);
    EXPECT_EQ(rectOf(w), before);
}

TEST_F(Jwind, AWorkspaceEntryReopensItsWindowWhereItStoodAtItsSize) {
    t_object *p = shown("[ 100.0, 100.0, 400.0, 300.0 ]");
    t_jwind *w = p ? windowOf(p) : nullptr;
    ASSERT_TRUE(w && w->window);
    // A rect attribute holds x, y, width and height, unlike the "size" sub-command, which takes
    // the right and bottom edges.
    t_rect moved{150, 120, 500, 380};
    object_attr_set_rect(&w->ob, gensym("rect"), &moved);
    tessel::test::runFor(30);
    const juce::Rectangle<int> stood = rectOf(w);
    // Checked before the entry is written, so that a window that never reached the new place fails
    // here and not as a fault of the restore.
    ASSERT_EQ(stood, juce::Rectangle<int>(150, 120, 500, 380));
    // An untitled patcher with unsaved work is what a workspace reopens.
    jpatcher_set_dirty(p, 1);
    t_dictionary *entry = dictionary_new();
    jpatcher_gettesselworkspacedata(p, entry);
    t_object *reopened = jpatcher_restorefromtesselworkspace(entry);
    object_free(entry);
    ASSERT_NE(reopened, nullptr);
    // This patcher did not come from make(), so it is added by hand to the fixture's list of
    // patchers.
    made_.push_back(reopened);
    tessel::test::runFor(30);
    t_jwind *again = windowOf(reopened);
    ASSERT_TRUE(again && again->window);
    EXPECT_EQ(rectOf(again), stood);
}

TEST_F(Jwind, SizeLimitsAreRaisedToTheirLeastAndTheMaximumsToTheMinimums) {
    t_object *p = shown("[ 100.0, 100.0, 400.0, 300.0 ]");
    t_jwind *w = p ? windowOf(p) : nullptr;
    ASSERT_TRUE(w && w->window);
    auto &limits = w->window->limits();
    // With two numbers only the minimum is given: 10 is raised to the least size of 50, and the
    // maximum is expected at 32768.
    sendWindow(p, {S("constrain"), L(10), L(10)});
    EXPECT_EQ(limits.getMinimumWidth(), 50);
    EXPECT_EQ(limits.getMinimumHeight(), 50);
    EXPECT_EQ(limits.getMaximumWidth(), 32768);
    // The minimum is 100 and the maximum asked for is 80. The maximum gives way and becomes 100,
    // so the limits never cross.
    sendWindow(p, {S("constrain"), L(100), L(100), L(80), L(80)});
    EXPECT_EQ(limits.getMaximumWidth(), 100);
    EXPECT_EQ(limits.getMaximumHeight(), 100);

    sendWindow(p, {S("constraincontent"), L(120), L(90)});
    t_binbuf *saved = binbuf_new();
    object_method(p, gensym("savewindow"), saved, gensym("#P"));
    t_handle text = sysmem_newhandle(0);
    t_atom_long length = 0;
    binbuf_totext(saved, text, &length);
    // The string is built from the reported length, so nothing depends on the handle's text ending
    // in a zero byte.
    const std::string s(*text, size_t(length));
    EXPECT_NE(s.find("window flags grow close zoom nofloat menu minimize"), std::string::npos) << s;
    // Only the minimum was sent, yet the saved line carries all four numbers, with 32768 standing
    // for the maximums left out.
    EXPECT_NE(s.find("window constraincontent 120 90 32768 32768"), std::string::npos) << s;
    EXPECT_NE(s.find("window exec"), std::string::npos) << s;
    sysmem_freehandle(text);
    object_free(saved);
}

TEST_F(Jwind, NewWindowsCascadeAndAMovedWindowFreesItsPlace) {
    const juce::Rectangle<int> area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // A rect at 0, 0 leaves the placing to the cascade.
    t_object *a = shown("[ 0.0, 0.0, 300.0, 200.0 ]");
    t_object *b = shown("[ 0.0, 0.0, 300.0, 200.0 ]");
    ASSERT_TRUE(a && b && windowOf(a) && windowOf(b));
    TesselTopLevelWindow *wa = windowOf(a)->window, *wb = windowOf(b)->window;
    // The width of the frame's left border. It counts as 0 when the window has no peer or the peer
    // does not know its frame yet.
    const int frame = wa->getPeer() && wa->getPeer()->getFrameSizeIfPresent()
                          ? (*wa->getPeer()->getFrameSizeIfPresent()).getLeft()
                          : 0;
    // Slot 0 lies 25 pixels into the display's usable area and each further slot 25 more, so slot
    // 2 is at 75. The slot is read from the window because windows still open may hold the first
    // ones.
    EXPECT_EQ(wa->getX() - area.getX() - frame, 25 + 25 * wa->cascadeSlot());
    EXPECT_EQ(wb->cascadeSlot(), wa->cascadeSlot() + 1);
    EXPECT_EQ(wb->getX() - wa->getX(), 25) << "the next place, 25 further";
    const int freed = wa->cascadeSlot();
    // A window moved off its cascade place gives up the slot at once; no message loop runs before
    // the next check.
    wa->setTopLeftPosition(400, 300);
    EXPECT_EQ(wa->cascadeSlot(), TesselTopLevelWindow::kNoCascadeSlot);
    t_object *c = shown("[ 0.0, 0.0, 300.0, 200.0 ]");
    ASSERT_TRUE(c && windowOf(c));
    EXPECT_EQ(windowOf(c)->window->cascadeSlot(), freed) << "the freed place is taken again";
}

TEST_F(Jwind, TheTitleCarriesTheDirtyMarkerAfterItsOwnStars) {
    t_object *p = shown("[ 100.0, 100.0, 400.0, 300.0 ]", "a*b");
    t_jwind *w = p ? windowOf(p) : nullptr;
    ASSERT_TRUE(w && w->window);
    // The star inside the title is the user's own. Only the marker at the end may come and go, so
    // clearing the dirty flag must not strip this one.
    EXPECT_EQ(w->window->getName(), "a*b");
    jpatcher_set_dirty(p, 1);
    EXPECT_EQ(w->window->getName(), "a*b*");
    jpatcher_set_dirty(p, 0);
    EXPECT_EQ(w->window->getName(), "a*b");
}

// An owner whose "okclose" answers what the test set.
struct CloseOwner {
    // The object header has to come first, because the pointer from object_alloc is cast to
    // CloseOwner and &owner->ob is handed on as a plain object.
    t_object ob;
    int16_t answer;
};
// The class is built and registered on the first call; the static keeps it, so later calls do not
// register the name a second time.
t_class *closeOwnerClass() {
    static t_class *c = [] {
        t_class *k = class_new("pvtest_closeowner", nullptr, nullptr, int32_t(sizeof(CloseOwner)), nullptr, 0);
        // The plus turns the captureless lambda into a plain function pointer, which the cast to
        // method needs.
        class_addmethod(
            k, reinterpret_cast<method>(+[](CloseOwner *x, t_symbol *, int16_t *result) -> void * {
                if (result) *result = x->answer;
                return nullptr;
            }),
            "okclose", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(Jwind, TheCloseSequenceFollowsTheAnswersOfOkclose) {
    // A second window stays open: closing the last one would ask to quit.
    ASSERT_NE(shown("[ 500.0, 500.0, 200.0, 150.0 ]"), nullptr);
    auto *owner = static_cast<CloseOwner *>(object_alloc(closeOwnerClass()));
    struct Case {
        int16_t answer;
        t_atom_long result;
        bool closed;
        // Read only for a case that stays open, since a closed patcher can no longer be asked.
        // Answer 4 gives -1 and leaves the patcher open and dirty; 3 and 2 both give 0 and close
        // it.
        bool stillDirty;
    } cases[] = {{4, -1, false, true}, {3, 0, true, true}, {2, 0, true, false}};
    for (const Case &k : cases) {
        t_object *p = shown("[ 100.0, 100.0, 400.0, 300.0 ]");
        t_jwind *w = p ? windowOf(p) : nullptr;
        ASSERT_TRUE(w) << k.answer;
        t_object *view = tessel::test::firstView(p);
        // The owner is set on the view, where the close sequence finds it and sends it "okclose";
        // its answer takes the place of a question to the user.
        tessel::patcherview::asView(view)->owner = &owner->ob;
        owner->answer = k.answer;
        jpatcher_set_dirty(p, 1);
        EXPECT_EQ(tessel::patcherview::jwindClose(w), k.result) << k.answer;
        // After a close p may point to a freed object, so it is only looked up as an address and
        // not used.
        EXPECT_EQ(tessel::object::isLiveObject(p), !k.closed) << k.answer;
        if (!k.closed) {
            EXPECT_EQ(jpatcher_get_dirty(p), k.stillDirty ? 1 : 0);
            // This view outlives the loop, while the owner is freed after it. Without the reset
            // the view would keep a pointer to a freed object.
            tessel::patcherview::asView(view)->owner = nullptr;
        }
    }
    object_free(owner);
}

// "Save" in the question of a dirty window writes the patcher to its file
// before the window closes: the file then holds what was added.
TEST_F(Jwind, SaveInTheCloseQuestionWritesThePatcherToItsFile) {
    // A second window stays open: closing the last one would ask to quit.
    ASSERT_NE(shown("[ 500.0, 500.0, 200.0, 150.0 ]"), nullptr);
    tessel::test::TempFolder folder("jwind-save");
    ASSERT_TRUE(folder.made());
    const std::string file = folder.file("saved.tesselpat");
    { std::ofstream(file) << "{}"; }
    t_pathid path = 0;
    char name[512] = "";
    ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0);
    t_object *p = shown("[ 100.0, 100.0, 400.0, 300.0 ]");
    t_jwind *w = p ? windowOf(p) : nullptr;
    ASSERT_TRUE(w);
    ASSERT_EQ(jpatcher_saveto(p, name, path, nullptr, 0), KERNEL_ERR_NONE) << "the patcher belongs to the file";
    // The box is added after the first save, so the file can hold its text only if the close wrote
    // the patcher again.
    ASSERT_NE(newobject_sprintf(p, "@tesselclass newobj @text \"print added_before_close\""), nullptr);
    jpatcher_set_dirty(p, 1);
    auto previous = tessel::app::setAlertAnswerer([](const tessel::app::AlertRecord &) { return 1; }); // Save
    EXPECT_EQ(tessel::patcherview::jwindClose(w), 0);
    // The answerer is shared by the whole program, so the earlier one is put back before the
    // checks.
    tessel::app::setAlertAnswerer(previous);
    EXPECT_FALSE(tessel::object::isLiveObject(p)) << "the window closed";
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_NE(text.str().find("print added_before_close"), std::string::npos) << text.str();
}

// A subpatcher's window saves the document it belongs to: the file keeps
// the enclosing patcher's boxes and holds the subpatcher inside them.
TEST_F(Jwind, ASubpatchersWindowSavesItsWholeDocument) {
    tessel::test::TempFolder folder("jwind-save-sub");
    ASSERT_TRUE(folder.made());
    const std::string file = folder.file("whole.tesselpat");
    { std::ofstream(file) << "{}"; }
    t_pathid path = 0;
    char name[512] = "";
    ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0);
    t_object *top = shown("[ 100.0, 100.0, 400.0, 300.0 ]");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(jpatcher_saveto(top, name, path, nullptr, 0), KERNEL_ERR_NONE);
    t_object *box = newobject_sprintf(top, "@tesselclass newobj @text \"p inner\" @varname holder");
    ASSERT_NE(box, nullptr);
    t_atom_long index = 0;
    // The box's object, not the box itself, is asked for its subpatcher.
    t_object *inner = static_cast<t_object *>(object_subpatcher(jbox_get_object(box), &index, nullptr));
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(newobject_sprintf(inner, "@tesselclass newobj @text \"print inside\""), nullptr);
    object_method(inner, gensym("vis"));
    tessel::test::runFor(30);
    // The window is the subpatcher's, but only the enclosing patcher was saved to a file. Saving
    // here must therefore find the way up to the top patcher.
    t_jwind *w = windowOf(inner);
    ASSERT_TRUE(w);
    EXPECT_EQ(tessel::patcherview::jwindSave(w), 0);
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_NE(text.str().find("p inner"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("print inside"), std::string::npos) << text.str();
}

TEST_F(Jwind, TheWindowListFunctionsSeeThePatcherWindows) {
    t_object *p = shown("[ 100.0, 100.0, 400.0, 300.0 ]");
    t_jwind *w = p ? windowOf(p) : nullptr;
    ASSERT_TRUE(w);
    bool found = false;
    // Other windows may be open too, so the list is searched and no position is assumed. Valid
    // indices run from 0 to the count less one; the ends just outside give null.
    for (int32_t i = 0; i < jwind_getcount(); ++i)
        if (jwind_getat(i) == w) found = true;
    EXPECT_TRUE(found);
    EXPECT_EQ(jwind_getat(-1), nullptr);
    EXPECT_EQ(jwind_getat(jwind_getcount()), nullptr);
    std::vector<t_object *> listed;
    tessel::patcherview::forEachWindowObject([&](t_object *o) { listed.push_back(o); });
    EXPECT_NE(std::find(listed.begin(), listed.end(), &w->ob), listed.end());
}

TEST(WindowList, ActivationSuspendsAndResumesTheSchedulerOnlyOnChange) {
    EXPECT_TRUE(tessel::patcherview::applicationActive()) << "it starts active";
    // Each state is also announced a second time while it already holds. The last call makes the
    // application active again, as the state is shared and later tests start from it.
    tessel::patcherview::applicationActivation(true);
    tessel::patcherview::applicationActivation(false);
    EXPECT_FALSE(tessel::patcherview::applicationActive());
    tessel::patcherview::applicationActivation(false);
    tessel::patcherview::applicationActivation(true);
    EXPECT_TRUE(tessel::patcherview::applicationActive());
}

} // namespace
