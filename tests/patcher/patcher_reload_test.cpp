// Watching patcher files: patchers showing one file share one watch, a
// change reaches each of them once and makes its box read the file again,
// and a patcher's own save reaches only the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "patcher/creation_context.h"
#include "patcher/patcher_record.h"
#include "patcher/patcher_reload.h"
#include "patcher_support.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/filewatch.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/save.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;
using tessel::patcher::watchManager;
using tessel::patcher::watchSystemWatcher;

namespace {

// A stand-in for the box that shows a patcher: it logs which patcher asked
// it to read its file again, and may join a new patcher of the file then.
struct Reloader {
    t_object ob;
};
// Holds addresses for comparison, in the order the "pupdate" calls arrive; SetUp clears it, and
// tests clear it between changes.
std::vector<t_object *> reloads;
// Works once: reloaderPupdate resets it to null after the join, so a further join needs it set
// again.
t_object *joinOnReload = nullptr; // patcher to give the file to during a reload
t_pathid joinPath = 0;

void *reloaderPupdate(Reloader *, t_object *, t_object *patcher) {
    reloads.push_back(patcher);
    // This runs while the watch is still passing the change on, so the join adds a client in the
    // middle of the notification.
    if (joinOnReload) {
        object_method(joinOnReload, gensym("filename"), gensym("shown.tesselpat"), t_atom_long(joinPath), t_atom_long(0));
        joinOnReload = nullptr;
    }
    return nullptr;
}

t_class *reloaderClass() {
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("ptest_reloader", reinterpret_cast<method>(+[]() -> void * { return object_alloc(c); }), nullptr,
                      sizeof(Reloader), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(reloaderPupdate), "pupdate", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

class PatcherReload : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        reloaderClass();
        reloads.clear();
        ASSERT_TRUE(dir_.made());
        char name[MAX_PATH_CHARS] = {};
        // Turns the folder's path into the id that the tests load with and compare with vol; the
        // name buffer is not read afterwards.
        ASSERT_EQ(path_frompathname(dir_.path().c_str(), &folder_, name), 0);
        dir_.write("shown.tesselpat", patcherJson({objectBoxJson("obj-1", "ptest_obj 1", 30, 40)}, {}));
    }
    void TearDown() override {
        PatcherTest::TearDown();
        for (t_object *o : owners_) object_free(o);
    }
    // A patcher showing the file, associated with a box stand-in.
    t_object *shown() {
        // A failed load returns null before anything is noted for teardown, so the tests assert on
        // the result before using it.
        t_object *p = fileload_type("shown.tesselpat", folder_, 0);
        if (!p) return nullptr;
        made_.push_back(p);
        t_object *box = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ptest_reloader")));
        owners_.push_back(box);
        // Set by hand in place of a real box: this is where the patcher's "pupdate" goes when the
        // file changes. Without a box or an associate, a change goes unheard.
        asPatcher(p)->assoc = box;
        return p;
    }
    TempFolder dir_{"tessel-patcherreload"};
    t_pathid folder_ = 0;
    std::vector<t_object *> owners_;
};

} // namespace

TEST_F(PatcherReload, PatchersOfOneFileShareOneWatchAndEachReloadsOncePerChange) {
    t_object *a = shown();
    t_object *b = shown();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    t_object *manager = watchManager(asPatcher(a));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(watchManager(asPatcher(b)), manager);
    EXPECT_EQ(object_attr_getlong(watchSystemWatcher(asPatcher(a)), gensym("started")), 1);

    // What the system watcher says once a burst of changes has settled.
    object_method(manager, gensym("filechanged"));
    EXPECT_EQ(reloads, (std::vector<t_object *>{a, b}));

    // Another file or no file at all: the patcher leaves the shared watch.
    object_method(b, gensym("filename"), gensym("other.tesselpat"), t_atom_long(folder_), t_atom_long(0));
    EXPECT_NE(watchManager(asPatcher(b)), manager);
    object_method(b, gensym("filename"), gensym("inside.tesselpat"), t_atom_long(5), t_atom_long(0));
    EXPECT_EQ(watchManager(asPatcher(b)), nullptr) << "files inside containers are not watched";
    object_method(b, gensym("releaseresources"));
    EXPECT_EQ(asPatcher(b)->filewatcher, nullptr);
}

