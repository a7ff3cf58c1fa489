// The open handlers and "opened": files the application opens without an
// opener of their own are reported by the opened objects of their type.
#include <gtest/gtest.h>

#include "builtins/objects/builtin_inits.h"
#include "builtins_support.h"
#include "support/console_capture.h"
#include "support/queue_drain.h"
#include "support/temp_folder.h"
#include "support/text_editors.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "object/patcher_place.h"

using tessel::builtins::openfile_byhandlers;
using tessel::test::BuiltinRig;
using tessel::test::Lines;
using tessel::test::probeLog;

namespace {

// Follows a file from the open request to the report of an opened box. openfile_byhandlers answers
// at once whether a handler takes the type, but the report itself waits for the main queue, so
// each test drains the queue before it reads out(). A report is three lines, from outlet 2 down to
// outlet 0. The later tests cover handlers that load a patcher, are deleted while doing so or are
// already gone, and the document opener passing a file on.
constexpr t_fourcc kText = 0x54455854; // 'TEXT'
constexpr t_fourcc kJson = 0x4A534F4E; // 'JSON'

class Opened : public BuiltinRig {};

// A box that, made as the patcher it stands in loads, deletes the box it
// was told of: a patcher that a handler loads taking the handler away.
t_class *freerClass = nullptr;
// Set by the test before the patcher loads, since the box's constructor takes no arguments.
// freerLoaded hands the loaded patcher back so that the test can free it.
t_object *freerVictim = nullptr, *freerVictimPatcher = nullptr, *freerLoaded = nullptr;

void *freerNew() {
    // The patcher being built is known only while its boxes are being made, so it is noted here.
    freerLoaded = tessel::object::patcherBeingBuilt();
    if (freerVictim) jpatcher_deleteobj(freerVictimPatcher, freerVictim);
    // Cleared so that a second freer box would delete nothing, and so that the test can tell the
    // constructor ran.
    freerVictim = nullptr;
    return object_alloc(freerClass);
}

void registerFreer() {
    if (freerClass) return;
    // The extra pointer of space is the obex slot, which the offset set below places right after
    // the t_object.
    freerClass = class_new("opened_test_freer", reinterpret_cast<method>(freerNew), nullptr,
                           int32_t(sizeof(t_object) + sizeof(void *)), nullptr, 0);
    class_obexoffset_set(freerClass, int32_t(sizeof(t_object)));
    // Registered among the box classes, so that the text of a patcher file can name it.
    class_register(gensym("box"), freerClass);
}

TEST_F(Opened, AHandlerOfTheTypeReportsTheFileRightToLeft) {
    tessel::test::TempFolder dir("opened_test");
    dir.write("notes.txt", "some words\n");
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname(dir.file("notes.txt").c_str(), &folder, name), 0);
    ASSERT_TRUE(rig("opened TEXT"));
    EXPECT_EQ(openfile_byhandlers(name, folder, kJson), 0) << "no handler of that type";
    tessel::test::drainQueue();
    EXPECT_TRUE(out().empty());
    EXPECT_EQ(openfile_byhandlers(name, folder, kText), 1);
    // The second request arrives before the queue runs, so both are expected to end in one report
    // of three lines.
    EXPECT_EQ(openfile_byhandlers(name, folder, kText), 1);
    tessel::test::drainQueue();
    EXPECT_EQ(out(), (Lines{"2: symbol TEXT", "1: symbol notes.txt", "0: symbol " + dir.file("notes.txt")}))
        << "told twice before the main thread got to it, it reports once";
}

TEST_F(Opened, WithoutATypeEveryFileIsTakenAndBangRepeatsTheReport) {
    ASSERT_TRUE(rig("opened"));
    // A bang before any file still sends all three lines, with empty symbols.
    in(0, "bang");
    EXPECT_EQ(out(), (Lines{"2: symbol ", "1: symbol ", "0: symbol "})) << "nothing opened yet";
    EXPECT_EQ(openfile_byhandlers("x.json", 0, kJson), 1);
    tessel::test::drainQueue();
    Lines reported = out();
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0], "2: symbol JSON");
}

TEST_F(Opened, APatcherThatCannotBeFoundIsReportedAndTheFileStillIs) {
    ASSERT_TRUE(rig("opened TEXT opened_test_missing_patcher"));
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(openfile_byhandlers("y.txt", 0, kText), 1);
    tessel::test::drainQueue();
    // The second argument names a patcher to load with the file; failing to find it costs an error
    // message but not the report.
    EXPECT_TRUE(console.contains("can't open opened_test_missing_patcher"));
    EXPECT_EQ(out().size(), 3u);
}

TEST_F(Opened, AHandlerThatThePatcherItLoadsTakesAwayIsLeftAlone) {
    registerFreer();
    tessel::test::TempFolder dir("opened_test");
    dir.write("opened_test_freeing.txt",
              "#N vpatcher 10 10 300 300;\n#P newex 20 20 60 196617 opened_test_freer;\n#P pop;\n");
    // The handler knows the patcher by its bare name, so the file is entered in the path cache to
    // be found without its folder.
    ASSERT_EQ(pathcache_addfile(dir.file("opened_test_freeing.txt").c_str()), 0);
    t_object *handler = box("opened TEXT opened_test_freeing.txt");
    ASSERT_NE(handler, nullptr);
    freerVictim = handler;
    freerVictimPatcher = patcher;
    EXPECT_EQ(openfile_byhandlers("w.txt", 0, kText), 1);
    // The drain runs the handler, which loads the patcher, whose freer box deletes the handler
    // before the load returns. The handler must not touch itself or send anything after that.
    tessel::test::drainQueue();
    pathcache_removefile(dir.file("opened_test_freeing.txt").c_str());
    EXPECT_EQ(freerVictim, nullptr) << "the patcher was loaded and took the handler away";
    EXPECT_TRUE(out().empty());
    // Nothing else here closes the loaded patcher, so the test frees it.
    if (freerLoaded) object_free(freerLoaded);
    freerLoaded = nullptr;
}

TEST_F(Opened, AFreedHandlerIsNoLongerAsked) {
    t_object *b = box("opened TEXT");
    ASSERT_NE(b, nullptr);
    remove(b);
    // Zero shows that freeing the box also took it off the list of handlers.
    EXPECT_EQ(openfile_byhandlers("z.txt", 0, kText), 0);
}

TEST_F(Opened, TheDocumentOpenerHandsOnFilesItCannotOpen) {
    tessel::test::TempFolder dir("opened_test");
    dir.write("plain.txt", "not a patcher at all\n");
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname(dir.file("plain.txt").c_str(), &folder, name), 0);
    ASSERT_TRUE(rig("opened TEXT"));
    tessel::test::ConsoleCapture console;
    // With the text editor loaded the file is also shown as text; that
    // window is this test's to close.
    tessel::test::OpenedTextEditors opened;
    // The text is no patcher, so the opener falls back on the handlers and the opened box reports
    // it.
    openfile_bytype(name, folder);
    tessel::test::drainQueue();
    for (t_object *e : opened.taken()) object_free(e);
    Lines reported = out();
    // Fatal on purpose: the next line indexes the list and needs all three entries.
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[1], "1: symbol plain.txt");
}

} // namespace
