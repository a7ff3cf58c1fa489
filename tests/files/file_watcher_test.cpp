#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include "files/file_watcher_internal.h"
#include "platform/folder_watch.h"
#include "files_support.h"
#include "kernel/timing_support.h"
#include "support/console_capture.h"
#include "support/queue_drain.h"
#include "support/scoped_env.h"
#include "tessel/app/runtime.h"
#include "tessel/files/filewatcher.h"
#include "tessel/kernel/qelem.h"
#include "tessel/object/attribute_access.h"

using namespace tessel;

namespace {

// An owner that records each "filechanged" call.
struct Owner {
    t_object ob;
    std::vector<std::pair<std::string, t_pathid>> *calls;
};

void *ownerFileChanged(Owner *x, char *name, t_atom_long path) {
    x->calls->emplace_back(name, t_pathid(path));
    return nullptr;
}

void ownerFree(Owner *x) { delete x->calls; }

t_object *newOwner(bool withMethod = true) {
    static t_class *listening = nullptr, *deaf = nullptr;
    t_class *&c = withMethod ? listening : deaf;
    if (!c) {
        c = class_new(withMethod ? "fwtest_owner" : "fwtest_deaf_owner", nullptr, (method)ownerFree,
                      int32_t(sizeof(Owner)), nullptr, 0, 0);
        if (withMethod) class_addmethod(c, (method)ownerFileChanged, "filechanged", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    auto *x = static_cast<Owner *>(object_alloc(c));
    x->calls = new std::vector<std::pair<std::string, t_pathid>>;
    return &x->ob;
}

std::vector<std::pair<std::string, t_pathid>> &callsOf(t_object *owner) { return *reinterpret_cast<Owner *>(owner)->calls; }

bool waitFor(const std::function<bool()> &condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Gives the file a new modification date, as a save would.
void touch(const std::string &path, time_t when) {
    struct utimbuf times{when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// The same, to the nanosecond.
void touchPrecisely(const std::string &path, time_t when, long nanoseconds) {
    struct timespec times[2] = {{when, nanoseconds}, {when, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class FileWatchers : public test::TakeoverFixture {
protected:
    void SetUp() override {
        TakeoverFixture::SetUp();
        static double base = 1e7;
        base += 1e5;
        t0 = base;
        tick(t0);
    }
    // Runs the scheduler at a logical time and then the main thread's queue,
    // where the watchers' clocks deliver. Between passes the scheduler's time
    // runs on with the real clock, so a look armed a second after a change
    // is due a second after the last pass plus the real time since: checks
    // for "not yet" come just under a second, checks for "done" well after.
    void at(double t) {
        tick(t);
        // Whole passes: the watchers of other tests' folders, gone from the
        // disk, deliver at the same time and can fill more than one pass.
        test::drainQueue();
    }
    // Waits until the watcher thread has seen as many change notices as asked.
    bool armedSince(t_pathid path, int before, int more = 1) {
        return waitFor([&] { return files::folderWatchArmings(path) >= before + more; });
    }
    double t0 = 0;
    test::Tree tree{"file-watchers"};
};

} // namespace

TEST_F(FileWatchers, ABurstOfSavesGivesOneCallASecondAfterTheLast) {
    std::string file = tree.put("a.txt", "1");
    touch(file, 1000000);
    t_pathid id = tree.id();
    t_object *owner = newOwner();
    t_object *w = filewatcher_new(owner, id, "a.txt");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(filewatcher_start(w), 0);
    ASSERT_TRUE(waitFor([&] { return files::folderWatchIsOpen(id); }));

    int before = files::folderWatchArmings(id);
    for (int i = 0; i < 5; ++i) {
        tree.write("a.txt", std::string(size_t(i + 2), 'x'));
        touch(file, 1000000 + i + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(armedSince(id, before));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the rest of the burst's notices
    at(t0 + 500);
    EXPECT_TRUE(callsOf(owner).empty());

    // A change half a second later moves the look to a second after it.
    before = files::folderWatchArmings(id);
    touch(file, 2000000);
    ASSERT_TRUE(armedSince(id, before));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    at(t0 + 1490); // the first look, due a second after the burst, has moved
    EXPECT_TRUE(callsOf(owner).empty());
    at(t0 + 4000);
    ASSERT_EQ(callsOf(owner).size(), 1u);
    EXPECT_EQ(callsOf(owner)[0].first, "a.txt");
    EXPECT_EQ(callsOf(owner)[0].second, id);
    EXPECT_EQ(object_attr_getlong(w, gensym("moddate")), 2000000 + 2082844800);
    at(t0 + 9000);
    EXPECT_EQ(callsOf(owner).size(), 1u);
    object_free(w);
    object_free(owner);
}

TEST_F(FileWatchers, AChangeWithinTheSecondTheWatcherStartedIsHeard) {
    std::string file = tree.put("quick.txt", "1");
    touchPrecisely(file, 1000000, 100);
    t_pathid id = tree.id();
    t_object *owner = newOwner();
    t_object *w = filewatcher_new(owner, id, "quick.txt");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(filewatcher_start(w), 0);
    ASSERT_TRUE(waitFor([&] { return files::folderWatchIsOpen(id); }));

    int before = files::folderWatchArmings(id);
    tree.write("quick.txt", "22");
    touchPrecisely(file, 1000000, 900000000);
    ASSERT_TRUE(armedSince(id, before));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    at(t0 + 4000);
    ASSERT_EQ(callsOf(owner).size(), 1u);
    EXPECT_EQ(callsOf(owner)[0].first, "quick.txt");
    object_free(w);
    object_free(owner);
}

TEST_F(FileWatchers, AnotherFileOfTheFolderWakesTheWatcherWhichStaysSilent) {
    std::string file = tree.put("mine.txt", "1");
    std::string other = tree.put("other.txt", "1");
    t_pathid id = tree.id();
    t_object *owner = newOwner();
    t_object *w = filewatcher_new(owner, id, "mine.txt");
    ASSERT_EQ(filewatcher_start(w), 0);
    ASSERT_TRUE(waitFor([&] { return files::folderWatchIsOpen(id); }));
    int before = files::folderWatchArmings(id);
    touch(other, 1234567);
    ASSERT_TRUE(armedSince(id, before));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    at(t0 + 3000);
    EXPECT_TRUE(callsOf(owner).empty());

    // A watched file that goes away is told once, with the date 0.
    before = files::folderWatchArmings(id);
    std::remove(file.c_str());
    ASSERT_TRUE(armedSince(id, before));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    at(t0 + 6000);
    EXPECT_EQ(callsOf(owner).size(), 1u);
    EXPECT_EQ(object_attr_getlong(w, gensym("moddate")), 0);
    before = files::folderWatchArmings(id);
    touch(other, 1234999);
    ASSERT_TRUE(armedSince(id, before));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    at(t0 + 9000);
    EXPECT_EQ(callsOf(owner).size(), 1u);
    object_free(w);
    object_free(owner);
}

TEST_F(FileWatchers, AFolderWatcherHearsEveryChangeInsideButNotBelow) {
    tree.put("watched/deeper/x.txt", "x");
    t_pathid root = tree.id();
    t_object *owner = newOwner();
    t_object *w = filewatcher_new(owner, root, "watched"); // a folder name: that folder is watched
    ASSERT_NE(w, nullptr);
    t_pathid watched = tree.id("watched");
    EXPECT_EQ(object_attr_getlong(w, gensym("path")), watched);
    ASSERT_EQ(filewatcher_start(w), 0);
    EXPECT_EQ(object_attr_getlong(w, gensym("started")), 1);
    ASSERT_TRUE(waitFor([&] { return files::folderWatchIsOpen(watched); }));

    int before = files::folderWatchArmings(watched);
    tree.put("watched/deeper/x.txt", "changed below");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(files::folderWatchArmings(watched), before);

    tree.put("watched/new.txt", "new");
    ASSERT_TRUE(armedSince(watched, before));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    at(t0 + 3000);
    ASSERT_EQ(callsOf(owner).size(), 1u);
    EXPECT_EQ(callsOf(owner)[0].first, "");
    EXPECT_EQ(callsOf(owner)[0].second, watched);
    object_free(w);
    object_free(owner);
}

TEST_F(FileWatchers, WatchersOfOneFolderShareOneWatch) {
    tree.put("a.txt", "a");
    tree.put("b.txt", "b");
    t_pathid id = tree.id();
    t_object *owner = newOwner();
    t_object *a = filewatcher_new(owner, id, "a.txt");
    t_object *b = filewatcher_new(owner, id, "b.txt");
    ASSERT_EQ(filewatcher_start(a), 0);
    ASSERT_EQ(filewatcher_start(a), 0); // restarted, registered once
    ASSERT_EQ(filewatcher_start(b), 0);
    ASSERT_TRUE(waitFor([&] { return files::openFolderWatchesOn(id) == 1; }));
    filewatcher_stop(a);
    EXPECT_EQ(object_attr_getlong(a, gensym("started")), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(files::openFolderWatchesOn(id), 1);
    EXPECT_TRUE(files::folderWatchIsOpen(id));
    filewatcher_stop(b);
    EXPECT_TRUE(waitFor([&] { return files::openFolderWatchesOn(id) == 0; }));
    EXPECT_FALSE(files::folderWatchIsOpen(id));
    object_free(a);
    object_free(b);
    object_free(owner);
}

TEST_F(FileWatchers, StartedAndPathCannotBeWrittenThroughTheAttributeCalls) {
    tree.put("ro.txt", "1");
    t_object *owner = newOwner();
    t_object *w = filewatcher_new(owner, tree.id(), "ro.txt");
    ASSERT_NE(w, nullptr);
    EXPECT_NE(object_attr_setlong(w, gensym("started"), 1), KERNEL_ERR_NONE);
    EXPECT_EQ(object_attr_getlong(w, gensym("started")), 0);
    EXPECT_NE(object_attr_setlong(w, gensym("path"), 12345), KERNEL_ERR_NONE);
    EXPECT_EQ(object_attr_getlong(w, gensym("path")), tree.id());
    object_free(w); // never started: nothing to end
    object_free(owner);
}

TEST_F(FileWatchers, WhatCannotBeWatched) {
    t_object *owner = newOwner();
    t_object *inContainer = filewatcher_new(owner, 12, "entry.json");
    ASSERT_NE(inContainer, nullptr);
    EXPECT_EQ(filewatcher_start(inContainer), -1);
    t_object *missing = filewatcher_new(owner, tree.id(), "missing.txt");
    EXPECT_EQ(filewatcher_start(missing), -1);
    t_object *unknown = filewatcher_new(owner, -32000, "x");
    EXPECT_EQ(filewatcher_start(unknown), -1);
    object_free(unknown);
    object_free(inContainer);
    object_free(missing);
    object_free(owner);
}

TEST_F(FileWatchers, AnOwnerWithoutTheMethodIsToldSo) {
    std::string file = tree.put("f.txt", "1");
    t_pathid id = tree.id();
    t_object *owner = newOwner(false);
    t_object *w = filewatcher_new(owner, id, "f.txt");
    ASSERT_EQ(filewatcher_start(w), 0);
    ASSERT_TRUE(waitFor([&] { return files::folderWatchIsOpen(id); }));
    int before = files::folderWatchArmings(id);
    touch(file, 7654321);
    ASSERT_TRUE(armedSince(id, before));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    test::ConsoleCapture console;
    at(t0 + 3000);
    EXPECT_TRUE(console.mentions("doesn't understand \"filechanged\""));
    object_free(w);
    object_free(owner);
}

TEST_F(FileWatchers, AFreedWatcherIsNeverCalled) {
    std::string file = tree.put("f.txt", "1");
    t_pathid id = tree.id();
    t_object *owner = newOwner();
    t_object *w = filewatcher_new(owner, id, "f.txt");
    ASSERT_EQ(filewatcher_start(w), 0);
    ASSERT_TRUE(waitFor([&] { return files::folderWatchIsOpen(id); }));
    int before = files::folderWatchArmings(id);
    touch(file, 7654321);
    ASSERT_TRUE(armedSince(id, before));
    object_free(w); // its armed clock goes with it
    at(t0 + 2000);
    EXPECT_TRUE(callsOf(owner).empty());
    object_free(owner);
}

namespace {

// Holds the watcher thread in a queued call until released, so that what the
// test asks of it waits behind that call.
struct ThreadGate {
    std::atomic<bool> held{false}, released{false};
    static void hold(void *arg) {
        auto *g = static_cast<ThreadGate *>(arg);
        g->held = true;
        while (!g->released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

void markDone(void *arg) { static_cast<std::atomic<bool> *>(arg)->store(true); }

} // namespace

// A watcher started and stopped before the watcher thread opened its watch,
// its folder then removed, leaves no error for the thread to post into
// whatever runs next: the watch it gave up is never opened.
TEST_F(FileWatchers, AWatchGivenUpBeforeItOpenedIsNeverOpened) {
    t_object *owner = newOwner();
    t_object *keeper = filewatcher_new(owner, tree.id(), ""); // the thread runs
    ASSERT_EQ(filewatcher_start(keeper), 0);
    ASSERT_TRUE(waitFor([&] { return files::folderWatchIsOpen(tree.id()); }));

    ThreadGate gate;
    ASSERT_TRUE(platform::folderWatchQueue(&ThreadGate::hold, &gate));
    ASSERT_TRUE(waitFor([&] { return gate.held.load(); }));
    {
        test::Tree doomed{"file-watchers-doomed"};
        t_pathid id = doomed.id();
        t_object *w = filewatcher_new(owner, id, "");
        EXPECT_EQ(filewatcher_start(w), 0);
        filewatcher_stop(w);
        object_free(w);
    } // the folder goes before the thread opens anything
    test::ConsoleCapture console;
    gate.released = true;
    std::atomic<bool> done{false};
    ASSERT_TRUE(platform::folderWatchQueue(markDone, &done));
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    EXPECT_FALSE(console.mentions("folderwatcher_beginproc"));
    object_free(keeper);
    object_free(owner);
}

// The watcher thread ends with the runtime: a change after shutdown reaches
// nothing (before, the thread armed watchers while the process's static data
// was being destroyed, and the program could crash on its way out).
TEST(FileWatcherDeathTest, AfterShutdownNoChangeReachesTheWatchers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child program's start-up and shutdown clear the container temp
    // folder named after the program: it gets one of its own, or it would
    // empty and remove this program's.
    test::TempFolder childTemp("file-watchers-child-tmp");
    test::ScopedEnv tmp("TMPDIR", childTemp.path().string());
    EXPECT_EXIT(
        {
            test::TempFolder tree("file-watchers-shutdown");
            tree.write("a.txt", "1");
            t_pathid id = test::folderId(tree.path().string());
            t_object *owner = newOwner();
            t_object *w = filewatcher_new(owner, id, "a.txt");
            bool open = w && filewatcher_start(w) == 0 && waitFor([&] { return files::folderWatchIsOpen(id); });
            runtime_shutdown();
            int before = files::folderWatchArmings(id);
            for (int i = 0; i < 5; ++i) {
                tree.write("a.txt", std::string(size_t(i + 2), 'x'));
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
            bool silent = files::folderWatchArmings(id) == before;
            // The exit skips the destructors: remove what this process made.
            std::error_code ec;
            std::filesystem::remove_all(tree.path(), ec);
            std::filesystem::remove_all(childTemp.path(), ec);
            if (const char *home = getenv("HOME"); home && std::string(home).starts_with("/tmp/tessel-files-home-"))
                std::filesystem::remove_all(home, ec);
            std::exit(open && silent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
