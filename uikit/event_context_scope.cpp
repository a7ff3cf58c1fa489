// The event-context scopes and the listener they call.
#include "uikit/event_context_scope.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

namespace {
EventContextListener *installed = nullptr;
} // namespace

void setEventContextListener(EventContextListener *listener) { installed = listener; }
EventContextListener *eventContextListener() { return installed; }

EventContextScope::EventContextScope(ToolkitEventKind kind, const juce::Component *component) : listener_(installed) {
    if (!listener_) return;
    juce::ComponentPeer *peer = component ? component->getPeer() : nullptr;
    listener_->beginEventContext(kind, peer ? peer->getNativeHandle() : nullptr);
}

EventContextScope::~EventContextScope() {
    if (listener_) listener_->endEventContext();
}

} // namespace tessel::uikit
