// Clues of menu items: while the pointer rests on an item, the clue window
// explains its command with the entry of the "commands" clues named by the
// command's clue name, or by its message when it has none.
#include "app/clue_window.h"
#include "app/menu_registry.h"
#include "tessel/kernel/symbol.h"

void jmenu_showclue(t_jcommand *command) {
    using namespace tessel::app;
    if (!command) {
        clearClue();
        return;
    }
    t_symbol *key = command->cluename && *command->cluename->s_name ? command->cluename : command->message;
    t_symbol *head = nullptr, *text = nullptr;
    if (!key || !lookupClue(gensym("commands"), key, &head, &text) || !*text->s_name) {
        clearClue();
        return;
    }
    // The label is translated when the command is made.
    const char *title = head && *head->s_name ? head->s_name : command->label->s_name;
    setClueText(0, title, text->s_name);
}
