// The file-layer tests run with a configuration folder of their own
// (XDG_CONFIG_HOME): the runtime's per-user folders (preferences, the
// temporary folder) never touch the user's own. The environment is
// registered before the kernel's, so it is set before start-up runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateConfig : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/tessel-files-config-XXXXXX";
        if (mkdtemp(pattern)) {
            folder_ = pattern;
            setenv("XDG_CONFIG_HOME", pattern, 1);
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