TEST_F(PatcherReload, SavingTheOwnFileReloadsOnlyTheOthersAndPausesTheWatchForTheWrite) {
    t_object *a = shown();
    t_object *b = shown();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // "started" on the system watcher shows whether it runs: suspending takes it to 0, resuming
    // back to 1. The save below must leave it at 1 too.
    jpatcher_filewatch_suspend(a);
    EXPECT_EQ(object_attr_getlong(watchSystemWatcher(asPatcher(a)), gensym("started")), 0);
    jpatcher_filewatch_resume(a);
    EXPECT_EQ(object_attr_getlong(watchSystemWatcher(asPatcher(a)), gensym("started")), 1);

    // Both patchers show the file that a writes. a already holds what was written and must not
    // read it back, so b alone is logged.
    ASSERT_EQ(jpatcher_saveto(a, "shown.tesselpat", folder_, nullptr, 0), KERNEL_ERR_NONE);
    EXPECT_EQ(reloads, (std::vector<t_object *>{b}));
    EXPECT_EQ(watchManager(asPatcher(a)), watchManager(asPatcher(b))) << "the saving patcher keeps its watch";
    EXPECT_EQ(object_attr_getlong(watchSystemWatcher(asPatcher(a)), gensym("started")), 1);

    // Saved to another file, the patcher watches that one; nobody reloads.
    reloads.clear();
    // A different file name moves a to another manager while b stays with the old one. No patcher
    // showed "copy.tesselpat" before, so the log stays empty.
    ASSERT_EQ(jpatcher_saveto(a, "copy.tesselpat", folder_, nullptr, 0), KERNEL_ERR_NONE);
    EXPECT_TRUE(reloads.empty());
    EXPECT_NE(watchManager(asPatcher(a)), watchManager(asPatcher(b)));
}

TEST_F(PatcherReload, APatcherThatJoinsDuringANotificationHearsOnlyTheNextOne) {
    t_object *a = shown();
    ASSERT_NE(a, nullptr);
    t_object *late = makeEmpty();
    ASSERT_NE(late, nullptr);
    t_object *box = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ptest_reloader")));
    owners_.push_back(box);
    asPatcher(late)->assoc = box;
    joinOnReload = late;
    joinPath = folder_;
    t_object *manager = watchManager(asPatcher(a));
    object_method(manager, gensym("filechanged"));
    // late has joined by now but is not in the log: the round covers the clients present when it
    // began. The second change reaches a, then late.
    EXPECT_EQ(reloads, (std::vector<t_object *>{a}));
    ASSERT_EQ(watchManager(asPatcher(late)), manager);
    reloads.clear();
    object_method(manager, gensym("filechanged"));
    EXPECT_EQ(reloads, (std::vector<t_object *>{a, late}));
}

