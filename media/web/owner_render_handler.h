// The render handler of a browser surface object: the view's size and
// pixels go to the surface's owner, which draws the page itself, by
// direct-call messages ("getviewrect", "onpaint"), each with the handler's
// context value as its second argument. Once the surface clears the owner,
// the handler answers false and tells nothing.
#pragma once

#include "media/web/render_handler.h"
#include "tessel/kernel/types.h"

namespace tessel::media::web {

class TesselCefRenderHandler : public RenderHandler {
public:
    explicit TesselCefRenderHandler(t_object *owner) : owner_(owner) {}
    void detachOwner() { owner_ = nullptr; }

    // "getviewrect" (owner, context, out t_rect zeroed first), each value
    // rounded to the nearest integer, halves to even.
    bool GetViewRect(PaintRect &rect) override;
    // "onpaint" (owner, context, popup 0, count, the rectangles as t_rect,
    // the pixels, width, height; popup, count, width and height as 32-bit
    // ints); nothing without a changed rectangle.
    void OnPaint(const uint8_t *pixels, int width, int height, const std::vector<PaintRect> &dirty) override;

private:
    t_object *owner_;
    void *context_ = nullptr; // nothing sets it: owners must not rely on it
};

} // namespace tessel::media::web
