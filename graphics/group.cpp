// Group drawing: a save, then drawing redirected into a new surface the size
// of the painted area, until a pop restores the state below and hands the
// group out as a pattern, a surface or the new source.
#include "graphics/context.h"

using namespace tessel::graphics;

void jgraphics_push_group(t_jgraphics *g) {
    if (!g) return;
    jgraphics_save(g);
    _jgraphics_state &s = *g->state;
    // The painted area: a paint context's size mapped through the base
    // transform; a context on an image draws onto the whole image.
    double w = g->surface->paintWidth, h = g->surface->paintHeight;
    if (w == 0 && h == 0 && g->surface->image.isValid()) {
        w = g->surface->image.getWidth();
        h = g->surface->image.getHeight();
    }
    const auto &b = s.base;
    double mw = b.mat00 * w + b.mat01 * h + b.mat02;
    double mh = b.mat10 * w + b.mat11 * h + b.mat12;
    t_jsurface *group = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, roundHalfUp(std::max(1.0, mw)),
                                                       roundHalfUp(std::max(1.0, mh)));
    if (!group) return;
    juce::Graphics *outer = surfaceGraphics(s.surface);
    juce::Graphics *inner = surfaceGraphics(group);
    if (outer && inner) inner->reduceClipRegion(outer->getClipBounds());
    jgraphics_surface_destroy(s.surface);
    s.surface = group; // the state takes the creation reference
}

t_jpattern *jgraphics_pop_group(t_jgraphics *g) {
    if (!g) return nullptr;
    t_jpattern *p = jgraphics_pattern_create_for_surface(g->state->surface);
    jgraphics_restore(g);
    if (p) p->matrix = g->state->user;
    return p;
}

t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g) {
    if (!g) return nullptr;
    t_jsurface *s = jgraphics_surface_reference(g->state->surface);
    jgraphics_restore(g);
    return s;
}

void jgraphics_pop_group_to_source(t_jgraphics *g) {
    t_jpattern *p = jgraphics_pop_group(g);
    jgraphics_set_source(g, p);
    jgraphics_pattern_destroy(p);
}
