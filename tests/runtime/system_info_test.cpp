#include <gtest/gtest.h>

#include <string>

#include "runtime/system_info.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/sysinfo.h"

#include "support/console_capture.h"

TEST(SystemInfo, TheDescriptionNamesTheSystemItsKernelBuildAndWidth) {
    struct Case {
        const char *name;
        const char *release;
        int bits;
        const char *text;
    };
    const Case cases[] = {
        {"Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64", 64, "Debian GNU/Linux 12 (bookworm), Linux 6.1.0 (build 18), 64-bit"},
        {"Linux", "6.18.44-fc-v1782", 64, "Linux, Linux 6.18.44 (build 44), 64-bit"},
        {"Alpine Linux v3.19", "5.15.2", 32, "Alpine Linux v3.19, Linux 5.15.2 (build 2), 32-bit"},
    };
    for (const Case &c : cases) EXPECT_EQ(tessel::runtime::describeSystem(c.name, c.release, c.bits), c.text);

    ASSERT_EQ(sysinfo_osdescription(), 1);
    std::string text = tessel::runtime::systemInformationText();
    EXPECT_NE(text.find(", Linux "), std::string::npos) << text;
    EXPECT_NE(text.find(" (build "), std::string::npos) << text;
    EXPECT_NE(text.find(sizeof(void *) == 8 ? ", 64-bit" : ", 32-bit"), std::string::npos) << text;
}

TEST(SystemInfo, TheKernelVersionComesBackWithItsBuild) {
    int32_t major = -1, minor = -1, build = -1;
    int32_t r = sysinfo_getosversion(&major, &minor, &build);
    EXPECT_GE(major, 2);
    EXPECT_GE(minor, 0);
    EXPECT_EQ(r, build);
    EXPECT_GE(build, 0);
}

TEST(SystemInfo, TheQueryIsNoLongerSupported) {
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(sysinfo_query(nullptr), -1);
    ASSERT_EQ(console.entries().size(), 1u);
    EXPECT_EQ(console.entries()[0].kind, 3);
    EXPECT_EQ(console.entries()[0].text, "sysinfo_query: no longer supported");
}

TEST(SystemInfo, TheApplicationNamesArePublished) {
    appname_init();
    appname_init(); // once only
    EXPECT_STREQ(tessel::runtime::applicationFileName(), "runtime_tests");
    EXPECT_STREQ(tessel::runtime::applicationDisplayName(), "Tessel");
    EXPECT_STREQ(static_cast<const char *>(gensym("__#appname#__")->s_thing), "Tessel");
}
