// What the window and menu tests share: the toolkit's GUI started once, a
// check for a display, and running the message loop for a while.
#pragma once

#include <cstdlib>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::test {

inline bool haveDisplay() {
    static const bool ok = [] {
        const char *d = std::getenv("DISPLAY");
        if (!d || !*d) return false;
        // The initialiser ends among the program's static objects, and its
        // shutdown walks the toolkit's list of objects deleted at shutdown,
        // itself a static made on first use. Made here first, the list is
        // destroyed after the initialiser; made later (by a test that
        // happens to run after this one) it would be gone before the walk.
        struct ListMaker : juce::DeletedAtShutdown {};
        delete new ListMaker;
        static juce::ScopedJuceInitialiser_GUI gui;
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }();
    return ok;
}

#define TESSEL_REQUIRE_DISPLAY()                                                                                 \
    do {                                                                                                         \
        if (!tessel::test::haveDisplay()) GTEST_SKIP() << "no display";                                          \
    } while (0)

inline void runFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// Runs the loop until the condition holds, for at most the time given: a
// loaded machine may run timers late.
inline bool runUntil(const std::function<bool()> &done, int maxMs) {
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32(maxMs);
    while (!done()) {
        if (juce::Time::getMillisecondCounter() >= end) return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

inline void later(std::function<void()> f) { juce::MessageManager::callAsync(std::move(f)); }

} // namespace tessel::test
