/*
 * Searches a window's component tree depth first and returns the first toolbar item whose entry
 * has the given command name.
 */
#include "app/window_toolbar_support.h"

#include "patcherview/patcher_toolbar_item.h"
#include "tessel/kernel/symbol.h"

namespace tessel::test {

juce::Button *toolbarButton(juce::Component &window, const char *command) {
    for (juce::Component *c : window.getChildren()) {
        // An item without an entry is passed over, but its children are still searched.
        if (auto *item = dynamic_cast<patcherview::PatcherToolbarItemComponent *>(c))
            if (item->entry() && item->entry()->name == gensym(command)) return item;
        if (juce::Button *found = toolbarButton(*c, command)) return found;
    }
    return nullptr;
}

} // namespace tessel::test
