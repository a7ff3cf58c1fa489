// The program's event contexts around the toolkit's event handling: the
// runtime's own input, paint and activation entry points open a scope, and
// the installed listener keeps the kernel's current event context in step
// (the toolkit has no hook of its own for this). Main thread.
#pragma once

namespace juce {
class Component;
}

namespace tessel::uikit {

// Kinds of toolkit events a scope is opened for.
enum ToolkitEventKind { kMouseEvent = 0, kKeyEvent = 1, kCommandEvent = 2, kPaintEvent = 3, kWindowEvent = 4 };

class EventContextListener {
public:
    virtual ~EventContextListener() = default;
    virtual void beginEventContext(ToolkitEventKind kind, void *nativeWindow) = 0;
    virtual void endEventContext() = 0;
};

// The one listener (null: scopes do nothing).
void setEventContextListener(EventContextListener *listener);
EventContextListener *eventContextListener();

class EventContextScope {
public:
    // For an event of the kind in the component's window.
    EventContextScope(ToolkitEventKind kind, const juce::Component *component);
    ~EventContextScope();
    EventContextScope(const EventContextScope &) = delete;
    EventContextScope &operator=(const EventContextScope &) = delete;

private:
    EventContextListener *listener_;
};

} // namespace tessel::uikit
