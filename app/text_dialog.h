// What the application asks of the shared components above it: the
// one-line text prompt (tessel's "testdialog" shows it). Installed before
// the first start-up step; main thread only. With nothing installed the
// prompt answers as cancelled.
#pragma once

namespace tessel::app {

// (prompt, initial text, flags, text out) -> 1 after OK with the text, 0.
using TextDialog = long (*)(const char *prompt, const char *deftext, long flags, char **text);

// Installs the prompt; null uninstalls it.
void installTextDialog(TextDialog dialog);
long showTextDialog(const char *prompt, const char *deftext, char **text);

} // namespace tessel::app
