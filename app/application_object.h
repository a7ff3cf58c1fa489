// The application object `tesselapplication`: the runtime's own object for
// the running application. It owns the main-thread pump, keeps the pump's
// spacing in step with the "eventinterval" attribute of `tessel`, runs and
// ends nested event loops, and owns the hidden event window through which
// the font chooser opens. Main thread only, except eventwindow_wake.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::kernel {
class MainThreadEventHandler;
}

namespace tessel::app {

// The hidden event window: a listener on the toolkit's message loop.
// Message 1035 opens the system font chooser.
constexpr int32_t kOpenFontChooserMessage = 1035;
void postEventWindowMessage(int32_t number);
bool eventWindowExists();
// What message 1035 runs (the font panel installs it).
void setFontChooserOpener(void (*open)());

// The instance, or null before main_createappobject and after shutdown
// freed it.
t_object *applicationObject();
kernel::MainThreadEventHandler *applicationPump();
int32_t applicationRunDepth();

// Registers the class (once) and makes the instance with its pump and
// event window, copies the event interval into the pump and starts it.
void createApplicationObject();
// Destroys the event window, then frees the instance (and so the pump).
void freeApplicationObject();

// How "quit" asks the toolkit to end its message loop; tests replace it.
void setToolkitQuit(void (*quit)());

// Raises the pump's scheduler request; nothing while there is no instance.
// Safe from any thread.
void eventwindow_wake();

} // namespace tessel::app
