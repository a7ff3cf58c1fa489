/*
 * Passes each request to a file-local table of function pointers; a null pointer makes the call do
 * nothing or, for revealObject, return null.
 */
#include "app/console_window.h"
#include "kernel/main_thread.h"

namespace tessel::app {
namespace {

ConsoleWindow installed;

} // namespace

void installConsoleWindow(const ConsoleWindow *functions) {
    TESSEL_ASSERT_MAIN_THREAD();
    // Assigning an empty table uninstalls everything.
    installed = functions ? *functions : ConsoleWindow{};
}

void showConsoleWindow() {
    if (installed.show) installed.show();
}

void clearConsoleWindow() {
    if (installed.clear) installed.clear();
}

t_object *revealObject(t_object *object, bool open) {
    return installed.reveal ? installed.reveal(object, open ? 1 : 0) : nullptr;
}

} // namespace tessel::app
