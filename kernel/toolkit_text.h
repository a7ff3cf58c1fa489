// Text handed to the toolkit. The toolkit's UTF-8 reading trusts its input:
// malformed bytes make it size a string by the characters it decodes but
// copy the raw bytes, writing past the end. Texts from patchers, messages
// and files can hold any bytes, so they reach the toolkit through here.
#pragma once

#include <juce_core/juce_core.h>

namespace tessel::kernel {

// The text as a toolkit string; malformed UTF-8 becomes one U+FFFD per
// maximal ill-formed subpart. With bytes < 0 the text ends at its NUL; a
// null text is the empty string.
juce::String toolkitText(const char *text, int bytes = -1);

} // namespace tessel::kernel
