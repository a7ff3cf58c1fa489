// The event-context listeners and the scopes that tell them.
#include "uikit/event_context_scope.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/main_thread.h"

namespace tessel::uikit {

namespace {

// Robust and last-to-first by the toolkit's own list.
juce::ListenerList<EventContextListener> &listeners() {
    static juce::ListenerList<EventContextListener> list;
    return list;
}

} // namespace

void addEventContextListener(EventContextListener *listener) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (listener) listeners().add(listener); // the list refuses a second add
}

void removeEventContextListener(EventContextListener *listener) {
    TESSEL_ASSERT_MAIN_THREAD();
    listeners().remove(listener);
}

void beginEventContext(int kind, void *nativeWindow) {
    listeners().call([&](EventContextListener &l) { l.eventContextBegin(kind, nativeWindow); });
}

void endEventContext() {
    listeners().call([](EventContextListener &l) { l.eventContextEnd(); });
}

EventContextScope::EventContextScope(ToolkitEventKind kind, const juce::Component *component) {
    juce::ComponentPeer *peer = component ? component->getPeer() : nullptr;
    beginEventContext(kind, peer ? peer->getNativeHandle() : nullptr);
}

EventContextScope::~EventContextScope() { endEventContext(); }

} // namespace tessel::uikit
