// Drawing surfaces into a context. The toolkit composites an image at the
// opacity of its current colour, so the colour last given as numbers is
// made current first (single-channel images are drawn in it).
#include "graphics/context.h"

using namespace tessel::graphics;

namespace {

// A single-channel surface is a mask: the toolkit fills it with the current
// colour only when asked to, and draws it white otherwise.
bool paintsWithSource(const t_jsurface *s) { return s->image.isSingleChannel(); }

} // namespace

void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect src, t_rect dst) {
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit || !s || !s->image.isValid()) return;
    const juce::AffineTransform t = userToToolkit(*g->state);
    auto a = juce::Point<float>(float(dst.x), float(dst.y)).transformedBy(t);
    auto b = juce::Point<float>(float(dst.x + dst.width), float(dst.y + dst.height)).transformedBy(t);
    toolkit->setColour(g->state->sourceColour);
    toolkit->drawImage(s->image, roundHalfUp(a.x), roundHalfUp(a.y), roundHalfUp(b.x - a.x), roundHalfUp(b.y - a.y),
                       roundHalfUp(src.x), roundHalfUp(src.y), roundHalfUp(src.width), roundHalfUp(src.height), paintsWithSource(s));
}

void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s) {
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit || !s || !s->image.isValid()) return;
    auto at = juce::Point<float>(0, 0).transformedBy(userToToolkit(*g->state));
    toolkit->setColour(g->state->sourceColour);
    toolkit->drawImageAt(s->image, roundHalfUp(at.x), roundHalfUp(at.y), paintsWithSource(s));
}
