#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/container_record.h"
#include "files/files_support.h"
#include "files/locatefile_support.h"
#include "files/path_table.h"
#include "support/console_capture.h"
#include "tessel/files/container_merge.h"
#include "tessel/files/container_writer.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::test;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kDate = 3900000000u; // seconds since 1904

t_fourcc code(const char *t) { return t_fourcc(uint8_t(t[0])) << 24 | uint8_t(t[1]) << 16 | uint8_t(t[2]) << 8 | uint8_t(t[3]); }

struct Entry {
    const char *name;
    const char *type;
    std::string bytes;
    uint32_t flags = 0;
    uint64_t date = kDate;
};

// A stand-in for the device's patcher and for its project: each records
// what it was sent.
struct Fake {
    t_object ob;
    t_symbol *name;
    t_pathid folder;
    std::vector<std::string> *log;
    std::vector<std::string> *wantsGlobal;
};

void logged(Fake *x, const std::string &what) {
    if (x->log) x->log->push_back(what);
}
void *setcoll(Fake *x) {
    logged(x, "setcoll");
    return nullptr;
}
void *classupdate(Fake *x, t_symbol *s) {
    logged(x, std::string("classupdate ") + s->s_name);
    return nullptr;
}
t_atom_long getprojectpath(Fake *x) { return x->folder; }
t_atom_long filewantsglobal(Fake *x, t_symbol *s) {
    if (!x->wantsGlobal) return 0;
    for (const std::string &n : *x->wantsGlobal)
        if (n == s->s_name) return 1;
    return 0;
}
void *setfilewantsglobal(Fake *x, t_symbol *s) {
    logged(x, std::string("setfilewantsglobal ") + s->s_name);
    return nullptr;
}

