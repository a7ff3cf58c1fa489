// The undo history outliving a run: each patcher's edit log, named after
// the time it was made, holds the steps from the patcher's saved state to
// the present one, goes when nothing is left to save or the patcher closes,
// and is replayed when the workspace reopens the patcher. Only edit
// messages are taken from a history, and none from a patcher's own file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "editing/edit_log.h"
#include "editing/undo_history.h"
#include "editing_support.h"
#include "object/liveness.h"
#include "support/queue_drain.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/workspace.h"

using namespace tessel::test;

namespace {

// Works on real patchers and reads their logs back from disk. Log files are made, rewritten and
// removed from the queue after an edit, so a test calls drainQueue before it looks at one.
class UndoHistory : public EditingTest {
protected:
    // The preference is set before any patcher is made, because it decides whether edits are
    // logged at all.
    void SetUp() override { preferences_setsym("crashrecovery", gensym("Ask")); }
    void TearDown() override {
        // The preference belongs to the program and not to a patcher, so the "Never" set by one
        // test would otherwise switch off logging for the tests after it.
        preferences_setsym("crashrecovery", gensym("Ask"));
        EditingTest::TearDown();
    }
    t_jpatchercontroller *ctl(t_object *p) { return jpatchercontroller_cast(controllerOf(p)); }
    std::string logName(t_object *p) { return ctl(p)->logfilename; }
    // Builds the path from the controller's present fields, so it is meaningful only while
    // logfolder is not 0. A test that checks whether a file has gone must take the path before the
    // step that removes it.
    std::filesystem::path logPath(t_object *p) {
        char full[MAX_PATH_CHARS] = "";
        path_toabsolutesystempath(ctl(p)->logfolder, ctl(p)->logfilename, full);
        return full;
    }
    std::string text(const std::filesystem::path &file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The serials of a stack in the log, in the order written.
    std::vector<t_atom_long> serials(t_object *p, const char *stack) {
        std::vector<t_atom_long> out;
        t_dictionary *d = nullptr;
        // An unreadable log gives {-1}, which no comparison can confuse with the empty result of a
        // stack that is absent or has no steps.
        if (dictionary_read(ctl(p)->logfilename, ctl(p)->logfolder, &d) != KERNEL_ERR_NONE || !d) return {-1};
        t_object *undo = nullptr;
        dictionary_getdictionary(d, gensym("undo"), &undo);
        t_atom_long n = 0;
        t_atom *atoms = nullptr;
        if (undo && dictionary_getatoms(reinterpret_cast<t_dictionary *>(undo), gensym(stack), &n, &atoms) == KERNEL_ERR_NONE)
            for (t_atom_long i = 0; i < n; ++i) {
                t_atom_long serial = 0;
                // A step without a serial still adds an element, with the value 0, so the length
                // of the result is the length of the stack.
                dictionary_getlong(reinterpret_cast<t_dictionary *>(atom_getobj(atoms + i)), gensym("serialnumber"), &serial);
                out.push_back(serial);
            }
        // The dictionary is freed only after the loop, which reads the nested "undo" dictionary
        // and the steps through it.
        object_free(d);
        return out;
    }
    // The arguments are the attribute, -1, the number of values, the values and then the box's id.
    // With x = 20 the four values are 20 10 60 22, so only the left edge differs between edits.
    // Each call is one undo step.
    void edit(t_object *p, const char *id, int x) {
        send(p, "setattr", atomsOf("patching_rect -1 4 " + std::to_string(x) + " 10 60 22 " + id));
    }
    // patching_rect has four values, and reading it as a single float gives the first, the left
    // edge.
    double xOf(t_object *p, const char *id) { return object_attr_getfloat(box(p, id), gensym("patching_rect")); }
    t_object *onebox() { return make(patcherWith({objectBox("a", "t b", 10, 10)})); }
};

} // namespace

TEST_F(UndoHistory, EditsAreLoggedFromTheSavedStateOnAndTheLogGoesWhenNothingIsLeft) {
    t_object *p = onebox();
    ASSERT_NE(p, nullptr);
    drainQueue();
    EXPECT_EQ(ctl(p)->logfolder, 0) << "nothing to save, no log";
    edit(p, "a", 20);
    edit(p, "a", 30);
    edit(p, "a", 40);
    drainQueue();
    ASSERT_NE(ctl(p)->logfolder, 0);
    // The bracketed number is optional because another log made in the same second may already
    // have the plain name.
    EXPECT_TRUE(std::regex_match(logName(p), std::regex(R"(stack-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(\[\d+\])?\.log)")))
        << logName(p);
    EXPECT_EQ(logPath(p).parent_path().filename(), "TesselEditorLogFiles");
    // The newest step comes first, as on the stack in memory.
    EXPECT_EQ(serials(p, "undostack"), (std::vector<t_atom_long>{3, 2, 1}));
    EXPECT_EQ(serials(p, "redostack"), std::vector<t_atom_long>{});
    EXPECT_NE(text(logPath(p)).find("\r\n"), std::string::npos) << "written with CR LF";
    EXPECT_NE(text(logPath(p)).find("\"savedserialnumber\""), std::string::npos);
    undo(p);
    drainQueue();
    EXPECT_EQ(serials(p, "undostack"), (std::vector<t_atom_long>{2, 1})) << "serial 3 lies beyond the present state";
    const std::filesystem::path file = logPath(p);
    // The present serial goes from 2 down to 0, the serial of the saved state, so no steps are
    // left between the two.
    undo(p);
    undo(p);
    drainQueue();
    EXPECT_EQ(ctl(p)->logfolder, 0) << "back at the saved state";
    EXPECT_FALSE(std::filesystem::exists(file));

    // The present serial is 1 while the saved one is 0, so a log is needed again.
    redo(p);
    drainQueue();
    const std::filesystem::path again = logPath(p);
    ASSERT_TRUE(std::filesystem::exists(again));
    object_attr_setlong(p, gensym("dirty"), 0); // as a save does
    drainQueue();
    EXPECT_FALSE(std::filesystem::exists(again)) << "the saved state moved to the present one";
    // The saved state is now serial 1 and this redo moves to 2, so once more there is a step to
    // log.
    redo(p);
    drainQueue();
    const std::filesystem::path closing = logPath(p);
    ASSERT_TRUE(std::filesystem::exists(closing));
    // There is no drain between the free and the check, so the file has to go during the free
    // itself and not in a queued task.
    object_free(p);
    EXPECT_FALSE(std::filesystem::exists(closing)) << "a closed patcher leaves no log";
}

TEST_F(UndoHistory, TwoLogsMadeInOneSecondGetNumberedNames) {
    t_object *a = onebox(), *b = onebox();
    ASSERT_TRUE(a && b);
    // Made again until both fall in one second.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Calls the function directly instead of through an edit and the queue, to keep the two
        // calls close together. The clock can still tick between them, hence the several attempts.
        jpatchercontroller_createlogfile(controllerOf(a));
        jpatchercontroller_createlogfile(controllerOf(b));
        const std::string first = logName(a), second = logName(b);
        // The first 25 characters are the name up to the seconds: 6 for "stack-", 10 for the day,
        // 1 for the underscore and 8 for the time.
        if (first.substr(0, 25) == second.substr(0, 25)) {
            // Takes the 4 characters of ".log" off the first name and puts the number before the
            // ending.
            EXPECT_EQ(second, first.substr(0, first.size() - 4) + "[1].log");
            return;
        }
        // Both logs are removed before another attempt, so that neither patcher starts it with a
        // log from the last one.
        jpatchercontroller_deletelogfile(controllerOf(a), 0);
        jpatchercontroller_deletelogfile(controllerOf(b), 0);
    }
    FAIL() << "no two logs fell in one second";
}

