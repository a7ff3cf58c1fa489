// A picture of a component for the test log: a PNG named after the current
// test and a tag, in the folder TESSEL_TEST_LOGS names (nothing without it).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::test {

void saveSnapshot(juce::Component &c, const char *tag);

} // namespace tessel::test
