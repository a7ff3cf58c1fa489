// The embedded patcher box: a patcher file found by name on the search path
// and given the box's ten arguments, or a patcher kept in the box; the
// parent's cords of the box survive reloading; a missing file leaves a
// failed box that saves back unchanged; the view-hosting attributes arrive
// with the box and swap its size when the view is shown or hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "box_support.h"
#include "files/path_table.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/box/jboxview.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/path_cache.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/method_object.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;

namespace {

// One element of a "boxes" array for an inlet or outlet box. The y of 10 and the 30 by 30 size are
// fixed. innerFile() gives both its "in" and "out" an x of 20, so they overlap, which is harmless
// because cords name boxes by id and not by place.
std::string ioBox(const char *cls, const char *id, double x) {
    return std::string("{\"box\": {\"tesselclass\": \"") + cls + "\", \"id\": \"" + id + "\", \"patching_rect\": [" +
           std::to_string(x) + ", 10, 30, 30]}}";
}

// Like ioBox() but with a y of its own and a 40 by 20 size. The result carries the outer "box"
// key, so it fits only inside a "boxes" array; the fixture's box() takes the inner form instead.
std::string plainBox(const char *cls, const char *id, double x, double y) {
    return std::string("{\"box\": {\"tesselclass\": \"") + cls + "\", \"id\": \"" + id + "\", \"patching_rect\": [" +
           std::to_string(x) + ", " + std::to_string(y) + ", 40, 20]}}";
}

// One element of a "lines" array. cordJson("bp", 0, "dst", 1) gives a source of ["bp", 0] and a
// destination of ["dst", 1]; both ids must belong to boxes of the same patcher.
std::string cordJson(const char *from, int outlet, const char *to, int inlet) {
    return std::string("{\"patchline\": {\"source\": [\"") + from + "\", " + std::to_string(outlet) +
           "], \"destination\": [\"" + to + "\", " + std::to_string(inlet) + "]}}";
}

// A patcher file with one inlet and one outlet joined through a plain box,
// plus the extra boxes given.
std::string innerFile(const std::string &extra = "") {
    // The extra text goes in directly after the "mid" box, so it must be empty or begin with its
    // own ", " as the callers write it; otherwise the JSON breaks.
    return "{\"patcher\": {\"boxes\": [" + ioBox("inlet", "in", 20) + ", " + ioBox("outlet", "out", 20) + ", " +
           plainBox("btest_plain", "mid", 20, 60) + extra + "], \"lines\": [" + cordJson("in", 0, "mid", 0) + ", " +
           cordJson("mid", 0, "out", 0) + "]}}";
}

// The parent's two cords of the box, as cords() lists them.
const std::vector<std::string> kBoth{"bp:0>dst:1", "src:0>bp:0"};

// Gives each test a temporary folder on the search path and a parent patcher to put the box in. A
// test writes its files before it calls parentWith(), because the box looks for its file by name
// while it is being made.
class Bpatcher : public BoxTest {
protected:
    // Puts the temporary folder on the search path. The base fixture is set up first, and a failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        BoxTest::SetUp();
        ASSERT_TRUE(dir_.made());
        ASSERT_EQ(path_addnamed(PATHLIST_SEARCH, dir_.path().c_str(), 0), 0);
        // The folder's id is kept because the cache refresh in write() and the removal in
        // TearDown() take an id and not a path.
        folder_ = tessel::files::pathTableAdd(dir_.path().string());
    }
    // The base class goes first, so the patchers are freed while the folder is still on the search
    // path. The folder then has to come off it, since nearly all tests use the same file names,
    // such as "inner.tesselpat", and must not find one another's.
    void TearDown() override {
        BoxTest::TearDown();
        path_removepath(folder_);
    }
    // A file of the folder; the path cache learns of it as the search path
    // is read again.
    void write(const char *name, const std::string &text) {
        dir_.write(name, text);
        // This comes after the file is on disk, so that reading the folder again finds it. It
        // matters for a rewritten file as well as a new one. Without an application cache there is
        // nothing to refresh.
        if (t_pathcache_fast *cache = pathcache_fast_application()) pathcache_addfolder(cache, folder_);
    }
    // A parent holding "src" -> the bpatcher "bp" -> "dst".
    t_object *parentWith(const std::string &bpatcherKeys) {
        // The keys are appended straight after "patching_rect", so they must be empty or begin
        // with ", ". The 200 by 150 size is what the view size test counts on as the box's own
        // size.
        std::string bp = "{\"box\": {\"tesselclass\": \"bpatcher\", \"id\": \"bp\", \"patching_rect\": [100, 100, "
                         "200, 150]" +
                         bpatcherKeys + "}}";
        // The cord out of the box goes to inlet 1 of "dst" and the cord into it comes to inlet 0,
        // so a reload that mixed up the numbers would show in cords(). "btest_ins" has three
        // inlets, so 1 is in range.
        return patcher("{\"patcher\": {\"boxes\": [" + plainBox("btest_ins", "src", 100, 20) + ", " + bp + ", " +
                       plainBox("btest_ins", "dst", 100, 300) + "], \"lines\": [" + cordJson("src", 0, "bp", 0) +
                       ", " + cordJson("bp", 0, "dst", 1) + "]}}");
    }
    // The box itself, not the patcher it holds. jbox_get_object() on it gives the held patcher, or
    // the box again when nothing could be loaded.
    static t_object *bp(t_object *parent) { return jpatcher_getboxbyid(parent, gensym("bp")); }
    // Each cord written as "from:outlet>to:inlet", such as "src:0>bp:0", so one comparison with
    // kBoth covers the count of cords, their ends and their numbers.
    static std::vector<std::string> cords(t_object *p) {
        std::vector<std::string> out;
        for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
            out.push_back(std::string(jbox_get_id(jpatchline_get_box1(l))->s_name) + ":" +
                          std::to_string(jpatchline_get_outletnum(l)) + ">" +
                          jbox_get_id(jpatchline_get_box2(l))->s_name + ":" + std::to_string(jpatchline_get_inletnum(l)));
        // The patcher keeps its cords in an order of its own.
        std::sort(out.begin(), out.end());
        // Sorted as text, "bp:0>dst:1" comes before "src:0>bp:0", which is the order kBoth is
        // written in.
        return out;
    }
    // The patcher written and read back as a new parent.
    t_object *reopened(t_object *p) { return patcher(patcherText(p)); }
    TempFolder dir_{"tessel-bpatcher"};
    t_pathid folder_ = 0, previousDefault_ = 0;
};

