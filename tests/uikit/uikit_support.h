// What the shared components' tests have in common: a display check, the
// message loop run for a while or until something holds, the pointer moved
// as the system moves it, and patchers made from their text (pictures for
// the test log come from support/snapshot.h).
#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

#include "support/snapshot.h"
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
// Moves the system's pointer to the screen point (xdotool); false when the
// tool is missing.
bool movePointerTo(juce::Point<int> screen);
bool haveXdotool();
// A press and release of the given button at the screen point, handed to
// the window's peer as the system hands it mouse events; clicks follow
// each other far enough apart not to count as double clicks.
void clickAt(juce::Component &inWindow, juce::Point<int> screen,
             juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier);
// A patcher made from a patcher file's JSON text, or null.
t_object *patcherFromJsonText(const std::string &json);

} // namespace tessel::test
