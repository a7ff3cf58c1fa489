// The open and save dialogs in their interim form: the toolkit's file
// choosers are not wired in yet, so every dialog answers as suppressed and
// callers stop as they do on a cancel. The save prompt is kept for the
// dialog that will show it.
#include "tessel/files/file_dialogs.h"

#include <mutex>
#include <string>

namespace {

std::mutex promptLock;
std::string &nextPrompt() {
    static std::string prompt;
    return prompt;
}

} // namespace

int16_t open_dialog(char *, t_pathid *, t_fourcc *, t_fourcc *, int16_t) { return 1; }

void saveas_promptset(const char *prompt) {
    std::lock_guard<std::mutex> g(promptLock);
    nextPrompt() = prompt ? prompt : "";
}

int16_t saveasdialog_extended(char *, t_pathid *, t_fourcc *, t_fourcc *, int16_t) { return 1; }
