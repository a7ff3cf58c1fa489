// What the application's preferences ask of the drawing layer above them:
// the "nativetextrendering" preference switches the toolkit's own text
// rendering on or off. The drawing layer installs it before the first
// start-up step; without it the preference is only kept.
#pragma once

namespace tessel::app {

struct DrawingServices {
    void (*setNativeTextRendering)(long on) = nullptr;
};

DrawingServices &drawingServices();

} // namespace tessel::app
