// What the application asks of the console window above it: to show it
// (the "tesselwindow" command, the run option "tesselwindowvisible", a
// start without a menu bar), to clear it ("cleartesselwindow"), and to find
// the patcher view where an object stands ("tinge", "showtinge"). The
// console installs these before the first start-up step; main thread only.
// With nothing installed nothing is shown, cleared or found.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::app {

struct ConsoleWindow {
    void (*show)() = nullptr;
    void (*clear)() = nullptr;
    // object_reveal: the view that shows the object's patcher, opened on
    // request; null when there is none.
    t_object *(*reveal)(t_object *object, t_atom_long open) = nullptr;
};

// Installs the functions (copied); null uninstalls them.
void installConsoleWindow(const ConsoleWindow *functions);

void showConsoleWindow();
void clearConsoleWindow();
t_object *revealObject(t_object *object, bool open);

} // namespace tessel::app
