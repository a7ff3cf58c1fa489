// Hands the built-in objects the interface pieces they show: the popup
// bubble of "print" and the script editor of "menubar". Called once when
// the toolkit's interface layer starts.
#pragma once

namespace tessel::uikit {

void installBuiltinUiServices();

} // namespace tessel::uikit