TEST_F(Bpatcher, AFileFoundByNameIsShownWithTheBoxsCordsConnected) {
    write("inner.tesselpat", innerFile());
    t_object *p = parentWith(", \"name\": \"inner.tesselpat\"");
    ASSERT_NE(p, nullptr);
    t_object *box = bp(p);
    ASSERT_NE(box, nullptr);
    t_object *inner = jbox_get_object(box);
    ASSERT_NE(inner, box) << "the box holds the patcher of the file";
    EXPECT_EQ(object_classname(inner), gensym("jpatcher"));
    EXPECT_EQ(jpatcher_get_box(inner), box);
    // Both counts come from the file, which has one inlet box and one outlet box.
    EXPECT_EQ(jbox_countinlets(box), 1);
    EXPECT_EQ(jbox_countoutlets(box), 1);
    // 0 goes with a loaded patcher; the missing file test sees 1 in the same field.
    EXPECT_EQ(reinterpret_cast<t_jbox *>(box)->b_containerstate, 0);
    EXPECT_EQ(cords(p), kBoth);
    EXPECT_EQ(jbox_displaycontainingview(box), 1) << "a bpatcher shows its view";
}

TEST_F(Bpatcher, TheLoadedPatcherSeesTheLoadNumberAndTheFirstNineArguments) {
    write("inner.tesselpat", innerFile());
    // Twelve arguments are given, more than are handed on, so the test also shows that the surplus
    // is dropped.
    t_object *p = parentWith(", \"name\": \"inner.tesselpat\", \"args\": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]");
    ASSERT_NE(p, nullptr);
    t_object *inner = jbox_get_object(bp(p));
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(inner, gensym("arguments"), &ac, &av), KERNEL_ERR_NONE);
    // The load number plus the arguments 1 to 9 makes ten atoms; 10, 11 and 12 do not arrive.
    ASSERT_EQ(ac, 10);
    EXPECT_EQ(av[0].a_type, ATOMTYPE_LONG) << "the load number";
    // The load number takes slot 0, so argument i sits at index i and its value is i too.
    for (int i = 1; i < 10; ++i) EXPECT_EQ(atom_getlong(av + i), i) << i;
    // The call was given a null pointer and so allocated the atoms itself; freeing them falls to
    // the caller.
    sysmem_freeptr(av);
}

