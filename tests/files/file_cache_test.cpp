/*
 * Checks when the cache takes a key as still good. tesselcache_usefile records a key with its
 * source file's path and date, and tesselcache_checkfile answers 1 only while both still match.
 * The fixture makes a source in a temporary folder but does not reset the cache, so each test has
 * a key of its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/files/tesselcache.h"
#include "tessel/kernel/symbol.h"

namespace {

using tessel::test::TempFolder;

class FileCache : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("source.png", "pixels");
        char name[MAX_PATH_CHARS] = {};
        path_frompathname(dir_.path().c_str(), &folder_, name);
    }
    TempFolder dir_{"tessel-filecache"};
    t_pathid folder_ = 0;
};

TEST_F(FileCache, TheCacheFolderIsInThePreferencesFolderAndTheIndexIsWritten) {
    t_pathid cacheFolder = tesselcache_getpath();
    ASSERT_NE(cacheFolder, 0);
    char full[MAX_PATH_CHARS] = {};
    ASSERT_EQ(path_toabsolutesystempath(cacheFolder, "", full), 0);
    EXPECT_NE(std::string(full).find("Cache"), std::string::npos);
    // Recording a use is what has the index written, so this must come before looking for it.
    tesselcache_usefile(gensym("filecache-written"), 0, nullptr);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(full) / "cacheinfo.json"));
}

TEST_F(FileCache, AKeyWithoutASourceChecksOnlyWithoutAFolder) {
    t_symbol *key = gensym("filecache-nosource");
    EXPECT_EQ(tesselcache_checkfile(key, 0, nullptr), 0);
    tesselcache_usefile(key, 0, nullptr);
    EXPECT_EQ(tesselcache_checkfile(key, 0, nullptr), 1);
    // The key was recorded without a source, so asking with one does not match, even though the
    // file exists.
    EXPECT_EQ(tesselcache_checkfile(key, folder_, "source.png"), 0);
}

TEST_F(FileCache, ASourceChangedAfterItsUseNoLongerChecks) {
    t_symbol *key = gensym("filecache-source");
    tesselcache_usefile(key, folder_, "source.png");
    EXPECT_EQ(tesselcache_checkfile(key, folder_, "source.png"), 1);
    dir_.write("other.png", "pixels");
    EXPECT_EQ(tesselcache_checkfile(key, folder_, "other.png"), 0) << "another path";
    auto file = dir_.path() / "source.png";
    // The date is moved by ten seconds instead of rewriting the file, which could fall within the
    // same tick of the clock.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(10));
    EXPECT_EQ(tesselcache_checkfile(key, folder_, "source.png"), 0);
    tesselcache_usefile(key, folder_, "source.png");
    EXPECT_EQ(tesselcache_checkfile(key, folder_, "source.png"), 1);
}

TEST_F(FileCache, ASourceDeepInFoldersIsKnownByItsWholePath) {
    std::filesystem::path deep = dir_.path();
    // Twelve names of 50 letters and their separators add 612 characters to the path.
    for (int i = 0; i < 12; ++i) deep /= std::string(50, char('a' + i));
    std::filesystem::create_directories(deep);
    for (const char *name : {"one.png", "two.png"}) std::ofstream(deep / name) << "pixels";
    // With equal contents and dates only the path tells the two apart. If it were cut short before
    // the file's name, `two.png` would pass for `one.png`.
    std::filesystem::last_write_time(deep / "two.png", std::filesystem::last_write_time(deep / "one.png"));
    char leaf[MAX_PATH_CHARS] = {};
    t_pathid folder = 0;
    ASSERT_EQ(path_frompathname(deep.c_str(), &folder, leaf), 0);
    t_symbol *key = gensym("filecache-deep");
    tesselcache_usefile(key, folder, "one.png");
    EXPECT_EQ(tesselcache_checkfile(key, folder, "one.png"), 1);
    EXPECT_EQ(tesselcache_checkfile(key, folder, "two.png"), 0) << "another path of the same date";
}

} // namespace
