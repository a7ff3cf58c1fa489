// The browser surface's render handler (media/web/owner_render_handler.h).
#include "media/web/owner_render_handler.h"

#include <cmath>

#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::media::web {

namespace {

// The owner's function for a message, found each time.
method ownerMethod(t_object *owner, const char *selector, void **receiver) {
    *receiver = object_method_direct_getobject(owner, gensym(selector));
    // The receiver can differ from the owner, so callers must pass the receiver found here to the
    // function. A null result means the message is not answered.
    return *receiver ? object_method_direct_getmethod(owner, gensym(selector)) : nullptr;
}

// Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int nearestEven(double v) { return int(std::nearbyint(v)); }

} // namespace

bool TesselCefRenderHandler::GetViewRect(PaintRect &rect) {
    if (!owner_) return false;
    void *receiver = nullptr;
    method m = ownerMethod(owner_, "getviewrect", &receiver);
    if (!m) return false;
    t_rect r{};
    // The cast must match the owner's function exactly, as the compiler cannot check it. If the
    // owner writes nothing, the zeroed r gives an empty rectangle and the answer is still true.
    reinterpret_cast<void *(*)(void *, void *, t_rect *)>(m)(receiver, context_, &r);
    rect = {nearestEven(r.x), nearestEven(r.y), nearestEven(r.width), nearestEven(r.height)};
    return true;
}

void TesselCefRenderHandler::OnPaint(const uint8_t *pixels, int width, int height, const std::vector<PaintRect> &dirty) {
    if (!owner_ || dirty.empty()) return;
    void *receiver = nullptr;
    method m = ownerMethod(owner_, "onpaint", &receiver);
    if (!m) return;
    // The owner takes rectangles of doubles, so the integer ones are converted into a temporary
    // block. It is freed right after the call, so an owner must copy what it wants to keep.
    auto *rects = reinterpret_cast<t_rect *>(sysmem_newptr(long(sizeof(t_rect) * dirty.size())));
    if (!rects) return;
    for (size_t i = 0; i < dirty.size(); ++i)
        rects[i] = t_rect{double(dirty[i].x), double(dirty[i].y), double(dirty[i].width), double(dirty[i].height)};
    reinterpret_cast<void *(*)(void *, void *, int32_t, int32_t, t_rect *, const uint8_t *, int32_t, int32_t)>(m)(
        receiver, context_, 0, int32_t(dirty.size()), rects, pixels, int32_t(width), int32_t(height));
    sysmem_freeptr(rects);
}

} // namespace tessel::media::web