TEST_F(Bpatcher, ReadingTheRewrittenFileAgainKeepsEveryCordOfTheBox) {
    write("inner.tesselpat", innerFile());
    t_object *p = parentWith(", \"name\": \"inner.tesselpat\"");
    ASSERT_NE(p, nullptr);
    t_object *box = bp(p);
    // The same name with one more box, "added", which only the new contents have; finding it later
    // proves that the file was read again and not reused.
    write("inner.tesselpat", innerFile(", " + plainBox("btest_plain", "added", 80, 60)));
    object_method(box, gensym("pupdate"));
    // The held patcher is asked for again after the message, so nothing below rests on a pointer
    // from before the reload. The box pointer stays in use throughout.
    t_object *after = jbox_get_object(box);
    ASSERT_NE(after, box);
    EXPECT_NE(jpatcher_getboxbyid(after, gensym("added")), nullptr) << "the file's new contents";
    EXPECT_EQ(cords(p), kBoth);
    // Replacing by a message keeps them too.
    write("other.tesselpat", innerFile());
    object_method(box, gensym("replace"), gensym("other.tesselpat"));
    // The message changes the saved "name" along with the contents.
    EXPECT_EQ(object_attr_getsym(box, gensym("name")), gensym("other.tesselpat"));
    EXPECT_EQ(cords(p), kBoth);
}

// Set through the attribute interface, as the inspector sets them: the box
// hears its own changes.
TEST_F(Bpatcher, ItsOwnAttributeChangesReachItsHandlers) {
    write("inner.tesselpat", innerFile());
    // Only this file has a box called "added", which is how the last step tells it from
    // "inner.tesselpat".
    write("own_changes.tesselpat", innerFile(", " + plainBox("btest_plain", "added", 80, 60)));
    t_object *p = parentWith(", \"name\": \"inner.tesselpat\"");
    ASSERT_NE(p, nullptr);
    t_object *box = bp(p);
    auto *b = reinterpret_cast<t_jbox *>(box);
    // Searches the recorded notifications for one about this box. seen(n, "inletoutlet") looks for
    // the exact text "view:inletoutlet bp", so the same notification from another box does not
    // count.
    auto seen = [&](const std::vector<std::string> &n, const char *what) {
        return std::find(n.begin(), n.end(), std::string("view:") + what + " bp") != n.end();
    };
    // Cleared before the set, so that JBOX_REDRAW_ALL afterwards can only have come from it. The
    // same is done again before the colour.
    b->b_redraw = JBOX_REDRAW_NONE;
    auto n = notificationsDuring(p, [&] { object_attr_setlong(box, gensym("border"), 0); });
    EXPECT_TRUE(seen(n, "inletoutlet")) << ::testing::PrintToString(n);
    EXPECT_EQ(b->b_redraw, JBOX_REDRAW_ALL);
    b->b_redraw = JBOX_REDRAW_NONE;
    t_atom grey[4];
    for (t_atom &a : grey) atom_setfloat(&a, 0.5);
    object_attr_setvalueof(box, gensym("bgcolor"), 4, grey);
    EXPECT_EQ(b->b_redraw, JBOX_REDRAW_ALL) << "a painted attribute";
    t_atom seven;
    atom_setlong(&seven, 7);
    n = notificationsDuring(p, [&] { object_attr_setvalueof(box, gensym("args"), 1, &seven); });
    EXPECT_TRUE(seen(n, "rebuildcontainedview")) << "new arguments reload the file";
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(jbox_get_object(box), gensym("arguments"), &ac, &av), KERNEL_ERR_NONE);
    // One argument was set, yet ten atoms arrive: the number handed on does not shrink with the
    // number given. The 7 is at index 1, after the load number.
    ASSERT_EQ(ac, 10) << "the load number, then nine arguments";
    EXPECT_EQ(atom_getlong(av + 1), 7);
    sysmem_freeptr(av);
    // Setting the attribute alone is enough to load the file; no "replace" or "pupdate" message is
    // sent.
    object_attr_setsym(box, gensym("name"), gensym("own_changes.tesselpat"));
    EXPECT_NE(jpatcher_getboxbyid(jbox_get_object(box), gensym("added")), nullptr) << "a new name loads that file";
    EXPECT_EQ(cords(p), kBoth);
}

