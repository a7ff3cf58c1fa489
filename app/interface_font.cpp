// The interface font and the screen scale in their first form: the font is
// the application's fixed interface family, the scale comes from the main
// display the toolkit reports.
#include "tessel/app/interface_font.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/kernel/symbol.h"

t_symbol *preferences_uifontname(void) {
    static t_symbol *name = gensym("Lato Regular");
    return name;
}

float main_get_screenscale(void) {
    // Without a display (headless runs) there is no main screen to ask.
    if (!juce::MessageManager::getInstanceWithoutCreating()) return 1.0f;
    const auto *main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (!main || main->scale <= 0) return 1.0f;
    // The toolkit's scale is the logical dots per inch over 96 on both axes.
    return float(main->scale);
}