namespace {

// A box stand-in that reloads as a real box does: the patcher it shows is
// freed and a new one read from the file takes its place.
struct Replacer {
    t_object ob;
    // Owned by this object: replaced on each reload and freed by the test at the end. It is null
    // when the file could not be loaded again.
    t_object *shown;
    t_pathid folder;
    int reloads;
};
t_class *replacerClass() {
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("ptest_replacer", reinterpret_cast<method>(+[]() -> void * { return object_alloc(c); }), nullptr,
                      sizeof(Replacer), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(+[](Replacer *r, t_object *, t_object *patcher) -> void * {
                            // A message about any other patcher is ignored, so the count rises
                            // only for the one shown now.
                            if (patcher != r->shown) return nullptr;
                            ++r->reloads;
                            // The old patcher is freed during the notification that named it, and
                            // its successor joins the same watch at once. The notification must
                            // cope with a client that vanishes and with one that appears.
                            object_free(r->shown);
                            r->shown = fileload_type("shown.tesselpat", r->folder, 0);
                            if (r->shown) asPatcher(r->shown)->assoc = &r->ob;
                            return nullptr;
                        }),
                        "pupdate", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

} // namespace

TEST_F(PatcherReload, ABoxThatReplacesItsPatcherOnReloadKeepsTheWatchForTheNextChange) {
    replacerClass();
    auto *box = static_cast<Replacer *>(object_new(gensym("nobox"), gensym("ptest_replacer")));
    ASSERT_NE(box, nullptr);
    box->folder = folder_;
    box->shown = fileload_type("shown.tesselpat", folder_, 0);
    ASSERT_NE(box->shown, nullptr);
    asPatcher(box->shown)->assoc = &box->ob;
    // A second patcher of the file keeps the watch in use while the box has freed its own patcher
    // and not yet loaded the next.
    t_object *other = shown();
    ASSERT_NE(other, nullptr);
    t_object *manager = watchManager(asPatcher(other));
    ASSERT_EQ(watchManager(asPatcher(box->shown)), manager);
    // Three rounds show that the watch survives repeated replacement: box->reloads has to be 1, 2
    // and 3. A successor that heard the round it was born in would push the count ahead.
    for (int change = 1; change <= 3; ++change) {
        reloads.clear();
        object_method(manager, gensym("filechanged"));
        EXPECT_EQ(box->reloads, change) << "once per change";
        EXPECT_EQ(reloads, std::vector<t_object *>{other});
        ASSERT_NE(box->shown, nullptr);
        EXPECT_EQ(watchManager(asPatcher(box->shown)), manager) << "the new patcher watches the file";
    }
    // Neither is in made_ or owners_, so the test frees them itself, the patcher first because its
    // assoc points at the box.
    object_free(box->shown);
    object_free(&box->ob);
}

TEST_F(PatcherReload, APatcherWithoutABoxOrAssociateIgnoresAChange) {
    t_object *p = fileload_type("shown.tesselpat", folder_, 0);
    ASSERT_NE(p, nullptr);
    made_.push_back(p);
    object_method(p, gensym("filechanged"));
    EXPECT_TRUE(reloads.empty());
}

namespace {

// An object box's object that shows one subpatcher and logs its reloads.
struct Host {
    t_object ob;
};
// Each Host answers with this one patcher, whichever box it sits in, so the test sets it before
// reading a patcher with a host box and resets it at the end.
t_object *hostSubpatcher = nullptr;
std::vector<t_object *> hostReloads;
t_object *hostReloadBox = nullptr;

t_class *hostClass() {
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("ptest_host", reinterpret_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
                          return object_alloc(c);
                      }),
                      nullptr, sizeof(Host), nullptr, ATOMTYPE_GIMME, 0);
        class_addmethod(c, reinterpret_cast<method>(+[](Host *, t_atom_long index, void *) -> void * {
                            return index == 0 ? hostSubpatcher : nullptr;
                        }),
                        "subpatcher", ATOMTYPE_CANT, 0);
        // Called as (object, box, subpatcher), as every "pupdate" is.
        class_addmethod(c, reinterpret_cast<method>(+[](Host *, t_object *box, t_object *sub) -> void * {
                            hostReloadBox = box;
                            hostReloads.push_back(sub);
                            return nullptr;
                        }),
                        "pupdate", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), c);
    }
    return c;
}

} // namespace

TEST_F(PatcherReload, AWrittenBackFileReloadsTheSubpatchersShowingIt) {
    hostClass();
    hostReloads.clear();
    t_object *sub = makeEmpty();
    ASSERT_NE(sub, nullptr);
    hostSubpatcher = sub;
    t_object *p = make(patcherJson({objectBoxJson("obj-1", "ptest_host", 10, 10)}, {}));
    ASSERT_NE(p, nullptr);
    // Only the first case reloads: the names match and the subpatcher is not edited. With edited
    // at 1, or with another file written, no "pupdate" is sent.
    struct Case {
        const char *filename;
        char edited;
        const char *written;
        size_t reloads;
    } cases[] = {{"abs.tesselpat", 0, "abs.tesselpat", 1},
                 {"abs.tesselpat", 1, "abs.tesselpat", 0},
                 {"abs.tesselpat", 0, "other.tesselpat", 0}};
    for (const Case &c : cases) {
        hostReloads.clear();
        asPatcher(sub)->filename = gensym(c.filename);
        asPatcher(sub)->editedabstraction = c.edited;
        hostReloadBox = nullptr;
        object_method(p, gensym("classupdate"), gensym(c.written));
        // Asserted rather than expected, because hostReloads[0] below would be out of range if the
        // call had not come.
        ASSERT_EQ(hostReloads.size(), c.reloads) << c.written << (c.edited ? " edited" : "");
        if (!c.reloads) continue;
        EXPECT_EQ(hostReloads[0], sub) << "the subpatcher of the file";
        EXPECT_EQ(hostReloadBox, jpatcher_getboxbyid(p, gensym("obj-1"))) << "the box showing it";
    }
    hostSubpatcher = nullptr;
}

