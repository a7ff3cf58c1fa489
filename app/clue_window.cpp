/*
 * Forwards each call to a function pointer in one file-local table; while a pointer is null its
 * call does nothing, and the lookup returns 0.
 */
#include "app/clue_window.h"
#include "kernel/main_thread.h"

namespace tessel::app {
namespace {

ClueWindow installed;

} // namespace

void installClueWindow(const ClueWindow *functions) {
    TESSEL_ASSERT_MAIN_THREAD();
    // The whole table is replaced, so pointers left null in the new one switch off earlier
    // functions.
    installed = functions ? *functions : ClueWindow{};
}

void showClueWindow() {
    if (installed.show) installed.show();
}

void setClueText(long mode, const char *headline, const char *text) {
    if (installed.setText) installed.setText(mode, headline, text);
}

void clearClue() {
    if (installed.clear) installed.clear();
}

long lookupClue(t_symbol *classname, t_symbol *id, t_symbol **headline, t_symbol **text) {
    return installed.lookup ? installed.lookup(classname, id, headline, text) : 0;
}

} // namespace tessel::app
