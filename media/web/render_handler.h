// What an offscreen view's client hands the pixels to: the web view box's
// image renderer (image_renderer.h), or the owner of a browser surface
// object (owner_render_handler.h). Main thread, as every engine event.
#pragma once

#include <cstdint>
#include <vector>

#include "media/web/browser_engine.h"

namespace tessel::media::web {

class RenderHandler {
public:
    virtual ~RenderHandler() = default;
    // The view's rectangle as its owner lays it out; false when it has none.
    virtual bool GetViewRect(PaintRect &rect) = 0;
    // As BrowserViewEvents::painted.
    virtual void OnPaint(const uint8_t *pixels, int width, int height, const std::vector<PaintRect> &dirty) = 0;
};

} // namespace tessel::media::web
