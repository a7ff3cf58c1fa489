// Setting a context's source, and the colour transform that colours given
// as numbers pass through. The fast primitives draw in the last such colour
// whatever the source is now.
#include "graphics/context.h"

using namespace tessel::graphics;

namespace {

// Dropping a source also returns the toolkit Graphics to its default fill,
// so nothing of the old source is left in it.
void dropSource(t_jgraphics *g) {
    _jgraphics_state &s = *g->state;
    if (!s.source) return;
    if (juce::Graphics *toolkit = stateGraphics(g)) toolkit->setFillType(juce::FillType());
    jgraphics_pattern_destroy(s.source);
    s.source = nullptr;
}

} // namespace

void jgraphics_set_source(t_jgraphics *g, t_jpattern *p) {
    if (!g || g->state->source == p) return;
    dropSource(g);
    if (!p) return;
    _jgraphics_state &s = *g->state;
    s.source = jgraphics_pattern_reference(p);
    s.sourceMatrix = s.user;
}

void jgraphics_set_source_rgba(t_jgraphics *g, double r, double gr, double b, double a) {
    if (!g) return;
    dropSource(g);
    _jgraphics_state &s = *g->state;
    double c[4] = {r, gr, b, a};
    for (int i = 0; i < 4; ++i) c[i] = c[i] * s.colourScale[i] + s.colourOffset[i];
    s.source = jgraphics_pattern_create_rgba(c[0], c[1], c[2], c[3]);
    s.sourceColour = toolkitColour(c[0], c[1], c[2], c[3]);
}

void jgraphics_set_source_rgb(t_jgraphics *g, double r, double gr, double b) { jgraphics_set_source_rgba(g, r, gr, b, 1.0); }

void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *c) {
    if (g && c) jgraphics_set_source_rgba(g, c->red, c->green, c->blue, c->alpha);
}

void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *s, double x, double y) {
    if (!g) return;
    t_jpattern *p = jgraphics_pattern_create_for_surface(s);
    if (!p) return;
    if (x != 0 || y != 0) jgraphics_pattern_translate(p, -x, -y);
    jgraphics_set_source(g, p);
    jgraphics_pattern_destroy(p);
}

void jgraphics_set_source_shared(t_jgraphics *g, long index) {
    if (t_jpattern *p = sharedSource(index)) jgraphics_set_source(g, p);
}

void jgraphics_translate_source_rgba(t_jgraphics *g, double r, double gr, double b, double a) {
    if (!g) return;
    double add[4] = {r, gr, b, a};
    for (int i = 0; i < 4; ++i) g->state->colourOffset[i] += add[i];
}

void jgraphics_scale_source_rgba(t_jgraphics *g, double r, double gr, double b, double a) {
    if (!g) return;
    double mul[4] = {r, gr, b, a};
    for (int i = 0; i < 4; ++i) g->state->colourScale[i] *= mul[i];
}
