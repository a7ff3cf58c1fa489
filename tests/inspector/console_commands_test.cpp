// The console's commands as a view hands them over: showing only errors,
// clearing selected rows or every row, what "reveal" is enabled for, the
// ticked state menus read, and saving the rows as text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console_support.h"
#include "editing/drag_service.h"
#include "editing/file_drag.h"
#include "inspector/console/tesselviewer.h"
#include "support/console_capture.h"
#include "support/queue_drain.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

namespace {

using namespace tessel::inspector;
using tessel::test::ConsoleTest;
using tessel::test::newPoster;
using tessel::test::Poster;

// Adds to the shared fixture the two things a console command depends on, the view it is given in
// and the rows selected there. Both helpers use the console, view and table that SetUp prepares,
// so they work only inside a running test.
class ConsoleCommands : public ConsoleTest {
protected:
    // The console's answer to a menu's query, and the enabled word it set.
    t_atom_long update(const char *name, int32_t *enabled = nullptr) {
        // INT32_MIN marks a word the console never wrote, which lets a test tell "set to 0" from
        // "left alone".
        int32_t word = INT32_MIN;
        // The view is named only for the length of the call. Putting null back afterwards keeps
        // the console from holding a pointer to a view that TearDown frees.
        console->activeview = view;
        // The method takes a pointer to an int32_t and returns a number, so it is called through a
        // pointer cast to that signature, which has to be kept in step with the console's own.
        // When no method is found the answer is -1, which matches neither the 0 nor the 1 that
        // tests expect.
        auto m = reinterpret_cast<t_atom_long (*)(t_object *, t_symbol *, int32_t *)>(
            zgetfn(&console->ob, gensym("updatecommand")));
        const t_atom_long answer = m ? m(&console->ob, gensym(name), &word) : -1;
        console->activeview = nullptr;
        if (enabled) *enabled = word;
        return answer;
    }
    // Replaces the selection instead of adding to it. The indexes count from 0 over the rows in
    // posting order, whether or not the data view lists them, and are not checked against the
    // number of rows. The table then holds plain row pointers, so a selection must be made anew
    // once its rows are cleared.
    void select(std::vector<size_t> indexes) {
        table.selected.clear();
        const std::vector<t_postrow *> r = rows();
        for (size_t i : indexes) table.selected.push_back(r[i]);
    }
};

TEST_F(ConsoleCommands, ShowOnlyErrorsListsTheErrorsAndBringsEveryRowBackInOrder) {
    post("a post");
    error("an error");
    object_warn(nullptr, "a warning");
    post("another post");
    object_bug(nullptr, "a bug");
    drain();
    command("showonlyerrors");
    // Warnings and bugs count as errors here; only the two plain posts leave the list.
    EXPECT_EQ(listedTexts(), (std::vector<std::string>{"an error", "a warning", "a bug"}));
    EXPECT_EQ(rows().size(), 5u) << "the posts stay in the list of rows";
    // These two arrive while the filter is on, so both become rows but only the error may be
    // listed.
    post("posted meanwhile");
    error("an error meanwhile");
    drain();
    EXPECT_EQ(listedTexts().back(), "an error meanwhile");
    // The same command switches the filter off again. The list then has to match all seven rows,
    // the five from before and the two posted meanwhile, in posting order.
    command("showonlyerrors");
    EXPECT_EQ(listedTexts(), texts());
    EXPECT_EQ(texts().size(), 7u);
}

TEST_F(ConsoleCommands, ClearRemovesTheSelectedRowsAndClearAllEveryRowThatAViewShows) {
    for (const char *t : {"one", "two", "three", "four"}) post("%s", t);
    drain();
    // Counting from 0, this picks "two" and "four".
    select({1, 3});
    command("clr");
    EXPECT_EQ(texts(), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(listedTexts(), texts());
    // Every view's rows go; this test's stand-in counts as the view showing
    // the console.
    linklist_append(console->views, view);
    command("tesselclearall");
    // The view is taken out of the list before TearDown frees it; otherwise the console, which
    // outlives the test, would keep a dangling pointer.
    linklist_chuckobject(console->views, view);
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(listedTexts().empty());
}

TEST_F(ConsoleCommands, ClearingWithNoViewOpenLeavesTheRows) {
    post("kept");
    drain();
    // SetUp makes a view but never adds it to this list. The check makes sure that no other view
    // is in it either, since the command would then clear the row.
    ASSERT_EQ(linklist_getsize(console->views), 0);
    command("tesselclearall");
    EXPECT_EQ(texts(), std::vector<std::string>{"kept"});
}

TEST_F(ConsoleCommands, RevealIsEnabledWithoutASelectionOrForOneRowWhoseObjectLives) {
    Poster *live = newPoster("live"), *gone = newPoster("gone");
    object_post(&live->ob, "live");
    object_post(&gone->ob, "gone");
    drain();
    // Freed after the drain, so row 1 already exists and is the row whose object is gone, while
    // row 0 keeps a living one.
    object_free(gone);
    struct Case {
        std::vector<size_t> selected;
        t_atom_long enabled;
    } cases[] = {{{}, 1}, {{0}, 1}, {{1}, 0}, {{0, 1}, 0}};
    // No selection enables the command, and so does row 0 alone. Row 1 alone fails for its freed
    // object, and rows 0 and 1 together fail although one of them has a living object.
    for (const Case &c : cases) {
        select(c.selected);
        int32_t word = 0;
        EXPECT_EQ(update("reveal", &word), c.enabled) << c.selected.size();
        // The word starts as INT32_MIN inside update, so a 0 here was really written by the
        // console.
        EXPECT_EQ(word, int32_t(c.enabled));
    }
    select({});
    EXPECT_EQ(update("copy"), 0) << "copy needs selected rows";
    select({0});
    EXPECT_EQ(update("copy"), 1);
    // Starts at a value other than INT32_MIN, so finding that value afterwards shows that the
    // console left the word as update had set it.
    int32_t untouched = 0;
    update("paste", &untouched);
    EXPECT_EQ(untouched, INT32_MIN) << "other commands are left to the view";
    object_free(live);
}

TEST_F(ConsoleCommands, SavingWritesEveryRowAsALineOfText) {
    tessel::test::TempFolder folder("console_save");
    t_pathentry e;
    ASSERT_EQ(pathentry_fromfolder(&e, folder.path().string().c_str()), 0);
    const t_pathid path = path_id_ensure(&e);
    // Answers null when the file was written and something else when it was not, the reverse of a
    // usual success flag. The folder's id is a number, so it goes through intptr_t to travel as a
    // pointer-sized argument.
    auto saveto = [&](const char *name) {
        return object_method(&console->ob, gensym("saveto"), gensym(name), reinterpret_cast<void *>(intptr_t(path)),
                             nullptr);
    };
    EXPECT_NE(saveto("empty.txt"), nullptr) << "nothing to write";
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "empty.txt"));
    post("first line");
    error("second line");
    drain();
    EXPECT_EQ(saveto("console.txt"), nullptr);
    // Read as binary, because text mode on Windows would turn each "\r\n" into "\n" and hide the
    // line ends being checked.
    std::ifstream in(folder.path() / "console.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The error is written like the plain post, without a mark of its kind, and the last line is
    // ended too.
    EXPECT_EQ(text.str(), "first line\r\nsecond line\r\n");
}

} // namespace

