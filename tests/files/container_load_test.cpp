#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "files/container_bytes.h"
#include "files/container_load.h"
#include "files/container_record.h"
#include "files/container_tempfolder.h"
#include "files/path_table.h"
#include "kernel/timing_support.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/container.h"
#include "tessel/files/container_load.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using namespace tessel::test;
using tessel::files::containerLoadServices;
using tessel::files::fourcc;
namespace fs = std::filesystem;

namespace {

// What the load passes asked the file loader for, in order.
std::vector<std::string> loads;
// The objects the loader makes answer "frontcoll" and remember its flag.
struct Loaded {
    t_object ob;
    t_xpcoll *coll;
    t_atom_long flag;
};
std::vector<Loaded *> made;
bool stayOpen = false;

void frontcoll(Loaded *x, t_xpcoll *coll, t_atom_long flag) {
    x->coll = coll;
    x->flag = flag;
}

t_class *loadedClass() {
    static t_class *c = [] {
        t_class *k = class_new("container_test_loaded", nullptr, nullptr, int32_t(sizeof(Loaded)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(frontcoll), "frontcoll", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Text entries give nothing; every other type gives an object.
t_object *recordingLoader(const char *name, t_pathid path, t_fourcc type) {
    loads.push_back(name);
    if (path <= 0 || type == fourcc("TEXT")) return nullptr;
    auto *x = static_cast<Loaded *>(object_alloc(loadedClass()));
    made.push_back(x);
    return &x->ob;
}

struct ClientSeen {
    t_object *client;
    t_xpcoll *coll;
    t_object *loaded;
};
std::vector<ClientSeen> clientSaw;
void clientCallback(t_object *client, t_xpcoll *coll, t_object *loaded) { clientSaw.push_back({client, coll, loaded}); }

class ContainerLoad : public ::testing::Test {
protected:
    // A temporary folder of the test's own stands for the user's, so the
    // global container folder is this test's alone.
    static void SetUpTestSuite() {
        const char *was = getenv("TMPDIR");
        savedTmp = was ? new std::string(was) : nullptr;
        home = new TempFolder("container-load");
        setenv("TMPDIR", home->path().c_str(), 1);
        resetGlobalFolder();
    }
    static void TearDownTestSuite() {
        xpcoll_tempfolder_clear();
        delete home;
        home = nullptr;
        if (savedTmp)
            setenv("TMPDIR", savedTmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
        delete savedTmp;
        savedTmp = nullptr;
        resetGlobalFolder(); // back to the folder start-up made
    }
    static void resetGlobalFolder() {
        xpcoll_tempfolder_init();
        xpcoll_tempfolder_clear();
        xpcoll_tempfolder_create();
    }
    static fs::path global() { return home->path() / "files_tests64"; }

    void SetUp() override {
        loads.clear();
        clientSaw.clear();
        stayOpen = false;
        containerLoadServices().loadFile = recordingLoader;
        containerLoadServices().topLevelPatchersStayOpen = [] { return stayOpen; };
    }
    void TearDown() override {
        containerLoadServices() = {};
        for (Loaded *x : made) object_free(x);
        made.clear();
    }

    t_xpcoll *open(const std::string &bytes, int16_t load) {
        folder.write("app.tsf", bytes);
        t_xpcoll *x = xpcoll_open("app.tsf", path, fourcc("ts@c"), load, 0, nullptr);
        xpcoll_reference(x);
        return x;
    }

    static TempFolder *home;
    static std::string *savedTmp;
    TempFolder folder{"container-load-app"};
    t_pathid path = tessel::files::pathTableAdd(folder.path().string());
};
TempFolder *ContainerLoad::home = nullptr;
std::string *ContainerLoad::savedTmp = nullptr;

std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(ContainerLoad, RunOptionsComeFirstThenTheEntriesFlaggedToOpen) {
    HandMade c;
    uint32_t at = c.add("x");
    c.entry(fields("JSON", "Main.json", 1, at, 0x11));
    c.entry(fields("TEXT", "init*a", 1, at));
    c.entry(fields("TEXT", "INIT*B", 1, at, XPCENTRY_FLAG_OPEN)); // run twice: once per pass
    c.entry(fields("TEXT", "initc", 1, at));                      // "init" and another character
    c.entry(fields("JSON", "init*json", 1, at));                  // not text
    c.entry(fields("TEXT", "notes.txt", 1, at, XPCENTRY_FLAG_OPEN));
    c.entry(fields("tsxb", "old.pat", 1, at, XPCENTRY_FLAG_OPEN));
    c.entry(fields("PNG ", "pic.png", 1, at, XPCENTRY_FLAG_OPEN)); // opens only as a document type
    t_xpcoll *x = open(c.bytes(), 1);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(loads, (std::vector<std::string>{"init*a", "INIT*B", "Main.json", "INIT*B", "notes.txt", "old.pat"}));
    EXPECT_EQ(x->loading, 0);
    EXPECT_EQ(x->refcount, 1); // the passes' own reference is gone again
    xpcoll_dereference(x);
}

TEST_F(ContainerLoad, WhatWasLoadedGoesToTheClientOrTakesTheContainer) {
    HandMade c;
    uint32_t at = c.add("x");
    c.entry(fields("TEXT", "init*run", 1, at));
    c.entry(fields("JSON", "main.json", 1, at, 0x11));
    t_xpcoll *x = open(c.bytes(), 0);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(loads.empty()); // opened without loading

    for (bool open : {false, true}) {
        stayOpen = open;
        xpcoll_load(x, 0, nullptr);
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.back()->coll, x);
        EXPECT_EQ(made.back()->flag, open ? 1 : 0);
    }
    // Outside the passes an entry loaded alone is left as it is.
    xpcoll_loadentry(x, xpcoll_findentry(x, gensym("main.json")));
    EXPECT_EQ(made.back()->coll, nullptr);

    t_object *client = &made.front()->ob;
    xpcoll_setclientcallback(x, client, clientCallback);
    t_atom args[2];
    atom_setlong(args, 7);
    atom_setsym(args + 1, gensym("#1"));
    xpcoll_load(x, 2, args);
    ASSERT_EQ(clientSaw.size(), 2u);
    EXPECT_EQ(clientSaw[0].loaded, nullptr); // the failed load is passed on too
    EXPECT_EQ(clientSaw[1].coll, x);
    EXPECT_EQ(clientSaw[1].loaded, &made.back()->ob);
    EXPECT_EQ(made.back()->coll, nullptr);
    ASSERT_EQ(x->argc, 2);
    EXPECT_EQ(atom_getlong(x->argv), 7);
    xpcoll_dereference(x);
}

TEST_F(ContainerLoad, ACopyOutWritesOnlyPlainNamesIntoItsFolder) {
    HandMade c;
    uint32_t lib = c.add("library bytes");
    uint32_t data = c.add("data");
    c.entry(fields("aPcs", "MyLib.SO", 13, lib));
    c.entry(fields("TEXT", "Data.TXT", 4, data, XPCENTRY_FLAG_COPYTOTEMP | XPCENTRY_FLAG_HIDDEN));
    for (const char *bad : {"../escape", "sub/inner", "..", "back\\slash"}) {
        c.entry(fields("aPcs", bad, 4, data));
        c.entry(fields("TEXT", bad, 4, data, XPCENTRY_FLAG_COPYTOTEMP));
    }
    ConsoleCapture console;
    t_xpcoll *x = open(c.bytes(), 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(slurp(global() / "mylib.so"), "library bytes");
    std::string own = tessel::files::containerTempFolderPath(x);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(fs::path(own).parent_path(), global());
    EXPECT_EQ(fs::path(own).filename().string().rfind("app_coll_u", 0), 0u);
    EXPECT_EQ(slurp(fs::path(own) / "Data.TXT"), "data");
    EXPECT_TRUE(console.mentions("app.tsf: entry ../escape is not a plain file name, not written"));
    EXPECT_TRUE(console.mentions("app.tsf: entry sub/inner is not a plain file name, not written"));
    EXPECT_FALSE(fs::exists(home->path() / "escape"));
    EXPECT_FALSE(fs::exists(global() / "escape"));
    EXPECT_FALSE(fs::exists(fs::path(own) / "sub"));
    // Only the files the passes wrote are there.
    int files = 0;
    for (auto &e : fs::directory_iterator(own)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);

    // A library that is open keeps its bytes: the new copy is renamed over
    // the name, never written into the old file.
    std::ifstream still(global() / "mylib.so", std::ios::binary);
    xpcoll_copyouts(x);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(still), {}), "library bytes");

    xpcoll_dereference(x);
    EXPECT_FALSE(fs::exists(own)); // the container's folder goes with it
}

TEST_F(ContainerLoad, EntriesOfTheScriptKindAreCopiedOutByNameOrType) {
    file_type_table_init();
    fileformat_registertype(gensym(".tjar"), gensym("tJar"), 0, nullptr, gensym("java"));
    HandMade c;
    uint32_t at = c.add("code");
    c.entry(fields("tJar", "Tool.tjar", 4, at));
    c.entry(fields("tJar", "by-type.bin", 4, at)); // kind of the type's suffix
    c.entry(fields("TEXT", "Notes.tjar", 4, at));  // the suffix decides
    c.entry(fields("TEXT", "plain.txt", 4, at));
    c.entry(fields("zzzz", "unknown", 4, at));
    t_xpcoll *x = open(c.bytes(), 0);
    ASSERT_NE(x, nullptr);
    std::string own = tessel::files::containerTempFolderPath(x);
    ASSERT_FALSE(own.empty());
    std::vector<std::string> copied;
    for (auto &e : fs::directory_iterator(own)) copied.push_back(e.path().filename().string());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"Notes.tjar", "Tool.tjar", "by-type.bin"}));
    xpcoll_dereference(x);
}

TEST_F(ContainerLoad, AContainersOwnFolderIsNeverOneThatWasThere) {
    HandMade c;
    c.entry(fields("TEXT", "Data.TXT", 4, c.add("data"), XPCENTRY_FLAG_COPYTOTEMP));
    const std::string bytes = c.bytes();
    // Every name the next unique symbol can take ("u" + 3 random digits +
    // the count) is already a folder, as another instance may have made.
    const std::string peek = symbol_unique()->s_name;
    const long next = std::atol(peek.c_str() + 4) + 1;
    std::vector<fs::path> squatted;
    for (int r = 0; r < 1000; ++r) {
        char name[64];
        std::snprintf(name, sizeof name, "app_coll_u%03d%06ld", r, next);
        squatted.push_back(global() / name);
        fs::create_directory(squatted.back());
    }
    t_xpcoll *x = open(bytes, 0);
    ASSERT_NE(x, nullptr);
    std::string own = tessel::files::containerTempFolderPath(x);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(std::find(squatted.begin(), squatted.end(), fs::path(own)), squatted.end()) << own;
    EXPECT_EQ(slurp(fs::path(own) / "Data.TXT"), "data");
    xpcoll_dereference(x);
    EXPECT_FALSE(fs::exists(own));
    for (const fs::path &p : squatted) {
        // The folders that were there are left as they were.
        EXPECT_TRUE(fs::is_empty(p)) << p;
        fs::remove(p);
    }
}

TEST_F(ContainerLoad, ShutdownDeletesTheFoldersOfContainersStillOpen) {
    HandMade c;
    c.entry(fields("TEXT", "Data.TXT", 4, c.add("data"), XPCENTRY_FLAG_COPYTOTEMP));
    t_xpcoll *x = open(c.bytes(), 0);
    ASSERT_NE(x, nullptr);
    std::string own = tessel::files::containerTempFolderPath(x);
    ASSERT_TRUE(fs::exists(fs::path(own) / "Data.TXT"));
    tessel::files::containerShutdown();
    EXPECT_FALSE(fs::exists(own));
    EXPECT_FALSE(fs::exists(global())); // nothing left in it, so it goes too
    EXPECT_EQ(x->tempfolder, 0);
    EXPECT_EQ(xpcoll_findbyvol(xpcoll_getvol(x)), x); // the container itself stays open
    resetGlobalFolder();
    xpcoll_dereference(x);
}

TEST_F(ContainerLoad, TheGlobalFolderIsUsedOnlyWhenItIsPrivate) {
    struct stat st;
    ASSERT_EQ(lstat(global().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Start-up put its folder on PATH (once per run).
    EXPECT_NE(std::string(getenv("PATH")).find("/files_tests64"), std::string::npos);

    HandMade c;
    uint32_t at = c.add("lib");
    c.entry(fields("aPcs", "planted.so", 3, at));
    const std::string bytes = c.bytes();

    // A folder someone else could write into, and a link in the folder's
    // place, are never used: nothing is written, loaded or cleared there.
    TempFolder elsewhere{"container-load-elsewhere"};
    elsewhere.write("victim.txt", "keep me");
    auto loose = [&] {
        fs::create_directory(global());
        fs::permissions(global(), fs::perms::all);
    };
    auto link = [&] { fs::create_directory_symlink(elsewhere.path(), global()); };
    for (auto &plant : std::vector<std::function<void()>>{loose, link}) {
        xpcoll_tempfolder_clear();
        fs::remove_all(global());
        plant();
        ConsoleCapture console;
        resetGlobalFolder();
        EXPECT_TRUE(console.mentions("is not a private folder of this user"));
        t_xpcoll *x = open(bytes, 0);
        ASSERT_NE(x, nullptr);
        EXPECT_TRUE(console.contains("xpcoll: no temp folder available."));
        EXPECT_EQ(x->tempfolder, 0);
        EXPECT_FALSE(fs::exists(elsewhere.path() / "planted.so"));
        xpcoll_dereference(x);
        EXPECT_EQ(slurp(elsewhere.path() / "victim.txt"), "keep me");
        fs::remove(global());
        fs::remove_all(global());
    }
    resetGlobalFolder();
    ASSERT_EQ(lstat(global().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

class ContainerRelease : public TakeoverFixture {};

TEST_F(ContainerRelease, AContainerMadeFromDataTypesItsEntryBySuffix) {
    file_type_table_init();
    struct Case {
        const char *name;
        t_fourcc type;
    } cases[] = {
        {"Typed-Patch.tesselpat", fourcc("JSON")},
        {"typed-notes.txt", fourcc("TEXT")},
        {"typed.tsb", fourcc("tsxb")},
        {"typed-without-suffix", 0},
        {"typed.unknownsuffix", 0},
    };
    for (const Case &c : cases) {
        t_handle h = sysmem_newhandle(4);
        std::memcpy(*h, "data", 4);
        t_xpcoll *x = xpcoll_fromnameddata(h, 1, c.name);
        sysmem_freehandle(h);
        ASSERT_NE(x, nullptr) << c.name;
        t_xpcentry *e = xpcoll_findentry(x, gensym(c.name));
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->type, c.type) << c.name;
        object_free(x);
    }
}

TEST_F(ContainerRelease, AContainerMadeFromDataGoesAMinuteAfterItsLastUse) {
    const std::string text = "{\"patcher\":{}}";
    t_handle h = sysmem_newhandle(text.size());
    std::memcpy(*h, text.data(), text.size());
    t_xpcoll *x = xpcoll_fromnameddata(h, 1, "Device.json");
    sysmem_freehandle(h);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->path, XPCOLL_MEMORY_PATH);
    // Asked again by name, the same container answers.
    EXPECT_EQ(xpcoll_fromnameddata(nullptr, 0, "device.JSON"), x);
    EXPECT_EQ(xpcoll_fromnameddata(nullptr, 0, "other.json"), nullptr);

    t_sysfile *f = nullptr;
    ASSERT_EQ(xpcoll_openentry(x, xpcoll_findentry(x, gensym("device.json")), &f), 0);
    t_handle back = nullptr;
    ASSERT_EQ(sysfile_readtohandle(f, &back), 0);
    EXPECT_EQ(std::string(*back, sysmem_handlesize(back)), text);
    sysmem_freehandle(back);
    int16_t vol = xpcoll_getvol(x);
    double t0 = record->time;
    sysfile_close(f);
    tick(t0 + 59000);
    EXPECT_EQ(xpcoll_findbyvol(vol), x);
    // Used again before the minute is out: the clock starts over.
    xpcoll_reference(x);
    xpcoll_dereference(x);
    tick(t0 + 61000);
    EXPECT_EQ(xpcoll_findbyvol(vol), x);
    tick(t0 + 120001);
    EXPECT_EQ(xpcoll_findbyvol(vol), nullptr);
}
