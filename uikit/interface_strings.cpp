// Translated interface texts (see the header).
#include "uikit/interface_strings.h"

#include "kernel/toolkit_text.h"
#include "tessel/app/translation.h"

namespace tessel::uikit {

juce::String string_fromsymbol_tr(const char *text) {
    if (!text) return {};
    return tessel::kernel::toolkitText(str_tr(text));
}

} // namespace tessel::uikit