TEST_F(Bpatcher, AMissingFileLeavesAFailedBoxThatSavesBackUnchanged) {
    ConsoleCapture console;
    t_object *p = parentWith(", \"name\": \"nowhere.tesselpat\"");
    ASSERT_NE(p, nullptr);
    t_object *box = bp(p);
    EXPECT_TRUE(console.contains("bpatcher: error loading patcher nowhere.tesselpat"));
    // With no patcher to hold, the box answers with itself. Other tests rely on this when they
    // check that the held object differs from the box.
    EXPECT_EQ(jbox_get_object(box), box);
    EXPECT_EQ(reinterpret_cast<t_jbox *>(box)->b_containerstate, 1);
    EXPECT_EQ(cords(p), kBoth) << "on appended points";
    const std::string text = patcherText(p);
    // The reopened parent fails to find the file as well, so this also shows that a failed load
    // loses neither the name nor the cords in the saved text.
    EXPECT_EQ(patcherText(reopened(p)), text);
}

TEST_F(Bpatcher, AnEmbeddedPatcherComesFromTheBoxAndIsSavedWithIt) {
    // The name names no file: an embedded box never looks for it.
    ConsoleCapture console;
    const std::string inner = innerFile();
    // innerFile() gives {"patcher": {...}}. Taking size - 2 characters from index 1 drops the
    // outermost braces and leaves "patcher": {...}, which can stand as one more key of the box.
    const std::string keys = ", \"name\": \"gone.tesselpat\", \"embed\": 1, " + inner.substr(1, inner.size() - 2);
    t_object *p = parentWith(keys);
    ASSERT_NE(p, nullptr);
    t_object *box = bp(p);
    EXPECT_FALSE(console.mentions("error loading patcher"));
    t_object *held = jbox_get_object(box);
    ASSERT_NE(held, box);
    // "mid" exists only in the embedded contents, so finding it shows where the held patcher came
    // from.
    EXPECT_NE(jpatcher_getboxbyid(held, gensym("mid")), nullptr);
    EXPECT_FALSE(console.mentions("doesn't understand")) << "the embedded patcher is named without a word";
    EXPECT_EQ(object_attr_getdisabled(box, gensym("name")), 1) << "an embedded box's name is not its source";
    EXPECT_EQ(cords(p), kBoth);
    const std::string text = patcherText(p);
    EXPECT_NE(text.find("\"mid\""), std::string::npos) << "the contents are in the parent's file";
    t_object *again = reopened(p);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(patcherText(again), text);
    EXPECT_EQ(cords(again), kBoth);
}

TEST_F(Bpatcher, EmbeddingAndUnembeddingSwitchBetweenTheBoxAndTheFile) {
    write("inner.tesselpat", innerFile());
    t_object *p = parentWith(", \"name\": \"inner.tesselpat\"");
    t_object *box = bp(p);
    object_attr_setlong(box, gensym("embed"), 1);
    // The id "mid" occurs in the inner patcher and nowhere in the parent, so its presence in the
    // parent's text tells whether the contents were saved there.
    EXPECT_NE(patcherText(p).find("\"mid\""), std::string::npos) << "now saved inside the parent";
    // The file changes meanwhile; the box keeps its own copy until it lets
    // go of it, and then reads the file by its name.
    write("inner.tesselpat", innerFile(", " + plainBox("btest_plain", "added", 80, 60)));
    // The rewritten file is already on disk and in the cache, but an embedded box does not take it
    // up.
    EXPECT_EQ(jpatcher_getboxbyid(jbox_get_object(box), gensym("added")), nullptr);
    // Letting go of the copy reads the file at once: "added" is there without any further message.
    object_attr_setlong(box, gensym("embed"), 0);
    EXPECT_NE(jpatcher_getboxbyid(jbox_get_object(box), gensym("added")), nullptr);
    EXPECT_EQ(patcherText(p).find("\"mid\""), std::string::npos) << "no longer inside the parent";
    EXPECT_EQ(cords(p), kBoth);
}

