// The text prompt the application reaches through its installer.
#include "app/text_dialog.h"

#include "kernel/main_thread.h"

namespace tessel::app {

namespace {
TextDialog installedTextDialog = nullptr;
} // namespace

void installTextDialog(TextDialog dialog) {
    TESSEL_ASSERT_MAIN_THREAD();
    installedTextDialog = dialog;
}

long showTextDialog(const char *prompt, const char *deftext, char **text) {
    if (text) *text = nullptr;
    return installedTextDialog ? installedTextDialog(prompt, deftext, 0, text) : 0;
}

} // namespace tessel::app
