// The foreground test (see the header).
#include "uikit/foreground.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

namespace {
bool (*foregroundTest)() = nullptr;
} // namespace

void setForegroundTest(bool (*isForeground)()) { foregroundTest = isForeground; }

bool applicationIsForeground() { return foregroundTest ? foregroundTest() : juce::Process::isForegroundProcess(); }

} // namespace tessel::uikit