namespace {

// A file dragged from the system onto the console's list is offered "Open"
// and opened: here a patcher that says so as it loads.
TEST_F(ConsoleCommands, AFileDroppedOnTheListIsOpened) {
    tessel::test::TempFolder folder("console_drop");
    // A loadbang wired to a print box posts "bang" by itself on loading, so the test can tell that
    // the patcher opened without holding a pointer to it.
    folder.write("dropped.tesselpat",
                 "{\"patcher\": {\"boxes\": [{\"box\": {\"id\": \"lb\", \"tesselclass\": \"newobj\", \"text\": "
                 "\"loadbang\", \"patching_rect\": [20.0, 20.0, 60.0, 22.0], \"numinlets\": 1, \"numoutlets\": 1}}, "
                 "{\"box\": {\"id\": \"pr\", \"tesselclass\": \"newobj\", \"text\": \"print dropped\", "
                 "\"patching_rect\": [20.0, 60.0, 80.0, 22.0], \"numinlets\": 1, \"numoutlets\": 0}}], "
                 "\"lines\": [{\"patchline\": {\"source\": [\"lb\", 0], \"destination\": [\"pr\", 0]}}]}}");
    bool isNew = false;
    tessel::patcher::DragRecord *drag =
        tessel::editing::dragFromFiles({(folder.path() / "dropped.tesselpat").string()}, nullptr, isNew);
    ASSERT_NE(drag, nullptr);
    t_object *receiver = static_cast<t_object *>(object_method(console->viewer, gensym("dragreceiver")));
    // For the console's list, the object that handles drags is the viewer itself.
    ASSERT_EQ(receiver, &console->viewer->ob);
    // Emptied first, so that the single action counted below was added by the acceptsdrag call.
    drag->actions.clear();
    EXPECT_NE(object_method(receiver, gensym("acceptsdrag"), drag, view), nullptr);
    ASSERT_EQ(drag->actions.size(), 1u);
    EXPECT_EQ(drag->actions[0].label, "Open");
    // An index into the actions, here "Open"; it is set before the drop, which acts on the choice.
    drag->chosen = 0;
    tessel::test::ConsoleCapture posts;
    // The last two arguments are doubles, so the method is fetched and called with its full
    // signature.
    auto drop = reinterpret_cast<void *(*)(t_object *, tessel::patcher::DragRecord *, t_object *, void *, double,
                                           double)>(object_getmethod(receiver, gensym("dragdrop")));
    ASSERT_NE(drop, nullptr);
    drop(receiver, drag, view, nullptr, 10, 10);
    // Runs what the drop left in the queue before the posts are looked at.
    tessel::test::drainQueue();
    EXPECT_TRUE(posts.contains("bang")) << "the dropped patcher loaded";
    // The patcher the drop opened goes, and the drag's items with a new drag.
    for (const tessel::inspector::ConsoleEntry &e : posts.entries()) {
        t_object *patcher = nullptr;
        // The entry's object is the one that posted "bang", and its "#P" entry leads to the
        // patcher around it. The loop stops right after freeing, because the objects of that
        // patcher, which other entries may name, are gone with it.
        if (e.text == "bang" && e.object && object_obex_lookup(e.object, gensym("#P"), &patcher) == KERNEL_ERR_NONE) {
            object_free(patcher);
            break;
        }
    }
    tessel::editing::newDrag();
}

} // namespace

