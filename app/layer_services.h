// The services the lower layers declare for what they ask of the
// application and the layers above it, installed together before the first
// start-up step runs (docs/ARCHITECTURE.md lists them).
#pragma once

namespace tessel::app {

void installLayerServices();

} // namespace tessel::app
