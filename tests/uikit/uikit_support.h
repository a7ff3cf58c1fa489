// What the shared components' tests have in common: a display check, the
// message loop run for a while or until something holds, pictures of a
// component for the test log, and the pointer moved as the system moves it.
#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

#include "tessel/kernel/types.h"

namespace tessel::test {

bool uikitDisplay();
#define TESSEL_UIKIT_REQUIRE_DISPLAY()                                                                           \
    do {                                                                                                         \
        if (!tessel::test::uikitDisplay()) GTEST_SKIP() << "no display";                                         \
    } while (0)

void runLoopFor(int ms);
// True once the condition holds, the loop run meanwhile for at most maxMs.
bool runLoopUntil(const std::function<bool()> &done, int maxMs);
// A PNG of the component named after the current test and the tag, in the
// folder TESSEL_TEST_LOGS names, when it is set.
void saveComponentSnapshot(juce::Component &c, const char *tag);
// Moves the system's pointer to the screen point (xdotool); false when the
// tool is missing.
bool movePointerTo(juce::Point<int> screen);
bool haveXdotool();
// A patcher made from a patcher file's JSON text, or null.
t_object *patcherFromJsonText(const std::string &json);

} // namespace tessel::test
