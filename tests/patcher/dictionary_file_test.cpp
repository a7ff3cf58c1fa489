// Dictionaries as JSON files: a patcher file comes back byte for byte after
// a read and a write; damaged, cut and missing files are reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/path_table.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

namespace fs = std::filesystem;
using namespace tessel::test;

namespace {

// Written exactly in the writer's own layout, with CRLF line ends, tabs after the colon of a
// nested dictionary and blank lines after inner closing braces, because the round trip compares
// whole files. A change of spacing here breaks that comparison.
const char kPatcher[] = "{\r\n"
                        "\t\"patcher\" : \t{\r\n"
                        "\t\t\"fileversion\" : 1,\r\n"
                        "\t\t\"rect\" : [ 34.0, 87.0, 640.0, 480.0 ],\r\n"
                        "\t\t\"boxes\" : [ \t\t\t{\r\n"
                        "\t\t\t\t\"box\" : \t\t\t\t{\r\n"
                        "\t\t\t\t\t\"id\" : \"obj-1\",\r\n"
                        "\t\t\t\t\t\"text\" : \"metro 100\"\r\n"
                        "\t\t\t\t}\r\n"
                        "\r\n"
                        "\t\t\t}\r\n"
                        " ],\r\n"
                        "\t\t\"lines\" : [  ]\r\n"
                        "\t}\r\n"
                        "\r\n"
                        "}\r\n";

class DictionaryFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.made());
        path_ = tessel::files::pathTableAdd(folder_.string());
        // A registered folder has a negative id here, so the initial 0 of path_ counts as not set.
        ASSERT_LT(path_, 0);
    }
    void put(const char *name, const std::string &bytes) { dir_.write(name, bytes); }
    std::string get(const char *name) { return dir_.read(name); }
    tessel::test::TempFolder dir_{"tessel-dictfile"};
    // A reference into dir_, so dir_ must stay declared above it: members are initialised in the
    // order of their declaration.
    const fs::path &folder_ = dir_.path();
    t_pathid path_ = 0;
};

} // namespace

TEST_F(DictionaryFile, PatcherComesBackByteForByte) {
    put("in.tesselpat", kPatcher);
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read("in.tesselpat", path_, &d), KERNEL_ERR_NONE);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(dictionary_write(d, "out.tesselpat", path_), KERNEL_ERR_NONE);
    EXPECT_EQ(get("out.tesselpat"), kPatcher);
    // Writing over a longer file leaves no tail of the old one.
    put("longer.json", std::string(5000, 'x'));
    ASSERT_EQ(dictionary_write(d, "longer.json", path_), KERNEL_ERR_NONE);
    EXPECT_EQ(get("longer.json"), kPatcher);
    object_free(d);
}

TEST_F(DictionaryFile, DamagedOrCutFilesAreReportedAndGiveNoDictionary) {
    std::string text = kPatcher;
    // The first cut takes half the text, the second its last three characters, "}\r\n", so that
    // just the outermost brace is missing. Among the rest are a list closed by a brace, and "[1,
    // 2]", which is well-formed JSON but has no dictionary at its top.
    const std::string cases[] = {text.substr(0, text.size() / 2), text.substr(0, text.size() - 3), "",
                                 "{\"a\" : [1, 2}", "[1, 2]"};
    int i = 0;
    for (const std::string &bad : cases) {
        std::string name = "bad" + std::to_string(i++) + ".json";
        put(name.c_str(), bad);
        // The capture starts before the read and is new for each case, so the message found must
        // come from this read and name this file.
        DebugOutputCapture debug;
        t_dictionary *d = nullptr;
        EXPECT_NE(dictionary_read(name.c_str(), path_, &d), KERNEL_ERR_NONE) << bad;
        EXPECT_EQ(d, nullptr);
        EXPECT_NE(debug.take().find("dictionary_read error in " + name + ":\n"), std::string::npos);
    }
}

TEST_F(DictionaryFile, MissingFileGivesTheFileError) {
    t_dictionary *d = nullptr;
    EXPECT_NE(dictionary_read("nothere.json", path_, &d), KERNEL_ERR_NONE);
    EXPECT_EQ(d, nullptr);
    // A null name has one definite error code, while the missing file above may give any code but
    // success.
    EXPECT_EQ(dictionary_read(nullptr, path_, &d), KERNEL_ERR_GENERIC);
}

TEST_F(DictionaryFile, UnwritableFolderIsPosted) {
    t_dictionary *d = dictionary_new();
    // The capture must exist before the write whose message it has to catch. The dictionary can
    // stay empty, since the write fails on the missing folders and not on the content.
    ConsoleCapture console;
    std::string name = "no/such/folder/x.json";
    EXPECT_NE(dictionary_write(d, name.c_str(), path_), KERNEL_ERR_NONE);
    EXPECT_TRUE(console.mentions(" writing " + name));
    object_free(d);
}
