/*
 * Writes a component's picture to a PNG named after the running test and a tag, only when
 * TESSEL_TEST_LOGS names a folder.
 */
#include "support/snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessel::test {

void saveSnapshot(juce::Component &c, const char *tag) {
    const char *folder = std::getenv("TESSEL_TEST_LOGS");
    if (!folder || !*folder) return;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const juce::File dir(juce::String::fromUTF8(folder));
    dir.createDirectory();
    // No test is current outside a test body or fixture, hence the fallback name.
    const juce::String name = juce::String(test ? test->name() : "test") + "_" + tag + ".png";
    const juce::Image image = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    juce::FileOutputStream out(dir.getChildFile(name));
    if (out.openedOk()) {
        // The stream opens an existing file at its end, so an earlier picture must be cut away
        // first.
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
}

} // namespace tessel::test
