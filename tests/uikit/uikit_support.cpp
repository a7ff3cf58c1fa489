// The shared components' test helpers.
#include "uikit_support.h"

#include <cstdlib>
#include <string>

#include "support/json_text.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "uikit/component_window.h"

namespace tessel::test {

bool uikitDisplay() { return uikit::ComponentWindow::displayAvailable(); }

// Dispatches messages for the given time, so timers and repaints run meanwhile. It has to be
// called on the message thread.
void runLoopFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The condition is tested before the clock, so one that already holds succeeds even with maxMs 0,
// and one met during the last 10 ms slice still counts.
bool runLoopUntil(const std::function<bool()> &done, int maxMs) {
    const juce::uint32 end = juce::Time::getMillisecondCounter() + juce::uint32(maxMs);
    while (!done()) {
        if (juce::Time::getMillisecondCounter() > end) return false;
        runLoopFor(10);
    }
    return true;
}

void clickAt(juce::Component &inWindow, juce::Point<int> screen, juce::ModifierKeys button) {
    juce::ComponentPeer *peer = inWindow.getPeer();
    ASSERT_NE(peer, nullptr);
    // Event time kept across calls. Each click is stamped at least 2000 ms after the one before,
    // however quickly the test makes them.
    static juce::int64 clock = juce::Time::currentTimeMillis();
    clock += 2000;
    const juce::Point<float> at = peer->globalToLocal(screen.toFloat());
    using Source = juce::MouseInputSource::InputSourceType;
    const float pressure = juce::MouseInputSource::defaultPressure;
    const float orientation = juce::MouseInputSource::defaultOrientation;
    // A move without buttons comes first, so the pointer is already at the spot when the press
    // arrives; the release follows 50 ms after the press in event time.
    peer->handleMouseEvent(Source::mouse, at, {}, pressure, orientation, clock);
    peer->handleMouseEvent(Source::mouse, at, button, pressure, orientation, clock + 10);
    peer->handleMouseEvent(Source::mouse, at, {}, pressure, orientation, clock + 60);
}

bool haveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

bool movePointerTo(juce::Point<int> screen) {
    const std::string command =
        "xdotool mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

t_object *patcherFromJsonText(const std::string &json) {
    t_dictionary *d = readJsonDictionary(json);
    if (!d) return nullptr;
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    // The atom only points at the dictionary, so it is freed after the constructor has run, and
    // also when no patcher came back.
    object_free(d);
    return p;
}

} // namespace tessel::test
