#include "app/console_window.h"

namespace tessel::app {
namespace {

ConsoleWindow installed;

} // namespace

void installConsoleWindow(const ConsoleWindow *functions) { installed = functions ? *functions : ConsoleWindow{}; }

void showConsoleWindow() {
    if (installed.show) installed.show();
}

void clearPendingConsoleEntries() {
    if (installed.clearPending) installed.clearPending();
}

} // namespace tessel::app
