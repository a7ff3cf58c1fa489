#include "app/console_window.h"
#include "kernel/main_thread.h"

namespace tessel::app {
namespace {

ConsoleWindow installed;

} // namespace

void installConsoleWindow(const ConsoleWindow *functions) {
    TESSEL_ASSERT_MAIN_THREAD();
    installed = functions ? *functions : ConsoleWindow{};
}

void showConsoleWindow() {
    if (installed.show) installed.show();
}

void clearPendingConsoleEntries() {
    if (installed.clearPending) installed.clearPending();
}

} // namespace tessel::app
