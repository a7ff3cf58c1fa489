// The web view box's offscreen image: the engine's pixels copied into a
// toolkit image, which the box's offscreen components draw. The components
// listen for the rectangles that changed; the first one answers for the
// view's size.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "media/web/render_handler.h"

namespace tessel::media::web {

class CefJuceImageRenderer;

class CefJuceImageRendererListener {
public:
    virtual ~CefJuceImageRendererListener() = default;
    virtual void imageRendererPainted(CefJuceImageRenderer &renderer, const std::vector<PaintRect> &rects) = 0;
};

class CefJuceImageRenderer : public RenderHandler {
public:
    const juce::Image &image() const { return image_; }
    // A listener already there, or none, is ignored.
    void addListener(CefJuceImageRendererListener *listener);
    void removeListener(CefJuceImageRendererListener *listener);

    // (0, 0, the first listener's width and height); false with no
    // listener, or one that is no component.
    bool GetViewRect(PaintRect &rect) override;
    // Copies the changed rectangles, row by row; a new size makes a new
    // image, all of which counts as changed. Then tells the listeners,
    // last to first.
    void OnPaint(const uint8_t *pixels, int width, int height, const std::vector<PaintRect> &dirty) override;

private:
    juce::Image image_;
    std::vector<CefJuceImageRendererListener *> listeners_;
};

} // namespace tessel::media::web
