// The screen scale in its first form: the scale of the main display the
// toolkit reports.
#include "tessel/app/screen_scale.h"

#include <juce_gui_basics/juce_gui_basics.h>

float main_get_screenscale(void) {
    // Without a display (headless runs) there is no main screen to ask.
    if (!juce::MessageManager::getInstanceWithoutCreating()) return 1.0f;
    const auto *main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (!main || main->scale <= 0) return 1.0f;
    // The toolkit's scale is the logical dots per inch over 96 on both axes.
    return float(main->scale);
}