TEST_F(Bpatcher, ANameFoundOnlyInTheOlderFormReadsTheCurrentFormBesideIt) {
    write("both.txt", "this is not a patcher");
    write("both.tesselpat", innerFile());
    t_object *p = parentWith(", \"name\": \"both.txt\"");
    t_object *box = bp(p);
    // The box was given "both.txt" but now carries the name of the file it really read, so a save
    // would write that one.
    EXPECT_EQ(object_attr_getsym(box, gensym("name")), gensym("both.tesselpat"));
    EXPECT_NE(jbox_get_object(box), box);
}

TEST_F(Bpatcher, ViewHostValuesOfTheDictionaryArriveWhenTheBoxIsReady) {
    // No "name" is given, so these values do not depend on a file being loaded.
    t_object *p = parentWith(", \"viewvisibility\": 0, \"offset\": [10, 20], \"border\": 1");
    t_object *box = bp(p);
    EXPECT_EQ(object_attr_getlong(box, gensym("viewvisibility")), 0);
    double offset[2] = {};
    EXPECT_EQ(object_attr_getdouble_array(box, gensym("offset"), 2, offset), 2);
    EXPECT_EQ(offset[0], 10);
    EXPECT_EQ(offset[1], 20);
    EXPECT_EQ(object_attr_getlong(box, gensym("border")), 1);
    // Hidden: every view-host attribute but "viewvisibility" is disabled.
    EXPECT_EQ(object_attr_getdisabled(box, gensym("offset")), 1);
    EXPECT_EQ(object_attr_getdisabled(box, gensym("clickthrough")), 1);
    EXPECT_EQ(object_attr_getdisabled(box, gensym("viewvisibility")), 0);
    // Showing the view enables the attributes again.
    object_attr_setlong(box, gensym("viewvisibility"), 1);
    EXPECT_EQ(object_attr_getdisabled(box, gensym("offset")), 0);
    // An offset of other than two values is refused.
    t_atom one;
    atom_setfloat(&one, 5);
    object_attr_setvalueof(box, gensym("offset"), 1, &one);
    // Two values still come back, and the first is the 10 from the dictionary, not the 5 just
    // offered.
    EXPECT_EQ(object_attr_getdouble_array(box, gensym("offset"), 2, offset), 2);
    EXPECT_EQ(offset[0], 10);
    // The values are saved and read back.
    const std::string text = patcherText(p);
    EXPECT_NE(text.find("\"offset\""), std::string::npos);
    EXPECT_EQ(patcherText(reopened(p)), text);
}

TEST_F(Bpatcher, HidingTheViewGivesTheBoxBackItsOwnSizeAndShowingItTheViewsSize) {
    write("inner.tesselpat", innerFile());
    t_object *p = parentWith(", \"name\": \"inner.tesselpat\"");
    t_object *box = bp(p);
    auto *b = reinterpret_cast<t_jbox *>(box);
    // Confirms the starting size from parentWith() before the swaps below are traced against it.
    ASSERT_EQ(b->b_patching_rect.width, 200);
    // Shown, with no size of the view known yet: the box keeps its size.
    jboxview_updaterects(box);
    EXPECT_EQ(b->b_patching_rect.width, 200);
    EXPECT_EQ(b->b_patching_rect.height, 150);
    // Hidden: back to the size it had before the view showed.
    object_attr_setlong(box, gensym("viewvisibility"), 0);
    b->b_patching_rect.width = 120; // the box as the hosted view had it
    b->b_patching_rect.height = 90;
    // The 120 by 90 found in the rect is put aside as the view's size and the box's own 200 by 150
    // is brought back. The rect must therefore be changed before this call.
    jboxview_updaterects(box);
    EXPECT_EQ(b->b_patching_rect.width, 200);
    EXPECT_EQ(b->b_patching_rect.height, 150);
    // Shown again: the view's size when it was hidden.
    object_attr_setlong(box, gensym("viewvisibility"), 1);
    // The same swap the other way: the 120 by 90 put aside at hiding returns.
    jboxview_updaterects(box);
    EXPECT_EQ(b->b_patching_rect.width, 120);
    EXPECT_EQ(b->b_patching_rect.height, 90);
    // "clearsizecache" forgets both; hiding then keeps the width, height 0.
    object_method(box, gensym("clearsizecache"));
    object_attr_setlong(box, gensym("viewvisibility"), 0);
    jboxview_updaterects(box);
    // The width is still the 120 the view had, because the 200 by 150 was forgotten and there is
    // nothing to bring back.
    EXPECT_EQ(b->b_patching_rect.width, 120);
    EXPECT_EQ(b->b_patching_rect.height, 0);
}

