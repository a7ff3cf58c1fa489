// The file-layer tests run with a home folder and a configuration folder of
// their own (HOME, XDG_CONFIG_HOME): the runtime's per-user folders
// (preferences, the temporary folder, Documents) never touch the user's
// own. The environment is registered before the kernel's, so it is set
// before start-up runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateConfig : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/tessel-files-home-XXXXXX";
        if (mkdtemp(pattern)) {
            folder_ = pattern;
            setenv("HOME", pattern, 1);
            std::string config = folder_ + "/.config";
            std::filesystem::create_directories(config);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        }
    }
    void TearDown() override {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }

private:
    std::string folder_;
};

[[maybe_unused]] ::testing::Environment *const privateConfig =
    ::testing::AddGlobalTestEnvironment(new PrivateConfig);

} // namespace
