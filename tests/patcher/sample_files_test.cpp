// The sample application's patcher files, read through the file road and
// written back, are the same files byte for byte: their boxes (placeholders
// here, where the plug-in is not loaded, keeping every key) and cords.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/patcher/accessors.h"

using namespace tessel::test;

namespace {

class SampleFiles : public PatcherTest, public ::testing::WithParamInterface<const char *> {};

std::string contentsOf(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The text without its "dependency_cache": written, never read, and it
// names the folder the abstraction lies in on this machine.
std::string withoutDependencyCache(std::string text) {
    const size_t key = text.find("\"dependency_cache\"");
    const size_t open = key == std::string::npos ? key : text.find('[', key);
    if (open == std::string::npos) return text;
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) return text.erase(key, i + 1 - key);
    }
    return text;
}

} // namespace

TEST_P(SampleFiles, ReadAndWrittenBackIsTheSameFile) {
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS] = {};
    ASSERT_EQ(path_frompathname(TESSEL_SAMPLE_DIR, &folder, name), 0);
    ConsoleCapture console;
    t_object *p = fileload(GetParam(), folder);
    ASSERT_NE(p, nullptr);
    made_.push_back(p);
    EXPECT_GT(jpatcher_get_count(p), 0);
    EXPECT_NE(jpatcher_get_firstline(p), nullptr) << "the cord is connected";
    EXPECT_EQ(withoutDependencyCache(writtenJson(p)),
              withoutDependencyCache(contentsOf(std::string(TESSEL_SAMPLE_DIR) + "/" + GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleFiles, ::testing::Values("main.tesselpat", "sample_voice.tesselpat"));