TEST_F(Bpatcher, ASubpatcherBoxAtItsViewDefaultsWritesNoViewHostKeys) {
    // An object box holding a subpatcher, with none of the view keys given, so its view attributes
    // stand at their defaults.
    t_object *p = patcher("{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-1\", "
                          "\"text\": \"p sub\", \"patching_rect\": [10, 10, 60, 22], \"patcher\": {\"boxes\": []}}}]}}");
    ASSERT_NE(p, nullptr);
    t_object *sub = jpatcher_getboxbyid(p, gensym("obj-1"));
    // Such a box is able to show its patcher's view but does not do so until told, unlike a
    // bpatcher, which shows it from the start.
    EXPECT_EQ(jbox_candisplayview(sub), 1);
    EXPECT_EQ(jbox_displaycontainingview(sub), 0);
    const std::string text = patcherText(p);
    EXPECT_EQ(text.find("viewvisibility"), std::string::npos);
    EXPECT_EQ(text.find("\"offset\""), std::string::npos);
    // A plain box has no record at all.
    t_object *plain = box(p, "{\"tesselclass\": \"btest_plain\", \"patching_rect\": [10, 60, 40, 20]}");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(jbox_candisplayview(plain), 0);
    // The attribute is absent altogether, not merely 0, so a box that cannot host a view has
    // nothing to save for one.
    EXPECT_EQ(object_attr_get(plain, gensym("viewvisibility")), nullptr);
}

TEST_F(Bpatcher, TheContextMenuNamesTheFileOrTheEmbeddedPatcher) {
    // The keys given to the box and the two menu entries expected for them; a null first entry
    // means that no entries are expected.
    struct Case {
        const char *keys;
        const char *first, *second;
    } const cases[] = {
        {", \"name\": \"inner.tesselpat\"", "Open Original inner.tesselpat", "New View of inner.tesselpat"},
        {", \"name\": \"inner.tesselpat\", \"embed\": 1, \"patcher\": {\"boxes\": []}",
         "New Patcher With Contents of Embedded Patcher", "New View of Embedded Patcher"},
        {", \"name\": \"nowhere.tesselpat\"", nullptr, nullptr},
    };
    write("inner.tesselpat", innerFile());
    for (const Case &c : cases) {
        t_object *p = parentWith(c.keys);
        ASSERT_NE(p, nullptr);
        t_atom_long count = 0;
        t_symbol *items[2] = {nullptr, nullptr};
        // The method reports through its arguments: the number of entries in count and their texts
        // in items, which has room for the two expected here.
        object_method(bp(p), gensym("contextmenu"), &count, items);
        if (!c.first) {
            EXPECT_EQ(count, 0) << "no patcher, no entries";
            continue;
        }
        ASSERT_EQ(count, 2) << c.keys;
        EXPECT_STREQ(items[0]->s_name, c.first);
        EXPECT_STREQ(items[1]->s_name, c.second);
    }
}

