#include <gtest/gtest.h>

#include "kernel/toolkit_text.h"

using tessel::kernel::toolkitText;

TEST(ToolkitText, WellFormedTextIsKeptAndMalformedBytesBecomeReplacements) {
    struct Case {
        const char *text;
        int bytes;
        const char *expected; // as UTF-8
    } const cases[] = {
        {"Arial", -1, "Arial"},
        {"caf\xc3\xa9", -1, "caf\xc3\xa9"},
        {"Arial Bold", 5, "Arial"},
        // Each maximal ill-formed subpart is one U+FFFD.
        {"\xff\xfe" "Arial", -1, "\xef\xbf\xbd\xef\xbf\xbd" "Arial"},
        {"A\xe0\xe0" "B", -1, "A\xef\xbf\xbd\xef\xbf\xbd" "B"},
        {"\xf0\xfa\xf4" "x", -1, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "x"},
        // A sequence cut by the given length is ill-formed too.
        {"\xc3\xa9", 1, "\xef\xbf\xbd"},
        {"", -1, ""},
        {nullptr, -1, ""},
    };
    for (const auto &c : cases) {
        juce::String s = toolkitText(c.text, c.bytes);
        EXPECT_EQ(s.toStdString(), c.expected) << (c.text ? c.text : "(null)");
    }
}

TEST(ToolkitText, LongMalformedTextsKeepTheirLength) {
    // Runs of lead bytes without their continuations once made the toolkit
    // size the string by its decoded characters and copy the raw bytes.
    std::string text(100, 'l');
    text += std::string(64, '\xe0');
    text += "al";
    juce::String s = toolkitText(text.c_str());
    EXPECT_EQ(s.length(), 100 + 64 + 2);
    EXPECT_TRUE(s.endsWith("al"));
}