namespace {

// The box of the first selected row's object, for the commands that act on
// the selection in a patcher.
TEST_F(ConsoleCommands, TheSelectedBoxesAreTheBoxOfTheFirstSelectedRowsObject) {
    t_object *p = tessel::test::patcherFromJson(
        "{\"patcher\": {\"boxes\": [{\"box\": {\"id\": \"b\", \"tesselclass\": \"newobj\", \"text\": \"t b\", "
        "\"patching_rect\": [20.0, 20.0, 60.0, 22.0], \"numinlets\": 1, \"numoutlets\": 1}}], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    t_object *box = jpatcher_getboxbyid(p, gensym("b"));
    // Posted in the name of the object inside the box, so the console has to find its way from
    // that object back to the box.
    object_post(jbox_get_object(box), "from the box");
    post("from nobody");
    drain();
    auto selected = [&] {
        console->activeview = view;
        auto *o = static_cast<t_object *>(object_attr_getobj(&console->ob, gensym("selectedboxes")));
        console->activeview = nullptr;
        return o;
    };
    select({1});
    // Row 1 was posted without an object, so there is no box to answer with.
    EXPECT_EQ(selected(), nullptr);
    select({0, 1});
    EXPECT_EQ(selected(), box);
    object_free(p);
}

// The font the font panel sets on the console reaches the list.
TEST_F(ConsoleCommands, AFontChangeReachesTheListAndItsRowHeight) {
    // A copy taken before the change. The console and its settings outlive this test, so the old
    // font is put back at the end; the checks between are EXPECTs, which let those lines run even
    // after a mismatch.
    const ConsoleSettings before = consoleSettings();
    object_attr_setsym(&console->ob, gensym("fontname"), gensym("Courier"));
    object_attr_setfloat(&console->ob, gensym("fontsize"), 20);
    // Sent after both attributes, so that the name and the size are in place when the list is
    // told.
    object_method(&console->ob, gensym("fontinfochanged"));
    EXPECT_EQ(consoleSettings().fontname, gensym("Courier"));
    EXPECT_EQ(jdataview_getfontname(dataview()), gensym("Courier"));
    EXPECT_EQ(jdataview_getfontsize(dataview()), 20);
    // One and a half times 20 is 30; the 1 taken off leaves room for rounding, so 29 passes.
    EXPECT_GE(jdataview_getheight(dataview()), 20 * 1.5 - 1) << "the rows are one and a half fonts high";
    object_attr_setsym(&console->ob, gensym("fontname"), before.fontname);
    object_attr_setfloat(&console->ob, gensym("fontsize"), before.fontsize);
    object_method(&console->ob, gensym("fontinfochanged"));
}

} // namespace
