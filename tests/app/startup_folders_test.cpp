#include <gtest/gtest.h>

#include <vector>

#include "tessel/app/startup_folders.h"
#include "tessel/kernel/symbol.h"

namespace {

std::vector<std::vector<int32_t>> heard;
void hook(int32_t c, int32_t k, int32_t m, int32_t n) { heard.push_back({c, k, m, n}); }

TEST(KeyListeners, HooksHearEveryKeyAndNoListenerMeansNotHandled) {
    heard.clear();
    EXPECT_EQ(tessel_unicodekeydown('a', 65, 0, 30), 0);
    gensym("##keylistener##")->s_thing = reinterpret_cast<void *>(hook);
    gensym("##keyuplistener##")->s_thing = reinterpret_cast<void *>(hook);
    EXPECT_EQ(tessel_unicodekeydown('a', 65, 1, 30), 0);
    EXPECT_EQ(tessel_unicodekeyup('b', 66, 2, 31), 0);
    gensym("##keylistener##")->s_thing = nullptr;
    gensym("##keyuplistener##")->s_thing = nullptr;
    EXPECT_EQ(heard, (std::vector<std::vector<int32_t>>{{'a', 65, 1, 30}, {'b', 66, 2, 31}}));
}

} // namespace
