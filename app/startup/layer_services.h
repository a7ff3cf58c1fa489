// The services the lower layers declare for what they ask of the
// application and the layers above it, installed together before the first
// start-up step runs (docs/ARCHITECTURE.md lists them).
#pragma once

namespace tessel::app {

void installLayerServices();
// Hands the built-in objects the interface pieces they show: the popup
// bubble of "print" and the script editor of "menubar".
void installBuiltinUiServices();

} // namespace tessel::app
