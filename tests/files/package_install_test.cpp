// Installing package archives, removing installed packages and the queue
// that waits for the next start; archives that would write outside their
// package folder are refused whole.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/alert.h"
#include "files/package_install_internal.h"
#include "files/packages_internal.h"
#include "files_support.h"
#include "tessel/app/preferences.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

using tessel::test::Tree;

namespace {

// One archive entry; a name that ends in a slash and has no bytes stands for a folder.
struct Member {
    std::string name, bytes;
};

// An archive written by the zip support directly, as another tool would.
void writeArchive(const std::string &path, const std::vector<Member> &members) {
    juce::ZipFile::Builder builder;
    // The builder takes ownership of the stream, and the stream keeps its own copy of the bytes,
    // so neither depends on the vector afterwards.
    for (const Member &m : members)
        builder.addEntry(new juce::MemoryInputStream(m.bytes.data(), m.bytes.size(), true), 6,
                         juce::String::fromUTF8(m.name.c_str()), juce::Time::getCurrentTime());
    juce::File f(juce::String::fromUTF8(path.c_str()));
    // An output stream on an existing file adds to its end, so an archive of the same name has to
    // go first; some tests write one name several times.
    f.deleteFile();
    juce::FileOutputStream out(f);
    // A failed ASSERT leaves only this helper, so the calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(out.openedOk());
    ASSERT_TRUE(builder.writeToStream(out, nullptr));
}

// The package-manager interface: counts the notices.
struct Manager {
    t_object ob;
};
// Kept outside the fixture because the message handler is a plain function; SetUp resets it, and a
// test does so again when it counts from a later point.
int notices = 0;
void *packageChanged(Manager *) {
    ++notices;
    return nullptr;
}

// Returns -99 when the package has no record. The value starts at -1, so a key that is not there
// does not look like a stored 0 or 1.
long recordLong(const char *name, const char *key) {
    t_dictionary *record = tessel::files::packageRecord(name);
    t_atom_long v = -1;
    if (!record) return -99;
    dictionary_getlong(record, gensym(key), &v);
    return long(v);
}

// Gives each test its own factory, local and user package roots, a preferences folder without
// records or queue, an object that counts package notices, and a prepared answer in place of the
// alert. Nothing is installed at the start except the factory package "fixed".
class PackageInstall : public ::testing::Test {
protected:
    void SetUp() override {
        tree.put("factory/fixed/package-info.json", R"({"name": "fixed"})");
        tessel::files::packagesSetRoots(tree.id("factory"), tree.id("local"), tree.id("user"));
        t_pathid prefs = 0;
        ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
        prefsFolder = tessel::test::folderOf(prefs);
        // The preferences folder is not part of the tree and would carry records and queued work
        // from one test into the next.
        std::filesystem::remove(prefsFolder + "/tesselpackages.json");
        std::filesystem::remove_all(prefsFolder + "/packages_install");
        // SetUp runs for every test, but the class may be registered only once, hence the static.
        static t_class *c = [] {
            t_class *k = class_new("package_install_test_manager", nullptr, nullptr, int32_t(sizeof(Manager)), nullptr, 0, 0);
            class_addmethod(k, reinterpret_cast<method>(packageChanged), "package_changed", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        manager = static_cast<t_object *>(object_alloc(c));
        // Notices reach the manager through the object bound to this symbol.
        gensym("##quillwort_pman##")->s_thing = manager;
        notices = 0;
        // The answerer reads answer when it is asked, so a test can change the reply after SetUp.
        // It captures this fixture, so TearDown has to put the previous one back.
        previousAnswerer = tessel::app::setAlertAnswerer([this](const tessel::app::AlertRecord &r) {
            asked.push_back(r.message);
            return answer;
        });
        // The scan comes last, as it needs the roots in place and the old records gone.
        packages_scan();
    }
    void TearDown() override {
        tessel::app::setAlertAnswerer(previousAnswerer);
        // The symbol is cleared before the object is freed, so that no notice can go to a manager
        // that is gone.
        gensym("##quillwort_pman##")->s_thing = nullptr;
        object_free(manager);
        std::filesystem::remove(prefsFolder + "/tesselpackages.json");
        std::filesystem::remove_all(prefsFolder + "/packages_install");
    }
    // Returns the bare file name, because the installer takes a name together with a folder id;
    // downloads() gives that id once the folder exists.
    std::string archive(const char *file, const std::vector<Member> &members) {
        std::string path = tree.path().string() + "/downloads/" + file;
        std::filesystem::create_directories(tree.path() / "downloads");
        writeArchive(path, members);
        return file;
    }
    t_pathid downloads() { return tree.id("downloads"); }
    std::string user(const std::string &rel = "") const { return tree.path().string() + "/user" + (rel.empty() ? "" : "/" + rel); }

    Tree tree{"package_install_test"};
    std::string prefsFolder;
    t_object *manager = nullptr;
    tessel::app::AlertAnswerer previousAnswerer;
    std::vector<std::string> asked;
    // The reply given to the alert: 1 accepts the install and 2 declines it.
    int answer = 1;
};

TEST_F(PackageInstall, AnArchiveUnpacksIntoTheUserFolderAndRegisters) {
    auto file = archive("flat.tesselpack", {{"package-info.json", R"({"name": "Flat", "version": "1.0.0"})"},
                                            {"help/flat.tesselhelp", "help"}});
    // The third argument is 0 for an archive opened as a document, which asks the user, and 1 for
    // a forced install.
    EXPECT_EQ(packages_installarchive(file.c_str(), downloads(), 0, 0), 0);
    ASSERT_EQ(asked.size(), 1u); // opened as a document: the user was asked
    EXPECT_NE(asked[0].find("Flat"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(user("Flat/help/flat.tesselhelp")));
    // The folder takes its name from the description, "Flat", and not from the file name
    // flat.tesselpack.
    EXPECT_EQ(tessel::test::folderOf(packages_getpackagepath("Flat")), user("Flat"));
    EXPECT_EQ(recordLong("Flat", "domain"), 4);
    EXPECT_EQ(recordLong("Flat", "removable"), 1);
    EXPECT_EQ(recordLong("Flat", "enable"), 1);
    EXPECT_EQ(packages_getsettingsdomain("Flat"), 4);
    EXPECT_GE(notices, 1);
}

TEST_F(PackageInstall, AnArchiveInOneTopFolderTakesThePackageName) {
    auto file = archive("top.tesselpack", {{"odd-name/", ""},
                                           {"odd-name/package-info.json", R"({"name": "Topped"})"},
                                           {"odd-name/media/a.wav", "x"}});
    // The archive unpacks under odd-name, but the description says "Topped", so the installed
    // folder carries that name and the old one must not remain.
    EXPECT_EQ(packages_installarchive(file.c_str(), downloads(), 1, 0), 0);
    EXPECT_TRUE(asked.empty()); // forced installs ask nothing
    EXPECT_TRUE(std::filesystem::exists(user("Topped/media/a.wav")));
    EXPECT_FALSE(std::filesystem::exists(user("odd-name")));
    // Another package's folder of the top folder's name is left alone.
    tree.put("user/taken/own.txt", "mine");
    auto clash = archive("clash.tesselpack", {{"taken/", ""}, {"taken/package-info.json", R"({"name": "Clash"})"}});
    // Unpacking would go through user/taken, which exists already, so the install is refused
    // before anything is added to that folder or renamed to Clash.
    EXPECT_EQ(packages_installarchive(clash.c_str(), downloads(), 1, 0), -1);
    EXPECT_FALSE(std::filesystem::exists(user("taken/package-info.json")));
    EXPECT_FALSE(std::filesystem::exists(user("Clash")));
}

TEST_F(PackageInstall, UnsafeOrIncompleteArchivesInstallNothing) {
    struct Case {
        const char *what;
        std::vector<Member> members;
    } cases[] = {
        {"member climbs out", {{"package-info.json", R"({"name": "Climb"})"}, {"../escaped.txt", "x"}}},
        {"absolute member", {{"package-info.json", R"({"name": "Abs"})"}, {"/tmp/abs.txt", "x"}}},
        {"name climbs out", {{"package-info.json", R"({"name": "../Escaped"})"}}},
        {"name with a slash", {{"package-info.json", R"({"name": "a/b"})"}}},
        {"no name", {{"package-info.json", R"({"version": "1.0.0"})"}}},
        {"no description", {{"readme.txt", "x"}}},
        {"description not an object", {{"package-info.json", "[1, 2]"}}},
        {"loose files beside the top folder", {{"top/", ""}, {"top/sub/package-info.json", R"({"name": "Loose"})"},
                                               {"other/package-info.json", "{}"}}},
    };
    // All rows are forced installs, so a result of -1 comes from the archive itself and not from a
    // declined question.
    for (const Case &c : cases) {
        auto file = archive("bad.tesselpack", c.members);
        EXPECT_EQ(packages_installarchive(file.c_str(), downloads(), 1, 0), -1) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(tree.path() / "escaped.txt"));
    // Taken as a path from the user folder, the package name "../Escaped" would end up here,
    // beside that folder.
    EXPECT_FALSE(std::filesystem::exists(tree.path() / "Escaped"));
    // The "a" stands for the name "a/b", which would have made a folder a with b inside it.
    for (const char *left : {"Climb", "Abs", "a", "Loose"}) EXPECT_FALSE(std::filesystem::exists(user(left))) << left;
}

TEST_F(PackageInstall, AMemberClaimingGigabytesIsNotRead) {
    auto file = archive("claims.tesselpack", {{"package-info.json", R"({"name": "Claims"})"}});
    // The declared sizes of the one member, in its local and its directory
    // header, now claim nearly 4 GB.
    const std::string rel = "downloads/" + file;
    std::string bytes = tree.read(rel.c_str());
    // Writes four size bytes at an offset from the first header with that signature; the archive
    // has one member, so the first is the right one.
    auto patch = [&](const char *signature, size_t offset) {
        size_t at = bytes.find(signature, 0, 4);
        ASSERT_NE(at, std::string::npos);
        // Stored with the lowest byte first, 00 F0 F0 F0 reads as 0xF0F0F000, which is 4042321920
        // bytes.
        for (int i = 0; i < 4; ++i) bytes[at + offset + size_t(i)] = char(i == 0 ? 0x00 : 0xF0);
    };
    // In the zip format the unpacked size lies 22 bytes into a local header and 24 bytes into a
    // directory header. Both are changed, so the two agree with each other and the claim cannot be
    // caught by comparing them.
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    tree.write(rel.c_str(), bytes);
    EXPECT_EQ(packages_installarchive(file.c_str(), downloads(), 1, 0), -1);
    EXPECT_FALSE(std::filesystem::exists(user("Claims")));
}

TEST_F(PackageInstall, TheUserMayDeclineAnArchiveOpenedAsADocument) {
    // Set before the install, since the question comes up during that call.
    answer = 2;
    auto file = archive("declined.tesselpack", {{"package-info.json", R"({"name": "Declined"})"}});
    EXPECT_EQ(packages_installarchive(file.c_str(), downloads(), 0, 0), -1);
    EXPECT_FALSE(std::filesystem::exists(user("Declined")));
    // A declined install leaves no record either, so the package has no path.
    EXPECT_EQ(packages_getpackagepath("Declined"), 0);
}

TEST_F(PackageInstall, OpeningAnInstalledPackagesArchiveOnlyDisablesIt) {
    auto file = archive("again.tesselpack", {{"package-info.json", R"({"name": "Again"})"}});
    ASSERT_EQ(packages_installarchive(file.c_str(), downloads(), 1, 0), 0);
    // The package is already installed, so opening its archive as a document switches it off and
    // returns -1; the same call with a forced install would replace it.
    EXPECT_EQ(packages_installarchive(file.c_str(), downloads(), 0, 0), -1);
    EXPECT_EQ(recordLong("Again", "enable"), 0);
    EXPECT_TRUE(std::filesystem::exists(user("Again/package-info.json")));
}

TEST_F(PackageInstall, RemovalDeletesOnlyAnInstalledPackagesOwnFolder) {
    auto file = archive("gone.tesselpack", {{"package-info.json", R"({"name": "Gone"})"}, {"patchers/p.tesselpat", "{}"}});
    ASSERT_EQ(packages_installarchive(file.c_str(), downloads(), 1, 0), 0);
    tree.put("user/neighbour/keep.txt", "x");
    // The install has sent notices of its own, so counting starts again here to see the single one
    // from the removal.
    notices = 0;
    EXPECT_EQ(packages_remove("Gone"), 0);
    EXPECT_FALSE(std::filesystem::exists(user("Gone")));
    EXPECT_TRUE(std::filesystem::exists(user("neighbour/keep.txt")));
    EXPECT_EQ(notices, 1);
    // A new scan would bring the package back if its folder were still on disk, so this checks
    // more than the forgotten record.
    packages_scan();
    EXPECT_EQ(packages_getpackagepath("Gone"), 0);
    // Only what the installer put in place can be removed.
    EXPECT_EQ(packages_remove("fixed"), -1);
    EXPECT_TRUE(std::filesystem::exists(tree.path() / "factory/fixed"));
    // The argument is a package name and must not work as a path; from the user folder this one
    // would lead to the factory root.
    EXPECT_EQ(packages_remove("../factory"), -1);
    EXPECT_EQ(packages_remove("nothing"), -1);
}

TEST_F(PackageInstall, APackageWithLibrariesIsRemovedAtTheNextStart) {
    auto file = archive("libs.tesselpack", {{"package-info.json", R"({"name": "Libs"})"}, {"support/lib.so", "x"}});
    ASSERT_EQ(packages_installarchive(file.c_str(), downloads(), 1, 0), 0);
    // A result of 1 means that the work is put off: the package contains a library, so its folder
    // stays and the removal goes into the queue.
    EXPECT_EQ(packages_remove("Libs"), 1);
    EXPECT_TRUE(std::filesystem::exists(user("Libs/support/lib.so"))); // still there until the next start
    t_pathid queue = tessel::test::folderId(prefsFolder + "/packages_install");
    t_dictionary *d = nullptr;
    // The queue is a dictionary with a "remove" list, and the one package waiting in it is the one
    // just removed.
    ASSERT_EQ(dictionary_read("packages_install.json", queue, &d), 0);
    t_atom_long n = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(dictionary_getatoms(d, gensym("remove"), &n, &av), 0);
    EXPECT_EQ(n, 1);
    object_free(d);
    EXPECT_EQ(packages_getpackagepath("Libs"), 0); // forgotten for this run
    // The next start is played within the same process: the removal mark goes first, then the scan
    // finds the folder again, and then the queue runs. With the mark left in place, the scan would
    // not stand for a fresh start.
    tessel::files::packagesUnmarkRemoved(gensym("Libs"));
    packages_scan();                  // as the next start finds it
    packages_installpending();
    EXPECT_FALSE(std::filesystem::exists(user("Libs")));
    // Once its work is done, the whole queue folder goes.
    EXPECT_FALSE(std::filesystem::exists(prefsFolder + "/packages_install"));
}

TEST_F(PackageInstall, AReplacementThatMustWaitIsScheduledOnlyWhenItCanBe) {
    auto v1 = archive("waits.tesselpack", {{"package-info.json", R"({"name": "Waits"})"}, {"support/lib.so", "x"}});
    ASSERT_EQ(packages_installarchive(v1.c_str(), downloads(), 1, 0), 0);
    auto v2 = archive("waits2.tesselpack", {{"package-info.json", R"({"name": "Waits"})"}, {"support/lib.so", "y"}});
    // The installed version contains a library, so the new archive is copied into the queue under
    // its own file name and the call returns 1.
    EXPECT_EQ(packages_installarchive(v2.c_str(), downloads(), 1, 0), 1);
    EXPECT_TRUE(std::filesystem::exists(prefsFolder + "/packages_install/waits2.tesselpack"));
    // A queue file that cannot be written schedules nothing.
    std::filesystem::remove_all(prefsFolder + "/packages_install");
    // A folder with the queue file's name makes it impossible to write that file, and the result
    // has to be -1 and not the 1 of a scheduled install.
    std::filesystem::create_directories(prefsFolder + "/packages_install/packages_install.json");
    EXPECT_EQ(packages_installarchive(v2.c_str(), downloads(), 1, 0), -1);
    // Nor does an archive that cannot be copied into the queue.
    std::filesystem::remove_all(prefsFolder + "/packages_install");
    // The same trick for the archive: a folder stands where its copy should go. The check below
    // shows that no queue entry is written for a copy that failed.
    std::filesystem::create_directories(prefsFolder + "/packages_install/waits2.tesselpack");
    EXPECT_EQ(packages_installarchive(v2.c_str(), downloads(), 1, 0), -1);
    EXPECT_FALSE(std::filesystem::exists(prefsFolder + "/packages_install/packages_install.json"));
}

TEST_F(PackageInstall, PendingInstallsRunAtStartAndSkipMissingArchives) {
    std::filesystem::create_directories(prefsFolder + "/packages_install");
    // The archive is placed in the queue by hand, as if an earlier run had put it there.
    writeArchive(prefsFolder + "/packages_install/later.tesselpack",
                 {{"package-info.json", R"({"name": "Later"})"}, {"help/h.txt", "x"}});
    {
        FILE *f = std::fopen((prefsFolder + "/packages_install/packages_install.json").c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The missing archive is listed first, to show that it does not keep the next one from
        // being installed.
        std::fputs(R"({"install": ["missing.tesselpack", "later.tesselpack", "../outside.tesselpack"]})", f);
        std::fclose(f);
    }
    packages_installpending();
    // The start-up state must be over when the call returns, or later installs would be treated as
    // queued ones.
    EXPECT_FALSE(tessel::files::installingAtStartup());
    EXPECT_TRUE(asked.empty());
    ASSERT_TRUE(std::filesystem::exists(user("Later/help/h.txt")));
    EXPECT_TRUE(std::filesystem::exists(user("later.tesselpack"))); // the archive is kept beside it
    t_dictionary *info = nullptr;
    ASSERT_EQ(dictionary_read("package-info.json", tessel::test::folderId(user("Later")), &info), 0);
    t_atom_long stamped = 0, date = 0;
    dictionary_getlong(info, gensym("h31install"), &stamped);
    dictionary_getlong(info, gensym("installdate"), &date);
    object_free(info);
    EXPECT_EQ(stamped, 1);
    // The 1904 count is 2082844800 at the start of 1970, so a clock set to any later time passes,
    // while a date counted from 1970 would be too small.
    EXPECT_GT(date, t_atom_long(2082844800)); // seconds since 1904
    EXPECT_FALSE(std::filesystem::exists(prefsFolder + "/packages_install"));
}

TEST_F(PackageInstall, AnUntouchedInstallerCopyIsReplacedAndAChangedOneBackedUp) {
    auto v1 = archive("v1.tesselpack", {{"package-info.json", R"({"name": "Versioned", "version": "1.0.0"})"},
                                        {"help/old.txt", "x"}});
    // The last argument of 1 makes the installer stamp the copy, as the h31install check on the
    // next line shows.
    ASSERT_EQ(packages_installarchive(v1.c_str(), downloads(), 1, 1), 0); // as the start-up queue does
    ASSERT_EQ(recordLong("Versioned", "h31install"), 1);
    auto v2 = archive("v2.tesselpack", {{"package-info.json", R"({"name": "Versioned", "version": "2.0.0"})"},
                                        {"help/new.txt", "x"}});
    EXPECT_EQ(packages_installarchive(v2.c_str(), downloads(), 1, 0), 0);
    EXPECT_TRUE(std::filesystem::exists(user("Versioned/help/new.txt")));
    // Both versions have a help folder, so a file left from the first would mean that the second
    // was merely unpacked over it.
    EXPECT_FALSE(std::filesystem::exists(user("Versioned/help/old.txt"))); // the old copy went first
}

TEST_F(PackageInstall, AChangedCopyIsSavedOnTheDesktopBeforeItIsReplaced) {
    const char *home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(std::string(home).find("tessel"), std::string::npos); // the test's own home, not a person's
    // The backup goes to the desktop folder, which a test home may not have yet.
    std::filesystem::create_directories(std::string(home) + "/Desktop");
    auto v1 = archive("c1.tesselpack", {{"package-info.json", R"({"name": "Changed"})"}, {"help/mine.txt", "x"}});
    // The last argument is 0 here, unlike in the test before, so this copy does not count as the
    // installer's own and has to be backed up before it is replaced.
    ASSERT_EQ(packages_installarchive(v1.c_str(), downloads(), 1, 0), 0);
    auto v2 = archive("c2.tesselpack", {{"package-info.json", R"({"name": "Changed"})"}, {"help/theirs.txt", "x"}});
    EXPECT_EQ(packages_installarchive(v2.c_str(), downloads(), 1, 0), 0);
    EXPECT_TRUE(std::filesystem::exists(user("Changed/help/theirs.txt")));
    EXPECT_FALSE(std::filesystem::exists(user("Changed/help/mine.txt")));
    // Not the installer's own untouched copy: it is kept as an archive.
    const std::string removed = tessel::test::folderOf(path_desktopfolder()) + "/Packages (removed)";
    std::vector<std::string> backups;
    for (const auto &e : std::filesystem::directory_iterator(removed))
        if (e.path().filename().string().rfind("Changed_", 0) == 0) backups.push_back(e.path().string());
    ASSERT_EQ(backups.size(), 1u);
    // The suffix ".tesselpack" is 11 characters long, which is what substr cuts from the end.
    EXPECT_EQ(backups[0].substr(backups[0].size() - 11), ".tesselpack");
    juce::ZipFile zip(juce::File(juce::String::fromUTF8(backups[0].c_str())));
    // The backup holds its files under one top folder with the package's name, a form the
    // installer accepts, so the user can bring the old copy back.
    EXPECT_GE(zip.getIndexOfFileName("Changed/help/mine.txt"), 0);
    // The kept copy installs again, in place of the new one.
    std::filesystem::copy_file(backups[0], tree.path() / "downloads/kept.tesselpack");
    EXPECT_EQ(packages_installarchive("kept.tesselpack", downloads(), 1, 0), 0);
    EXPECT_TRUE(std::filesystem::exists(user("Changed/help/mine.txt")));
    // The desktop folder is not part of the tree, and a backup left here would upset the count of
    // one on the next run.
    std::filesystem::remove_all(removed);
}

TEST_F(PackageInstall, AnUnpackThatFailsHalfWayLeavesNoFolderBehind) {
    // "x" is unpacked as a file, so "x/y" cannot be.
    struct Case {
        // The folder that must not remain. In the third row it is the archive's top folder,
        // odd-top, because unpacking fails before it could take the name Renamed.
        const char *folder;
        std::vector<Member> members;
    } cases[] = {
        {"Broken", {{"package-info.json", R"({"name": "Broken"})"}, {"x", "file"}, {"x/y", "file"}}},
        {"Halfway", {{"Halfway/", ""}, {"Halfway/package-info.json", R"({"name": "Halfway"})"}, {"Halfway/x", "file"},
                     {"Halfway/x/y", "file"}}},
        {"odd-top", {{"odd-top/", ""}, {"odd-top/package-info.json", R"({"name": "Renamed"})"}, {"odd-top/x", "file"},
                     {"odd-top/x/y", "file"}}},
    };
    for (const Case &c : cases) {
        auto file = archive("broken.tesselpack", c.members);
        EXPECT_EQ(packages_installarchive(file.c_str(), downloads(), 1, 0), -1) << c.folder;
        EXPECT_FALSE(std::filesystem::exists(user(c.folder))) << c.folder;
    }
    // A folder that was there before is not the install's to take away.
    tree.put("user/Broken/mine.txt", "x");
    // The first row's archive again, this time with a folder Broken already there: the install
    // still fails, but the folder and the user's file in it must survive.
    auto file = archive("broken.tesselpack", cases[0].members);
    EXPECT_EQ(packages_installarchive(file.c_str(), downloads(), 1, 0), -1);
    EXPECT_TRUE(std::filesystem::exists(user("Broken/mine.txt")));
}

TEST_F(PackageInstall, AFolderOfThePackagesNameThatIsAnothersIsKeptBeforeItIsReplaced) {
    const char *home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(std::string(home).find("tessel"), std::string::npos); // the test's own home, not a person's
    std::filesystem::create_directories(std::string(home) + "/Desktop");
    // The installed, untouched "Named" lives in the folder "elsewhere"; the
    // folder "Named" holds another package and the user's work.
    tree.put("user/elsewhere/package-info.json",
             R"({"name": "Named", "h31install": 1, "installdate": 9000000000})");
    tree.put("user/Named/package-info.json", R"({"name": "Other"})");
    tree.put("user/Named/help/work.txt", "mine");
    // The install date written above, 9000000000 seconds from 1904, falls in the year 2189, so no
    // file written during the test is later than it.
    packages_scan();
    // The name in the description decides and not the folder's: "Named" is found in elsewhere
    // although a folder called Named exists.
    ASSERT_EQ(tessel::test::folderOf(packages_getpackagepath("Named")), user("elsewhere"));
    auto file = archive("named.tesselpack", {{"package-info.json", R"({"name": "Named"})"}, {"help/new.txt", "x"}});
    // The new copy goes to user/Named, so what has to be saved is the content of that folder and
    // not the installed copy in elsewhere.
    EXPECT_EQ(packages_installarchive(file.c_str(), downloads(), 1, 0), 0);
    EXPECT_TRUE(std::filesystem::exists(user("Named/help/new.txt")));
    const std::string removed = tessel::test::folderOf(path_desktopfolder()) + "/Packages (removed)";
    // There may be several archives that begin with "Named_", so it is enough for one of them to
    // hold the user's file.
    bool kept = false;
    for (const auto &e : std::filesystem::directory_iterator(removed))
        if (e.path().filename().string().rfind("Named_", 0) == 0) {
            juce::ZipFile zip(juce::File(juce::String::fromUTF8(e.path().string().c_str())));
            kept = kept || zip.getIndexOfFileName("Named/help/work.txt") >= 0;
        }
    EXPECT_TRUE(kept);
    std::filesystem::remove_all(removed);
}

TEST_F(PackageInstall, TheWatcherRescansAndTellsThePackageManager) {
    t_object *watcher = tessel::files::packagesWatcherObject();
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(tessel::files::packagesRootWatched(0));
    tessel::files::packagesStopWatcher();
    EXPECT_FALSE(tessel::files::packagesRootWatched(0));
    tessel::files::packagesRestartWatcher();
    EXPECT_TRUE(tessel::files::packagesRootWatched(0));
    tree.put("local/arrived/package-info.json", "{}");
    // The package is on disk but not scanned yet, so finding it below can only be the work of the
    // message.
    ASSERT_EQ(packages_getpackagepath("arrived"), 0);
    notices = 0;
    // The message is sent directly, so the test does not have to wait for the file system. The
    // folder id travels as a pointer-sized argument.
    object_method(watcher, gensym("filechanged"), const_cast<char *>(""), reinterpret_cast<void *>(intptr_t(tree.id("local"))));
    EXPECT_NE(packages_getpackagepath("arrived"), 0);
    EXPECT_EQ(notices, 1);
}

TEST_F(PackageInstall, ArchivesAreTypedByTheirSuffix) {
    t_fourcc type = 0;
    ASSERT_NE(fileformat_typeforsuffix("some.tesselpack", &type), 0);
    // The type is "tPak" with the first character in the highest byte, 0x7450616B.
    EXPECT_EQ(type, t_fourcc('t') << 24 | t_fourcc('P') << 16 | t_fourcc('a') << 8 | t_fourcc('k'));
}

TEST(PackageArchive, MemberNamesMustStayInsideTheirFolder) {
    struct Case {
        // A name is judged by its form and not just by where it leads. "dir/../../a" goes up once
        // more than it went down and would leave the folder, but "./a" and "dir//a" would stay
        // inside and are refused all the same, and so is a name with backslashes.
        const char *member;
        bool ok;
    } cases[] = {{"a.txt", true},        {"dir/", true},         {"dir/sub/a.txt", true}, {"", false},
                 {"../a", false},        {"dir/../../a", false}, {"/abs", false},         {"c:/x", false},
                 {"dir\\..\\a", false},  {"./a", false},         {"dir//a", false}};
    for (const Case &c : cases) EXPECT_EQ(tessel::files::archiveMemberIsContained(c.member), c.ok) << c.member;
}

} // namespace
