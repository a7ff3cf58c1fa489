// Painting the current path: fills, strokes and paints with the source, and
// the fast primitives that skip the path and the fill for the many small
// rectangles and lines boxes draw.
#include <algorithm>
#include <cmath>

#include "graphics/context.h"
#include "tessel/graphics/path.h"
#include "tessel/kernel/memory.h"

using namespace tessel::graphics;

namespace {

// How much a transform scales lengths: the image of a unit diagonal.
float scaleFactor(const juce::AffineTransform &t) {
    if (t.isIdentity()) return 1.0f;
    const float d = 0.70710677f;
    return juce::Point<float>(t.mat00 * d + t.mat01 * d, t.mat10 * d + t.mat11 * d).getDistanceFromOrigin();
}

juce::PathStrokeType strokeType(const _jgraphics_state &s, float width) {
    auto join = s.lineJoin == 0 ? juce::PathStrokeType::mitered
                : s.lineJoin == 1 ? juce::PathStrokeType::curved
                                  : juce::PathStrokeType::beveled;
    auto cap = s.lineCap == 0 ? juce::PathStrokeType::butt
               : s.lineCap == 1 ? juce::PathStrokeType::rounded
                                : juce::PathStrokeType::square;
    return juce::PathStrokeType(width, join, cap);
}

// Dashes the toolkit can walk: finite, none negative, some above zero, and
// not so short that one path needs millions of them. Others stroke solid.
bool usableDashes(const float *dashes, int count, const juce::Path &path) {
    double period = 0;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(dashes[i]) || dashes[i] < 0) return false;
        period += dashes[i];
    }
    if (!(period > 0)) return false;
    return path.getLength() / period < 1e6;
}

void fillWithAlpha(t_jgraphics *g, double alpha) {
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit) return;
    g->path.setUsingNonZeroWinding(g->state->fillRule == 0);
    applySourceFill(g, *toolkit, alpha);
    toolkit->fillPath(g->path, g->state->base);
}

} // namespace

void jgraphics_fill_preserve_with_alpha(t_jgraphics *g, double alpha) { fillWithAlpha(g, alpha); }

void jgraphics_fill_with_alpha(t_jgraphics *g, double alpha) {
    fillWithAlpha(g, alpha);
    jgraphics_new_path(g);
}

void jgraphics_fill_preserve(t_jgraphics *g) { fillWithAlpha(g, 1.0); }

void jgraphics_fill(t_jgraphics *g) { jgraphics_fill_with_alpha(g, 1.0); }

void jgraphics_stroke_preserve_with_alpha(t_jgraphics *g, double alpha) {
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit) return;
    const _jgraphics_state &s = *g->state;
    g->path.setUsingNonZeroWinding(s.fillRule == 0);
    if (s.dashCount >= 1) {
        // Dashes are laid out in device space: widths and lengths scale with
        // the user matrix, and the outline is filled through the base.
        const float factor = scaleFactor(s.user);
        auto *lengths = reinterpret_cast<float *>(sysmem_newptr(uint64_t(s.dashCount) * sizeof(float)));
        if (lengths) {
            for (int i = 0; i < s.dashCount; ++i) lengths[i] = s.dashes[size_t(i)] * factor;
            if (usableDashes(lengths, s.dashCount, g->path)) {
                juce::Path outline;
                strokeType(s, float(s.lineWidth) * factor)
                    .createDashedStroke(outline, g->path, lengths, s.dashCount, juce::AffineTransform(), 1.0f);
                applySourceFill(g, *toolkit, alpha);
                toolkit->fillPath(outline, s.base);
                sysmem_freeptr(lengths);
                return;
            }
            sysmem_freeptr(lengths);
        }
        // Without the length array, or with dashes that cannot be walked,
        // the stroke is drawn solid.
    }
    // The toolkit strokes after transforming, so the width is in its units.
    applySourceFill(g, *toolkit, alpha);
    toolkit->strokePath(g->path, strokeType(s, float(s.lineWidth) * scaleFactor(userToToolkit(s))), s.base);
}