t_class *fakeClass() {
    static t_class *c = [] {
        t_class *k = class_new("merge_test_fake", nullptr, nullptr, int32_t(sizeof(Fake)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(setcoll), "setcoll", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(classupdate), "classupdate", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(getprojectpath), "getprojectpath", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(filewantsglobal), "filewantsglobal", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(setfilewantsglobal), "setfilewantsglobal", ATOMTYPE_CANT, 0);
        class_addattr(k, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(Fake, name))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The unzip object that the system leaves to others: it records the two
// paths and answers 0.
struct Unzip {
    t_object ob;
};
std::vector<std::string> unzipped;
t_class *unzipClass = nullptr;
void *unzipNew() { return object_alloc(unzipClass); }
t_atom_long unzip(Unzip *, t_symbol *zip, t_symbol *dest) {
    std::error_code ec;
    unzipped.push_back(fs::path(zip->s_name).filename().string() + " " + (fs::exists(zip->s_name, ec) ? "exists" : "gone"));
    unzipped.push_back(dest->s_name);
    return 0;
}
void registerUnzip() {
    static bool done = [] {
        t_class *k = class_new("tesselzlib", reinterpret_cast<method>(unzipNew), nullptr, int32_t(sizeof(Unzip)),
                               nullptr, 0);
        unzipClass = k;
        class_addmethod(k, reinterpret_cast<method>(unzip), "unzip", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return true;
    }();
    (void)done;
}

class ContainerMerge : public ::testing::Test {
protected:
    Tree tree{"container-merge"};
    std::string lib = tree.mkdir("lib"), proj = tree.mkdir("proj"), store = tree.mkdir("store");
    TempFolder libFolder{"container-merge-lib"};
    ListedFolder listed{tessel::files::PathList::Search, libFolder};
    std::vector<std::string> log, wantsGlobal;
    Fake *patcher = nullptr, *project = nullptr;
    t_xpcoll *coll = nullptr;

    void SetUp() override {
        patcher = make();
        patcher->name = gensym("mydevice");
        project = make();
        project->folder = tree.id("proj");
        project->wantsGlobal = &wantsGlobal;
    }
    void TearDown() override {
        if (coll) xpcoll_dereference(coll);
        object_free(patcher);
        object_free(project);
    }
    Fake *make() {
        auto *f = static_cast<Fake *>(object_alloc(fakeClass()));
        f->log = &log;
        return f;
    }
    // A disk file on the search path, dated like the entries.
    void onDisk(const char *name, const std::string &bytes, uint64_t date = kDate) {
        libFolder.write(name, bytes);
        path_setfilemoddate(name, tessel::files::pathTableAdd(libFolder.path().string()), date);
        catchUpPathCache();
    }
    t_xpcoll *open(const std::vector<Entry> &entries) {
        t_pathid where = tree.id("store");
        t_xpcoll *x = nullptr;
        EXPECT_EQ(xpcoll_create("device.tsf", where, &x), 0);
        for (const Entry &e : entries) {
            t_handle h = sysmem_newhandle(e.bytes.size());
            if (!e.bytes.empty()) std::memcpy(*h, e.bytes.data(), e.bytes.size());
            EXPECT_NE(xpcoll_addhandle(x, h, e.name, code(e.type), 0, 0, e.flags, e.date), nullptr) << e.name;
            sysmem_freehandle(h);
        }
        EXPECT_EQ(xpcoll_finishwrite(x), 0);
        object_free(x);
        coll = xpcoll_open("device.tsf", where, code("ts@c"), 0, 0, nullptr);
        xpcoll_reference(coll);
        return coll;
    }
    t_xpcentry *entry(const char *name) { return xpcoll_findentry(coll, gensym(name)); }
    t_atom_long ask(const char *selector, t_atom_long arg = 0) {
        return t_atom_long(object_method(coll, gensym(selector), arg));
    }
    // The one dated folder inside the project's "discarded" folder.
    fs::path discardFolder() const {
        fs::path d = tree.path() / "proj" / "discarded";
        if (!fs::exists(d)) return {};
        for (const auto &e : fs::directory_iterator(d)) return e.path();
        return {};
    }
};

} // namespace

TEST_F(ContainerMerge, InitmergeChoosesAnActionPerEntryFromItsDiskFile) {
    onDisk("same.txt", "same");
    onDisk("changed.txt", "old disk bytes");
    onDisk("low.txt", "low disk bytes");
    open({{"same.txt", "TEXT", "same"},
          {"changed.txt", "TEXT", "new"},
          {"missing.txt", "TEXT", "gone"},
          {"low.txt", "TEXT", "low", XPCENTRY_FLAG_LOWPRIORITY},
          {"lowmissing.txt", "TEXT", "x", XPCENTRY_FLAG_LOWPRIORITY},
          {"main.txt", "TEXT", "main", XPCENTRY_FLAG_MAIN}});
    onDisk("main.txt", "main on disk");

    EXPECT_EQ(ask("initmerge", 0), XPCOLL_MERGE_HASLOWPRIORITY | XPCOLL_MERGE_LOWPRIORITYMISSING);
    struct Case {
        const char *name;
        int32_t action;
        bool onDisk;
    } cases[] = {
        {"same.txt", XPCENTRY_MERGE_NOTHING, true},   {"changed.txt", XPCENTRY_MERGE_USECOLL, true},
        {"missing.txt", XPCENTRY_MERGE_USECOLL, false}, {"low.txt", XPCENTRY_MERGE_NOTHING, true},
        {"lowmissing.txt", XPCENTRY_MERGE_USECOLL, false},
        {"main.txt", XPCENTRY_MERGE_USECOLL, false}, // skipped without flag 1
    };
    for (const Case &c : cases) {
        t_xpcentry *e = entry(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->mergeaction, c.action) << c.name;
        EXPECT_EQ(e->mergepath != 0, c.onDisk) << c.name;
        if (c.onDisk) {
            EXPECT_EQ(e->mergedate, kDate) << c.name;
        }
    }
    // The changed file and the low-priority one differ from their disk files.
    EXPECT_EQ(ask("numconflicts"), 2);
    EXPECT_EQ(ask("numunresolvedconflicts"), 0);

    ask("initmerge", XPCOLL_MERGE_INCLUDEMAIN);
    EXPECT_NE(entry("main.txt")->mergepath, 0);
    EXPECT_EQ(ask("nummergeactionusecollective") + ask("nummergeactionusedisk") +
                  ask("nummergeaction", XPCENTRY_MERGE_NOTHING),
              6);
    EXPECT_EQ(ask("nummergeactionusecollective"), 4);
}

TEST_F(ContainerMerge, AChosenActionStaysWhileTheDiskFileIsUnchanged) {
    onDisk("changed.txt", "old disk bytes");
    open({{"changed.txt", "TEXT", "new"}});
    ask("initmerge", 0);
    entry("changed.txt")->mergeaction = XPCENTRY_MERGE_USEDISK;
    ask("initmerge", 0);
    EXPECT_EQ(entry("changed.txt")->mergeaction, XPCENTRY_MERGE_USEDISK);
    onDisk("changed.txt", "the disk file changed again");
    ask("initmerge", 0);
    EXPECT_EQ(entry("changed.txt")->mergeaction, XPCENTRY_MERGE_USECOLL);
}

TEST_F(ContainerMerge, UnfreezingWritesEntriesIntoTheProjectAndBacksUpReplacedFiles) {
    onDisk("same.txt", "same");
    onDisk("changed.txt", "old disk bytes, longer than the entry");
    open({{"same.txt", "TEXT", "same"},
          {"changed.txt", "TEXT", "new"},
          {"missing.txt", "TEXT", "gone"},
          {"device.tesselpat", "JSON", "{}", XPCENTRY_FLAG_MAIN}});
    ConsoleCapture console;
    EXPECT_EQ(xpcoll_unfreezedevice(coll, &patcher->ob, &project->ob), 0);

    EXPECT_TRUE(console.contains("unfreezing device..."));
    EXPECT_TRUE(console.contains("unfreeze complete"));
    EXPECT_TRUE(console.mentions("copied original disk file from "));
    // The disk file lay outside the project folder: the entry lands in the
    // project folder, the disk file stays, and its copy is in the dated
    // discard folder.
    EXPECT_EQ(tree.read("proj/changed.txt"), "new");
    EXPECT_EQ(tree.read("proj/missing.txt"), "gone");
    EXPECT_FALSE(tree.exists("proj/same.txt"));
    EXPECT_FALSE(tree.exists("proj/device.tesselpat"));
    EXPECT_EQ(libFolder.read("changed.txt"), "old disk bytes, longer than the entry");
    fs::path dated = discardFolder();
    ASSERT_FALSE(dated.empty());
    EXPECT_EQ(dated.filename().string().rfind("discarded_", 0), 0u);
    EXPECT_EQ(dated.filename().string().size(), std::string("discarded_2026-01-01_00-00-00").size());
    EXPECT_EQ(tree.read(fs::relative(dated / "changed.txt", tree.path()).string().c_str()),
              "old disk bytes, longer than the entry");

    uint64_t date = 0;
    EXPECT_EQ(path_getfilemoddate("missing.txt", tree.id("proj"), &date), 0);
    EXPECT_EQ(date, kDate);
    std::vector<std::string> expected = {"setcoll", "setfilewantsglobal changed.txt",
                                         "setfilewantsglobal missing.txt"};
    EXPECT_EQ(log, expected);
}

TEST_F(ContainerMerge, AFileTheProjectWantsFromDiskKeepsItAndTheEntryIsBackedUp) {
    onDisk("abs.tesselpat", "{\"disk\":12}");
    open({{"abs.tesselpat", "JSON", "{\"coll\":1}"}});
    wantsGlobal.push_back("abs.tesselpat");
    ConsoleCapture console;
    EXPECT_EQ(xpcoll_unfreezedevice(coll, &patcher->ob, &project->ob), 0);
    EXPECT_EQ(libFolder.read("abs.tesselpat"), "{\"disk\":12}");
    EXPECT_FALSE(tree.exists("proj/abs.tesselpat"));
    fs::path dated = discardFolder();
    ASSERT_FALSE(dated.empty());
    EXPECT_TRUE(console.contains("backing up file: " + (dated / "abs.tesselpat").string() + "\n"));
    std::vector<std::string> expected = {"setcoll", "classupdate abs.tesselpat"};
    EXPECT_EQ(log, expected);
}

TEST_F(ContainerMerge, AnUnresolvedConflictStopsTheUnfreezeBeforeAnythingChanges) {
    onDisk("changed.txt", "older");
    open({{"changed.txt", "TEXT", "new"}});
    ask("initmerge", 0);
    entry("changed.txt")->mergeaction = XPCENTRY_MERGE_UNCHOSEN;
    ConsoleCapture console;
    EXPECT_EQ(xpcoll_unfreezedevice(coll, &patcher->ob, &project->ob), -1);
    EXPECT_TRUE(console.contains("mydevice has new unresolved conflicts and cannot be unfrozen"));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(tree.exists("proj/changed.txt"));

    // Without a project folder nothing is let go of either.
    entry("changed.txt")->mergeaction = XPCENTRY_MERGE_USECOLL;
    EXPECT_EQ(xpcoll_unfreezedevice(coll, &patcher->ob, nullptr), -1);
    EXPECT_TRUE(console.mentions("mydevice cannot be unfrozen"));
    EXPECT_TRUE(log.empty());
}

TEST_F(ContainerMerge, EntryNamesThatAreNoPlainFileNameAreRefused) {
    open({{"..", "TEXT", "up"}, {"ok.txt", "TEXT", "fine"}});
    ConsoleCapture console;
    EXPECT_EQ(xpcoll_unfreezedevice(coll, &patcher->ob, &project->ob), 0);
    EXPECT_TRUE(console.contains("xpcentry_merge: entry .. is not a plain file name, not written"));
    EXPECT_EQ(tree.read("proj/ok.txt"), "fine");
}

TEST_F(ContainerMerge, ABundleIsRebuiltFromItsPartsOrUnzipped) {
    open({{"Plug.tso", "iLaX", ""},
          {"Plug/executable", "BINF", "EXEC"},
          {"Plug/plist", "TEXT", "<plist/>"},
          {"Plug/resfile/icon.png", "PNG ", "PNG!"},
          {"Plug/resfile/../evil", "TEXT", "no"}});
    ConsoleCapture console;
    EXPECT_EQ(xpcoll_unfreezedevice(coll, &patcher->ob, &project->ob), 0);
    EXPECT_EQ(tree.read("proj/Plug.tso/Contents/MacOS/Plug"), "EXEC");
    EXPECT_EQ(tree.read("proj/Plug.tso/Contents/Info.plist"), "<plist/>");
    EXPECT_EQ(tree.read("proj/Plug.tso/Contents/PkgInfo"), "iLaX????");
    EXPECT_EQ(tree.read("proj/Plug.tso/Contents/Resources/icon.png"), "PNG!");
    EXPECT_FALSE(tree.exists("proj/Plug.tso/Contents/evil"));
    EXPECT_TRUE(console.mentions("resource file Plug/resfile/../evil is not a plain file name"));
    uint64_t date = 0;
    EXPECT_EQ(path_getfilemoddate("Plug.tso", tree.id("proj"), &date), 0);
    EXPECT_EQ(date, kDate);

    // A zipped bundle goes to the unzip object instead.
    xpcoll_dereference(coll);
    coll = nullptr;
    registerUnzip();
    unzipped.clear();
    open({{"Zip.tso", "iLaX", ""}, {"Zip/zipfile", "BINF", "PK.."}, {"Zip/executable", "BINF", "EXEC"}});
    EXPECT_EQ(xpcoll_unfreezedevice(coll, &patcher->ob, &project->ob), 0);
    ASSERT_EQ(unzipped.size(), 2u);
    EXPECT_EQ(unzipped[0], "Zip.tso.zip exists");
    EXPECT_EQ(unzipped[1], tree.path() / "proj");
    EXPECT_FALSE(tree.exists("proj/Zip.tso"));
}

TEST_F(ContainerMerge, MergeReportsAnEntryWithoutAnActionAndGoesOn) {
    open({{"first.txt", "TEXT", "1"}, {"second.txt", "TEXT", "2"}});
    entry("first.txt")->mergeaction = XPCENTRY_MERGE_UNCHOSEN;
    ConsoleCapture console;
    object_method(coll, gensym("merge"), &patcher->ob, reinterpret_cast<void *>(t_atom_long(tree.id())),
                  gensym("proj"), reinterpret_cast<void *>(t_atom_long(0)));
    EXPECT_TRUE(console.contains("xpcentry_merge: mergeaction is unknown\n"));
    EXPECT_FALSE(tree.exists("proj/first.txt"));
    EXPECT_EQ(tree.read("proj/second.txt"), "2");
}
