// What the application asks of the console window above it: to show it
// (the "tesselwindow" command, the run option "tesselwindowvisible", a
// start without a menu bar) and to drop the entries waiting for it
// ("cleartesselwindow"). The console installs these before the first
// start-up step; main thread only. With nothing installed nothing is shown
// or dropped.
#pragma once

namespace tessel::app {

struct ConsoleWindow {
    void (*show)() = nullptr;
    void (*clearPending)() = nullptr;
};

// Installs the functions (copied); null uninstalls them.
void installConsoleWindow(const ConsoleWindow *functions);

void showConsoleWindow();
void clearPendingConsoleEntries();

} // namespace tessel::app