TEST_F(PatcherReload, PointingAPatcherAtAFileNamesItAndKeepsOneWatchPerFile) {
    struct Case {
        bool legacy;
        const char *file;
        const char *name, *filename, *sourcefilename;
    };
    const Case cases[] = {
        {false, "song.tesselpat", "song", "song.tesselpat", ""},
        {true, "old.tesselpat", "old", "", "old.tesselpat"}, // stays untitled until saved
        {false, "plain", "plain", "plain", ""},
    };
    for (const Case &c : cases) {
        t_object *p = makeEmpty();
        // Must be set before "filename", which decides by it where the name goes: with the flag at
        // 1, "old.tesselpat" lands in sourcefilename and filename stays empty, yet the name is
        // still "old".
        asPatcher(p)->legacyformat = c.legacy ? 1 : 0;
        object_method(p, gensym("filename"), gensym(c.file), t_atom_long(folder_), t_atom_long(0));
        EXPECT_STREQ(asPatcher(p)->name->s_name, c.name) << c.file;
        EXPECT_STREQ(asPatcher(p)->filename->s_name, c.filename) << c.file;
        EXPECT_STREQ(asPatcher(p)->sourcefilename->s_name, c.sourcefilename) << c.file;
        EXPECT_EQ(asPatcher(p)->vol, folder_) << c.file;
        ASSERT_NE(watchManager(asPatcher(p)), nullptr) << "a file in a folder is watched, named or not";
    }
    t_object *p = makeEmpty();
    object_method(p, gensym("filename"), gensym("song.tesselpat"), t_atom_long(folder_), t_atom_long(0));
    t_object *client = asPatcher(p)->filewatcher;
    object_method(p, gensym("filename"), gensym("song.tesselpat"), t_atom_long(folder_), t_atom_long(0));
    EXPECT_EQ(asPatcher(p)->filewatcher, client) << "the same file keeps its watch";
}

TEST_F(PatcherReload, AFileNameLongerThanTheBufferIsRefused) {
    t_object *p = makeEmpty();
    ConsoleCapture console;
    // 600 characters exceed the limit. The refusal must leave nothing half done: file name, folder
    // and watch stay as in an empty patcher, and the console gets the message.
    const std::string longName(600, 'x');
    object_method(p, gensym("filename"), gensym(longName.c_str()), t_atom_long(folder_), t_atom_long(0));
    EXPECT_STREQ(asPatcher(p)->filename->s_name, "");
    EXPECT_EQ(asPatcher(p)->vol, 0);
    EXPECT_EQ(asPatcher(p)->filewatcher, nullptr);
    EXPECT_TRUE(console.mentions("name too long"));
}

TEST_F(PatcherReload, OpenOriginalReadsTheFileAgainAndShowsIt) {
    t_object *p = makeEmpty();
    EXPECT_EQ(object_method(p, gensym("openoriginal")), reinterpret_cast<void *>(intptr_t(-1))) << "no file name";
    // With the legacy flag the name goes to sourcefilename, so this covers the case where filename
    // itself is empty.
    asPatcher(p)->legacyformat = 1;
    object_method(p, gensym("filename"), gensym("shown.tesselpat"), t_atom_long(folder_), t_atom_long(0));
    registerTestViewClass();
    clearPatcherLog();
    EXPECT_EQ(object_method(p, gensym("openoriginal")), nullptr);
    EXPECT_NE(std::find(patcherLog().begin(), patcherLog().end(), "view:vis"), patcherLog().end())
        << "the patcher read from the source file is shown";
    ASSERT_FALSE(testViews().empty());
    // The newest view belongs to the patcher just read. Box "obj-1" can come from the file alone,
    // since p is empty.
    auto *loaded = static_cast<t_object *>(object_attr_getobj(testViews().back(), gensym("patcher")));
    ASSERT_NE(loaded, p);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(jpatcher_getboxbyid(loaded, gensym("obj-1")) != nullptr, true);
    made_.push_back(loaded);
}