void jgraphics_stroke_preserve(t_jgraphics *g) { jgraphics_stroke_preserve_with_alpha(g, 1.0); }

void jgraphics_stroke_with_alpha(t_jgraphics *g, double alpha) {
    jgraphics_stroke_preserve_with_alpha(g, alpha);
    jgraphics_new_path(g);
}

void jgraphics_stroke(t_jgraphics *g) { jgraphics_stroke_with_alpha(g, 1.0); }

void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha) {
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit) return;
    applySourceFill(g, *toolkit, alpha);
    toolkit->fillAll();
}

void jgraphics_paint(t_jgraphics *g) { jgraphics_paint_with_alpha(g, 1.0); }

namespace {

// The integer rectangle of two user corners in toolkit space.
juce::Rectangle<int> fastRect(const juce::AffineTransform &t, double x, double y, double w, double h) {
    auto a = juce::Point<float>(float(x), float(y)).transformedBy(t);
    auto b = juce::Point<float>(float(x + w), float(y + h)).transformedBy(t);
    return {roundHalfUp(a.x), roundHalfUp(a.y), roundHalfUp(b.x - a.x), roundHalfUp(b.y - a.y)};
}

} // namespace

void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height) {
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit) return;
    toolkit->setColour(g->state->sourceColour);
    toolkit->fillRect(fastRect(userToToolkit(*g->state), x, y, width, height));
}

void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height, double linewidth) {
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit) return;
    const juce::AffineTransform t = userToToolkit(*g->state);
    auto origin = juce::Point<float>(float(x), float(y)).transformedBy(t);
    auto far = juce::Point<float>(float(x + linewidth), float(y + linewidth)).transformedBy(t);
    toolkit->setColour(g->state->sourceColour);
    toolkit->drawRect(fastRect(t, x, y, width, height), roundHalfUp(far.x - origin.x));
}

void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2, double linewidth) {
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit) return;
    const juce::AffineTransform t = userToToolkit(*g->state);
    auto a = juce::Point<float>(float(x1), float(y1)).transformedBy(t);
    auto b = juce::Point<float>(float(x2), float(y2)).transformedBy(t);
    auto thick = juce::Point<float>(float(x1 + linewidth), float(y1 + linewidth)).transformedBy(t);
    toolkit->setColour(g->state->sourceColour);
    toolkit->drawLine({a, b}, thick.x - a.x);
}

// More lines than this are never drawn by one diagonal fill: the lines that
// cross its own area are far fewer for any surface that can be made.
constexpr long kMostDiagonalLines = 1 << 16;

void jgraphics_diagonal_line_fill(t_jgraphics *g, double linewidth, double, double y, double width, double height) {
    if (!g) return;
    // Lines are laid out in a space scaled by the width; without a positive
    // width, height and line width there is no spacing to step by.
    if (!(width > 0) || !(height > 0) || !(linewidth > 0) || !std::isfinite(width * height * linewidth)) return;
    const double k = height / width;
    const double limit = std::max(2 * width / height, 2 * height / width);
    const double step = 2.5 * linewidth / width;
    // Extreme sizes make the step vanish or the slope or limit endless:
    // nothing can be drawn then, and the count of lines is bounded so the
    // fill always ends.
    if (!(step > 0) || !std::isfinite(k) || !std::isfinite(limit)) return;
    const long lines = long(std::min(std::ceil(limit / step), double(kMostDiagonalLines)));
    jgraphics_save(g);
    jgraphics_scale(g, width, width);
    jgraphics_set_line_width(g, linewidth / width);
    for (long i = 0; i < lines; ++i) {
        const double s = double(i) * step;
        jgraphics_move_to(g, s, y);
        jgraphics_rel_line_to(g, -k, k);
        jgraphics_stroke_with_alpha(g, 1.0);
    }
    jgraphics_restore(g);
}