TEST_F(UndoHistory, TheWorkspaceReopensAPatcherWithTheEditsItsLogHolds) {
    // The patcher starts empty, so a box in the reopened one can have come only from the log.
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    std::vector<t_atom> atoms = atomsOf("16");
    t_dictionary *made = dictionaryOf(objectBox("m", "t b b", 30, 30));
    t_atom a;
    atom_setobj(&a, made);
    atoms.push_back(a);
    send(p, "newobjects", atoms);
    // The log is written at the drain further down, when this dictionary is already gone, so the
    // recorded step cannot depend on it.
    object_free(made);
    // Adding the box was serial 1; these two edits become 2 and 3.
    edit(p, "m", 80);
    edit(p, "m", 90);
    drainQueue();
    const std::string log = logName(p);
    ASSERT_FALSE(log.empty());
    // The run ends without closing the patcher: the log stays, and the
    // workspace entry names it.
    jpatchercontroller_cast(controllerOf(p))->logfolder = 0;
    t_dictionary *w = dictionary_new();
    dictionary_appendsym(w, gensym("name"), gensym("Untitled7"));
    dictionary_appendsym(w, gensym("logfilename"), gensym(log.c_str()));
    // Saved serial 0 means that nothing was saved, so all three steps lie beyond it and have to be
    // replayed.
    dictionary_appendlong(w, gensym("savedserialnumber"), 0);
    t_object *back = jpatcher_restorefromtesselworkspace(w);
    object_free(w);
    ASSERT_NE(back, nullptr);
    // The fixture takes the reopened patcher over and frees it with the others; this comes after
    // the null check.
    adopt(back);
    ASSERT_NE(box(back, "m"), nullptr) << "the edits are made again";
    EXPECT_EQ(xOf(back, "m"), 90);
    EXPECT_EQ(ask(back, "topserialnumber"), 3);
    EXPECT_EQ(tessel::editing::undoSteps(controllerOf(back)).size(), 3u);
    // Replayed edits are still unsaved, so the patcher must come back marked as changed.
    EXPECT_EQ(object_attr_getlong(back, gensym("dirty")), 1);
    undo(back);
    EXPECT_EQ(xOf(back, "m"), 80) << "and can be undone";
    edit(back, "m", 5);
    EXPECT_EQ(ask(back, "topserialnumber"), 5) << "a serial no restored step had";
}

