#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tessel/tessel.h"

TEST(Plugin, LoadsAndCallsTheExportedInterface) {
    runtime_startup();
    void *h = dlopen(TESSEL_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto ext_main = reinterpret_cast<void (*)(void *)>(dlsym(h, "ext_main"));
    auto symbol = reinterpret_cast<t_symbol *(*)()>(dlsym(h, "test_plugin_symbol"));
    auto atoms = reinterpret_cast<int32_t (*)(char *, t_atom_long)>(dlsym(h, "test_plugin_atoms"));
    ASSERT_NE(ext_main, nullptr);
    ASSERT_NE(symbol, nullptr);
    ASSERT_NE(atoms, nullptr);
    errorcount_set(0);
    ext_main(h);
    // The plug-in's symbol is the host's: one table behind both.
    EXPECT_EQ(symbol(), gensym("tessel_test_plugin_symbol"));
    EXPECT_EQ(errorcount_get(), 0);
    // Atoms made, parsed and written by the plug-in through the interface.
    char text[64] = "";
    EXPECT_EQ(atoms(text, sizeof text), 0);
    EXPECT_STREQ(text, "7 1.5 \"two words\" ;");
    dlclose(h);
    runtime_shutdown();
}
