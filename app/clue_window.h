// What the application asks of the clue window above it: to open it
// ("showclue"), to show a headline and a text (a menu item's command, the
// "clue" message of `tessel`), to clear it, and to look an entry up in the
// clue files. The clue window
// installs these before the first start-up step; main thread only. With
// nothing installed nothing is shown and no entry is found.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::app {

struct ClueWindow {
    void (*show)() = nullptr;
    void (*setText)(long mode, const char *headline, const char *text) = nullptr;
    void (*clear)() = nullptr;
    long (*lookup)(t_symbol *classname, t_symbol *id, t_symbol **headline, t_symbol **text) = nullptr;
};

// Installs the functions (copied); null uninstalls them.
void installClueWindow(const ClueWindow *functions);

void showClueWindow();
void setClueText(long mode, const char *headline, const char *text);
void clearClue();
// 1 with the entry's headline and text, else 0.
long lookupClue(t_symbol *classname, t_symbol *id, t_symbol **headline, t_symbol **text);

} // namespace tessel::app