TEST_F(UndoHistory, AHistoryTakesOnlyEditMessagesAndSkipsWhatIsNoCommand) {
    t_object *p = onebox();
    ASSERT_NE(p, nullptr);
    // The stack has three elements: a string, a command with four messages of which one is an
    // edit, and a command with no messages at all.
    t_dictionary *d = dictionaryOf(
        "{\"undo\": {\"savedserialnumber\": 4, \"undostack\": [\"not a command\", "
        "{\"name\": \"mixed\", \"serialnumber\": 6, \"do_invocations\": ["
        "{\"message\": \"setglobalattr\", \"arguments\": [\"tessel\", \"wiggletime\", 1, 5]},"
        "{\"message\": \"quit\", \"arguments\": []},"
        "{\"arguments\": [1]},"
        "{\"message\": \"setattr\", \"arguments\": [\"hidden\", -1, 1, 1, \"a\"]}]},"
        "{\"name\": \"plain\", \"serialnumber\": 5}]}}");
    ASSERT_NE(d, nullptr);
    t_undomanager *um = ctl(p)->undomanager;
    EXPECT_EQ(undomanager_fromdictionary(um, d), KERNEL_ERR_NONE);
    // Freed before the checks, so the stacks must not refer to anything inside it.
    object_free(d);
    // "plain" is kept although it has no lists of messages.
    ASSERT_EQ(linklist_getsize(um->undostack), 2) << "the string element is skipped";
    auto *mixed = undoable_command_cast(linklist_getindex(um->undostack, 0));
    ASSERT_NE(mixed, nullptr);
    EXPECT_STREQ(mixed->name, "mixed");
    EXPECT_EQ(mixed->serial, 6);
    // "setglobalattr" and "quit" are not edit messages and the third entry names no message, which
    // leaves "setattr".
    ASSERT_EQ(linklist_getsize(mixed->dolist), 1) << "only the edit message is kept";
    EXPECT_EQ(invocation_cast(linklist_getindex(mixed->dolist, 0))->selector, gensym("setattr"));
    EXPECT_EQ(um->savedserial, 4);
    // Kept for the end of the test, where a replayed "setglobalattr" would have changed it to 7.
    const t_atom_long wiggle = object_attr_getlong(gensym("tessel")->s_thing, gensym("wiggletime"));
    // Drops the hand-made steps, which do not match any edit of this patcher.
    undomanager_clearstacks(um);
    EXPECT_EQ(undomanager_fromdictionary(um, nullptr), KERNEL_ERR_GENERIC);

    // A patcher file's "undo" is not this program's edit log: it is not
    // replayed, whatever it holds.
    t_object *file = make(
        "{\"patcher\": {\"boxes\": [], \"lines\": [], \"undo\": {\"undo\": {\"savedserialnumber\": 0, \"redostack\": ["
        "{\"name\": \"x\", \"serialnumber\": 1, \"do_invocations\": ["
        "{\"message\": \"setglobalattr\", \"arguments\": [\"tessel\", \"wiggletime\", 1, 7]}]}]}}}}");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ask(file, "canredo"), 0);
    // The redo is sent even though canredo says no, to show that it has no effect rather than just
    // being reported as unavailable.
    redo(file);
    EXPECT_EQ(object_attr_getlong(gensym("tessel")->s_thing, gensym("wiggletime")), wiggle);
}

TEST_F(UndoHistory, WithCrashRecoveryNeverNoLogIsMadeOrReplayed) {
    preferences_setsym("crashrecovery", gensym("Never"));
    t_object *p = onebox();
    ASSERT_NE(p, nullptr);
    // Under "Ask" an edit like this one creates a log at the next drain.
    edit(p, "a", 50);
    drainQueue();
    EXPECT_EQ(ctl(p)->logfolder, 0);
    EXPECT_FALSE(jpatchercontroller_restorehistory(controllerOf(p), nullptr));
}
