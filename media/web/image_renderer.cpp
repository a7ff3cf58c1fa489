// The web view box's offscreen image (media/web/image_renderer.h).
#include "media/web/image_renderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>

namespace tessel::media::web {

// Keeps a private copy of the engine's pixels and passes news of each paint to a list of borrowed
// listeners. The order of adding matters: the first listener sets the size that GetViewRect
// reports, and OnPaint tells it last.
void CefJuceImageRenderer::addListener(CefJuceImageRendererListener *listener) {
    if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
}

void CefJuceImageRenderer::removeListener(CefJuceImageRendererListener *listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
}

bool CefJuceImageRenderer::GetViewRect(PaintRect &rect) {
    auto *c = listeners_.empty() ? nullptr : dynamic_cast<juce::Component *>(listeners_.front());
    if (!c) return false;
    rect = {0, 0, c->getWidth(), c->getHeight()};
    return true;
}

void CefJuceImageRenderer::OnPaint(const uint8_t *pixels, int width, int height, const std::vector<PaintRect> &dirty) {
    if (!pixels || width <= 0 || height <= 0) return;
    std::vector<PaintRect> rects = dirty;
    if (!image_.isValid() || image_.getWidth() != width || image_.getHeight() != height) {
        // The new image is not cleared, so its content is undefined until the whole area, put in
        // place of the engine's rectangles, is copied.
        image_ = juce::Image(juce::Image::ARGB, width, height, false);
        rects = {{0, 0, width, height}};
    }
    std::vector<PaintRect> copied;
    {
        juce::Image::BitmapData out(image_, juce::Image::BitmapData::writeOnly);
        for (PaintRect r : rects) {
            // Only what lies inside the image is copied.
            const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
            // With a width of 10, a rectangle at x -5 and 20 wide runs from 0 to min(15, 10) = 10.
            const int x1 = std::min(r.x + r.width, width), y1 = std::min(r.y + r.height, height);
            if (x1 <= x0 || y1 <= y0) continue;
            for (int row = y0; row < y1; ++row)
                std::memcpy(out.getLinePointer(row) + size_t(x0) * 4, pixels + (size_t(row) * size_t(width) + size_t(x0)) * 4,
                            size_t(x1 - x0) * 4);
            copied.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    }
    // Runs after the block above has closed the BitmapData, so listeners can draw from the
    // finished image.
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->imageRendererPainted(*this, copied);
}

} // namespace tessel::media::web
