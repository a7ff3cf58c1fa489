// The program's event contexts around the toolkit's event handling: the
// runtime's own input, paint and window entry points open a scope for the
// event they handle, and the registered listeners (the application's one,
// which keeps the kernel's current event context in step) are told when
// the handling of an event from a native window begins and ends. The
// toolkit has no hook of its own for this. Main thread.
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
    virtual void eventContextBegin(int kind, void *nativeWindow) = 0;
    virtual void eventContextEnd() = 0;
};

// The listeners, told from the last added to the first; a listener may
// remove itself (or another) while it is told, and the others are still
// told. A listener is never added twice; null is ignored.
void addEventContextListener(EventContextListener *listener);
void removeEventContextListener(EventContextListener *listener);
void beginEventContext(int kind, void *nativeWindow);
void endEventContext();

class EventContextScope {
public:
    // For an event of the kind in the component's window.
    EventContextScope(ToolkitEventKind kind, const juce::Component *component);
    ~EventContextScope();
    EventContextScope(const EventContextScope &) = delete;
    EventContextScope &operator=(const EventContextScope &) = delete;
};

} // namespace tessel::uikit
