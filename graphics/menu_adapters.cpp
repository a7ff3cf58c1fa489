// The edit commands as the toolkit's standard application command ids, so
// that text editors and the edit menu agree on them.
#include "graphics/menu_adapters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/kernel/symbol.h"

int jcommand_standardcommandid(t_symbol *command) {
    if (!command) return 0;
    static const struct {
        t_symbol *name;
        int id;
    } table[] = {{gensym("cut"), juce::StandardApplicationCommandIDs::cut},
                 {gensym("copy"), juce::StandardApplicationCommandIDs::copy},
                 {gensym("paste"), juce::StandardApplicationCommandIDs::paste},
                 {gensym("selectall"), juce::StandardApplicationCommandIDs::selectAll},
                 {gensym("undo"), juce::StandardApplicationCommandIDs::undo},
                 {gensym("redo"), juce::StandardApplicationCommandIDs::redo}};
    for (const auto &entry : table)
        if (entry.name == command) return entry.id;
    return 0;
}
