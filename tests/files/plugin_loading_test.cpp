/*
 * Loads small test modules from the build's module folder, and one from a container, and checks
 * the return codes together with the exact console messages. A failed load leaves a mark that
 * silences further attempts until the low priority queue runs, so the tests that fail on purpose
 * service the queue before they end. Version checks and property lookups read the modules' own
 * data.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include "files/container_tempfolder.h"
#include "files/locatefile_support.h"
#include "support/console_capture.h"
#include "tessel/files/plugin.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

const std::string kModules = TESSEL_TEST_MODULE_DIR;

// Adding the same folder again returns the same identifier, so this may be called for every use.
t_pathid modulesFolder() { return tessel::files::pathTableAdd(kModules); }

} // namespace

TEST(PluginLoading, AModuleWithoutEntryPointIsReportedOnceUntilTheLowPriorityQueueRuns) {
    const std::string text = "invalid external noentry, undefined ext_main or main";
    {
        ConsoleCapture console;
        EXPECT_EQ(load_external_dll("noentry.tse64", modulesFolder(), gensym("noentry")), -1);
        EXPECT_TRUE(console.contains(text));
        // The failure is remembered by folder and file. While the mark stands, the next attempt
        // below still returns -1 but posts nothing.
        EXPECT_EQ(externals_hasfailed(modulesFolder(), "noentry.tse64"), 1);
    }
    {
        ConsoleCapture console;
        EXPECT_EQ(load_external_dll("noentry.tse64", modulesFolder(), gensym("noentry")), -1);
        EXPECT_FALSE(console.mentions("noentry"));
    }
    // Running the queue clears the mark, so the third attempt reports the same text as the first.
    sched_queue_service();
    EXPECT_EQ(externals_hasfailed(modulesFolder(), "noentry.tse64"), 0);
    ConsoleCapture console;
    EXPECT_EQ(load_external_dll("noentry.tse64", modulesFolder(), gensym("noentry")), -1);
    EXPECT_TRUE(console.contains(text));
    // Clears the mark once more, so that tests which load this module later get its message.
    sched_queue_service();
}

TEST(PluginLoading, AFileThatIsNoModuleFailsToLoadWithTheSystemsError) {
    TempFolder folder("plugin-bad");
    folder.write("broken.tse64", "not a shared object");
    ConsoleCapture console;
    EXPECT_EQ(load_external_dll("broken.tse64", tessel::files::pathTableAdd(folder.path().string()),
                                gensym("broken")),
              -1);
    // Only the start of the message is checked, since the rest is the system's own wording.
    EXPECT_TRUE(console.mentions("loading external broken"));
    sched_queue_service();
}

TEST(PluginLoading, FactoryVersionsCompareFieldByFieldWithTheRuntimes) {
    // The first field that differs decides, and fields count as numbers: 7.2.16 is older than
    // 7.3.5 because 2 is less than 3, whatever the 16 says, and 7.4.0 is newer although 0 is less
    // than 5. A module without a version counts as 0.0.0.
    struct Case {
        const char *file;
        int16_t order;
        const char *message; // null: nothing posted
    } cases[] = {
        {"v7359.tse64", 0, nullptr}, // the fourth number is not compared
        {"v740.tse64", 1, "You are using a newer version of 'v740' (7.4.0) than was shipped with Tessel 7.3.5."},
        {"v729.tse64", -1, "You are using an older version of 'v729' (7.2.9) than was shipped with Tessel 7.3.5."},
        {"v7216.tse64", -1, "You are using an older version of 'v7216' (7.2.16) than was shipped with Tessel 7.3.5."},
        {"vnone.tse64", -1, "You are using an older version of 'vnone' (0.0.0) than was shipped with Tessel 7.3.5."},
        {"notfactory.tse64", 0, nullptr}, // never compared
    };
    for (const Case &c : cases) {
        ConsoleCapture console;
        // Cuts the name at its first dot, so "v7359.tse64" is shown as "v7359".
        std::string shown(c.file, std::string(c.file).find('.'));
        EXPECT_EQ(factoryexternal_checkversion(c.file, modulesFolder(), shown.c_str(), 1), c.order) << c.file;
        if (c.message) {
            EXPECT_TRUE(console.contains(c.message)) << c.file;
            EXPECT_TRUE(console.contains("Please verify your installation and your search paths.")) << c.file;
        } else {
            EXPECT_THAT(console.texts(), ::testing::IsEmpty()) << c.file;
        }
    }
    // The same module gave -1 above; with folder 0 it is not looked at and the answer is 0.
    EXPECT_EQ(factoryexternal_checkversion("v729.tse64", 0, "v729", 0), 0); // no folder, no check
}

TEST(PluginLoading, PropertiesAreTheSymbolValuesOfTheModulesObjectReadOnce) {
    t_symbol *file = gensym("v740.tse64");
    EXPECT_EQ(objectproperties_get(file, modulesFolder(), gensym("h31factoryexternal")), gensym("yes"));
    // Null covers both a property of another type and a missing one, so a caller cannot tell the
    // two apart.
    EXPECT_EQ(objectproperties_get(file, modulesFolder(), gensym("size")), nullptr); // a number
    EXPECT_EQ(objectproperties_get(file, modulesFolder(), gensym("missing")), nullptr);
    EXPECT_EQ(objectproperties_get(gensym("noentry.tse64"), modulesFolder(), gensym("h31factoryexternal")), nullptr);

    t_hashtab *table = hashtab_new(0);
    hashtab_flags(table, COLLFLAG_DATA);
    // The caller supplies the table and keeps it; a module that is not found adds no entries.
    EXPECT_EQ(objectproperties_locateandread("nowhere.tse64", 0, table), -1);
    EXPECT_EQ(hashtab_getsize(table), 0);
    object_free(table);
}

TEST(PluginLoading, APluginEntryIsWrittenIntoThePrivateFolderUnderItsOwnNameOnly) {
    TempFolder folder("plugin-coll");
    std::ifstream in(kModules + "/noentry.tse64", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream that could not be opened gives an empty string and no error, so this confirms that
    // the module was really read.
    ASSERT_FALSE(bytes.empty());
    OpenContainer c(folder, "plugins.tsf",
                    {{"noentry.tse64", "ts64", bytes}, {"../escape.tse64", "ts64", bytes}, {"a/b.tse64", "ts64", bytes}});
    ASSERT_NE(c.get(), nullptr);
    std::string temp;
    ASSERT_TRUE(tessel::files::globalTempFolder(&temp, nullptr));

    ConsoleCapture console;
    // Extracted and loaded from there; it has no entry point.
    EXPECT_EQ(xpcoll_loaddll("noentry.tse64", gensym("noentry"), c.vol()), -1);
    EXPECT_TRUE(console.contains("invalid external noentry, undefined ext_main or main"));
    struct stat st {};
    EXPECT_EQ(stat((temp + "/noentry.tse64").c_str(), &st), 0);

    // These also return -1, so only the message shows that they were refused by name before
    // anything was written.
    for (const char *bad : {"../escape.tse64", "a/b.tse64"}) {
        EXPECT_EQ(xpcoll_loaddll(bad, gensym("escape"), c.vol()), -1) << bad;
        EXPECT_TRUE(console.mentions(std::string("refusing to extract ") + bad)) << bad;
    }
    // Looks where the first name would have led, one level above the private folder.
    EXPECT_NE(stat((temp + "/../escape.tse64").c_str(), &st), 0);
    sched_queue_service();
}