TEST_F(Bpatcher, TheTransformToAPatcherGivesASubpatcherAnAbstractionOrAnEmptyPatcherBox) {
    // The transform is looked up on the class and needs no box; its method object carries the
    // label as an attribute.
    t_method_object *mo = class_getmethod_object(class_findbyname(gensym("box"), gensym("bpatcher")),
                                                 gensym("transform_topatcher"));
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(object_attr_getsym(mo, gensym("transformlabel")), gensym("Bpatcher to Patcher"));
    // What the resulting box dictionary must hold. A null text means there must be no "text" key
    // at all, and contents tells whether a "patcher" key must be present. The embedded case has a
    // file name too, yet gives "patcher" as its text, since the name is not its source.
    struct Case {
        const char *keys;
        const char *tesselclass, *text;
        bool contents;
    } const cases[] = {
        {", \"name\": \"inner.tesselpat\"", "newobj", "inner.tesselpat", false},
        {", \"name\": \"inner.tesselpat\", \"embed\": 1, \"patcher\": {\"boxes\": []}", "newobj", "patcher", true},
        {", \"name\": \"nowhere.tesselpat\"", "patcher", nullptr, false},
    };
    write("inner.tesselpat", innerFile());
    for (const Case &c : cases) {
        ConsoleCapture console; // the missing file's complaint
        t_object *p = parentWith(c.keys);
        ASSERT_NE(p, nullptr);
        // Filled in by the method; the dictionary then belongs to the test, which frees it at the
        // end of each round.
        t_dictionary *out = nullptr;
        object_method(bp(p), gensym("transform_topatcher"), nullptr, &out);
        ASSERT_NE(out, nullptr) << c.keys;
        t_symbol *cls = nullptr, *text = nullptr;
        EXPECT_EQ(dictionary_getsym(out, gensym("tesselclass"), &cls), KERNEL_ERR_NONE);
        EXPECT_EQ(cls, gensym(c.tesselclass)) << c.keys;
        if (c.text) {
            EXPECT_EQ(dictionary_getsym(out, gensym("text"), &text), KERNEL_ERR_NONE);
            EXPECT_EQ(text, gensym(c.text)) << c.keys;
        } else {
            EXPECT_FALSE(dictionary_hasentry(out, gensym("text")));
        }
        EXPECT_EQ(dictionary_hasentry(out, gensym("patcher")) != 0, c.contents) << c.keys;
        object_free(out);
    }
}

TEST_F(Bpatcher, TheOlderFormsArgumentsBecomeBoxKeys) {
    // A dictionary apart from the box's own, so the text compared at the end holds only what the
    // arguments were turned into.
    t_dictionary *d = dictionary_new();
    t_atom av[10];
    // The first four become "patching_rect" and the last two "offset".
    const double numbers[6] = {10, 20, 100, 80, -5, 7};
    for (int i = 0; i < 6; ++i) atom_setfloat(av + i, numbers[i]);
    atom_setsym(av + 6, gensym("older.pat"));
    // The expected text has "border" and "embed" as 1 and "noscroll" as 0 for this value.
    atom_setlong(av + 7, 3); // border and embed
    // From here on the atoms are the box's arguments and end up together in "args", whatever their
    // types.
    atom_setlong(av + 8, 42);
    atom_setsym(av + 9, gensym("word"));
    t_object *p = parentWith("");
    // The count travels through object_method as a pointer-sized value, hence the cast. It must
    // match the atoms filled in above: six numbers, a name, the flags and two arguments.
    object_method(bp(p), gensym("stdargs"), d, gensym("bpatcher"), reinterpret_cast<void *>(t_atom_long(10)), av);
    std::string text = boxTestJson(d);
    // Carriage returns are taken out so that the expected text can be written with plain newlines.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // The whole text is compared, so the order of the keys and the form of the numbers count too:
    // the rectangle is written as 10, 20, 100, 80 but the offset as -5.0, 7.0, though all six were
    // set as floats.
    EXPECT_EQ(text, "{\n\t\"patching_rect\" : [ 10, 20, 100, 80 ],\n\t\"offset\" : [ -5.0, 7.0 ],\n\t\"name\" : "
                              "\"older.pat\",\n\t\"border\" : 1,\n\t\"embed\" : 1,\n\t\"noscroll\" : 0,\n\t\"args\" : [ 42, "
                              "\"word\" ]\n}\n");
    object_free(d);
}

} // namespace