TEST_F(PatcherReload, TheHelpNameIsTheOwnNameWhenAHelpFileHasItElseTheBoxClass) {
    dir_.write("withhelp.tesselhelp", "{}");
    // outer merely supplies two boxes: a UI box, whose class name can be the answer, and an object
    // box, which gives "patcher" instead.
    t_object *outer = make(patcherJson({boxJson("ui", "ptest_ui", 0, 0), objectBoxJson("obj", "ptest_obj x", 0, 50)}, {}));
    struct Case {
        const char *name, *title, *box;
        const char *expected;
    };
    // The own name loses its extension; when it is empty the title is used, and when both are
    // empty "patcher". In a box the own name counts only if a help file has it:
    // "withhelp.tesselpat" gives "withhelp", while "nohelp" falls through to the box.
    const Case cases[] = {
        {"song.tesselpat", "", nullptr, "song"}, {"", "Titled", nullptr, "Titled"}, {"", "", nullptr, "patcher"},
        {"withhelp.tesselpat", "", "ui", "withhelp"}, // its own help file is found
        {"nohelp", "", "ui", "ptest_ui"},              // the class of its box
        {"nohelp", "", "obj", "patcher"},              // an object box stands for "patcher"
    };
    // Makes the test folder a default folder for the length of the test, so that
    // withhelp.tesselhelp can be found by name.
    tessel::patcher::DefaultFolderScope folder(folder_);
    for (const Case &c : cases) {
        t_object *p = makeEmpty();
        asPatcher(p)->name = gensym(c.name);
        asPatcher(p)->title = gensym(c.title);
        asPatcher(p)->box = c.box ? jpatcher_getboxbyid(outer, gensym(c.box)) : nullptr;
        char buffer[MAX_PATH_CHARS] = "stale";
        object_method(p, gensym("helpname"), buffer);
        EXPECT_STREQ(buffer, c.expected) << c.name << " " << (c.box ? c.box : "top");
        // Undone before teardown: outer's box does not really hold p, and p should not be torn
        // down as if it did.
        asPatcher(p)->box = nullptr;
    }
}

TEST_F(PatcherReload, UpdatePathIdsFindsAMovedFileAndReloadsItOnceLater) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    // The file moves to another folder of the default list.
    TempFolder moved("tessel-patcherreload-moved");
    ASSERT_TRUE(moved.made());
    moved.write("shown.tesselpat", patcherJson({}, {}));
    t_pathid movedFolder = 0;
    char name[MAX_PATH_CHARS] = {};
    ASSERT_EQ(path_frompathname(moved.path().c_str(), &movedFolder, name), 0);
    // With the old file gone, the folder stored in the patcher no longer leads to it, so the name
    // has to be searched for.
    std::remove((dir_.path() / "shown.tesselpat").c_str());
    reloads.clear();
    {
        // The scope ends before the queue is serviced. The search happens within "updatepathids",
        // which is why vol is already right, while the reload waits for sched_queue_service.
        tessel::patcher::DefaultFolderScope folder(movedFolder);
        object_method(p, gensym("updatepathids"));
    }
    EXPECT_EQ(asPatcher(p)->vol, movedFolder);
    EXPECT_TRUE(reloads.empty()) << "deferred";
    sched_queue_service();
    EXPECT_EQ(reloads, (std::vector<t_object *>{p}));

    reloads.clear();
    object_method(p, gensym("updatepathids")); // found where it is: nothing to reload
    sched_queue_service();
    EXPECT_TRUE(reloads.empty());
}

TEST_F(PatcherReload, TwoPatchersAskingForOneGlobalNameGetItAndItsFirstVariant) {
    t_object *a = makeEmpty(), *b = makeEmpty(), *c = makeEmpty();
    object_attr_setsym(a, gensym("globalpatchername"), gensym("rack"));
    object_attr_setsym(b, gensym("globalpatchername"), gensym("rack"));
    EXPECT_STREQ(asPatcher(a)->globalpatchername->s_name, "rack");
    EXPECT_STREQ(asPatcher(b)->globalpatchername->s_name, "rack[1]");
    // Renaming a gives up "rack", which c can then take although b still holds "rack[1]".
    object_attr_setsym(a, gensym("globalpatchername"), gensym("other"));
    object_attr_setsym(c, gensym("globalpatchername"), gensym("rack"));
    EXPECT_STREQ(asPatcher(c)->globalpatchername->s_name, "rack") << "freed by the rename";
    // b's own entry must not count as taken, or asking again would move it on to another variant.
    object_attr_setsym(b, gensym("globalpatchername"), gensym("rack[1]"));
    EXPECT_STREQ(asPatcher(b)->globalpatchername->s_name, "rack[1]") << "its own name stays its own";
    // Empty names give the entries up, so that "rack" is not still taken in a later test.
    for (t_object *p : {a, b, c}) object_attr_setsym(p, gensym("globalpatchername"), gensym(""));
}
