// Building the current path. Points are given in user space and stored in
// device space: each is mapped through the user matrix as it is added.
// Shapes are built in user space and appended mapped, so a rotation turns
// them whole.
#include <algorithm>
#include <cmath>

#include "graphics/context.h"
#include "graphics/path.h"
#include "tessel/graphics/path.h"

using namespace tessel::graphics;

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

juce::Point<float> mapped(t_jgraphics *g, double x, double y) {
    return juce::Point<float>(float(x), float(y)).transformedBy(g->state->user);
}

// The current point in user space.
juce::Point<float> currentUserPoint(t_jgraphics *g) {
    return g->path.getCurrentPosition().transformedBy(g->state->inverse);
}

void appendUserShape(t_jgraphics *g, const juce::Path &shape) { g->path.addPath(shape, g->state->user); }

// Moves angle2 by whole turns until it is not below angle1, in one step
// instead of a turn at a time, so far-off angles cannot keep it busy.
void forward(double a1, double &a2) {
    if (a2 < a1) {
        a2 += std::ceil((a1 - a2) / kTwoPi) * kTwoPi;
        for (int i = 0; i < 4 && a2 < a1; ++i) a2 += kTwoPi;
    }
    if (a2 - a1 > kTwoPi) a2 = a1 + kTwoPi;
}

void backward(double a1, double &a2) {
    if (a2 > a1) {
        a2 -= std::ceil((a2 - a1) / kTwoPi) * kTwoPi;
        for (int i = 0; i < 4 && a2 > a1; ++i) a2 -= kTwoPi;
    }
    if (a1 - a2 > kTwoPi) a2 = a1 - kTwoPi;
}

// Moves both angles by the same whole turns so that the first lies within
// one turn of 0. The toolkit walks an arc in single-precision steps of a
// small angle: far from 0 a step no longer changes a float, and the walk
// never ends. The arc drawn is the same. The sweep is kept to the turn the
// normalisation above allows (lo..hi), which far-off angles, added up in
// doubles, can miss by far.
void nearZero(double &a1, double &a2, double lo, double hi) {
    const double sweep = std::clamp(a2 - a1, lo, hi);
    a1 = std::fmod(a1, kTwoPi);
    a2 = a1 + sweep;
}

// An arc of the ellipse in (x - rx, y - ry, 2rx, 2ry), angles already in
// the toolkit's convention (clockwise from twelve o'clock). It joins the
// current path unless that has no line or curve yet; under a user matrix
// the path is taken back to user space for the toolkit to add the arc, then
// mapped forward again.
void addArc(t_jgraphics *g, double x, double y, double rx, double ry, double from, double to) {
    const bool startNew = g->path.isEmpty();
    const bool mappedSpace = !g->state->user.isIdentity();
    if (mappedSpace) g->path.applyTransform(g->state->inverse);
    g->path.addArc(float(x - rx), float(y - ry), float(2 * rx), float(2 * ry), float(from), float(to), startNew);
    if (mappedSpace) g->path.applyTransform(g->state->user);
}

} // namespace

void jgraphics_new_path(t_jgraphics *g) {
    if (g) g->path.clear();
}

void jgraphics_move_to(t_jgraphics *g, double x, double y) {
    if (g) g->path.startNewSubPath(mapped(g, x, y));
}

void jgraphics_line_to(t_jgraphics *g, double x, double y) {
    if (g) g->path.lineTo(mapped(g, x, y));
}

void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3) {
    if (g) g->path.cubicTo(mapped(g, x1, y1), mapped(g, x2, y2), mapped(g, x3, y3));
}

void jgraphics_rel_move_to(t_jgraphics *g, double dx, double dy) {
    if (!g) return;
    juce::Point<float> at = currentUserPoint(g);
    jgraphics_move_to(g, at.x + dx, at.y + dy);
}

void jgraphics_rel_line_to(t_jgraphics *g, double dx, double dy) {
    if (!g) return;
    juce::Point<float> at = currentUserPoint(g);
    jgraphics_line_to(g, at.x + dx, at.y + dy);
}

void jgraphics_rel_curve_to(t_jgraphics *g, double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) {
    if (!g) return;
    juce::Point<float> at = currentUserPoint(g);
    jgraphics_curve_to(g, at.x + dx1, at.y + dy1, at.x + dx2, at.y + dy2, at.x + dx3, at.y + dy3);
}

void jgraphics_close_path(t_jgraphics *g) {
    if (g) g->path.closeSubPath();
}

void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height) {
    if (!g) return;
    float left = float(std::min(x, x + width)), right = float(std::max(x, x + width));
    float top = float(std::min(y, y + height)), bottom = float(std::max(y, y + height));
    juce::Path r;
    r.startNewSubPath(left, top);
    r.lineTo(right, top);
    r.lineTo(right, bottom);
    r.lineTo(left, bottom);
    r.lineTo(left, top);
    r.closeSubPath();
    appendUserShape(g, r);
}

void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height, double ovalwidth,
                                 double ovalheight) {
    if (!g) return;
    const double ow = std::max(0.0, std::min(ovalwidth, width)), oh = std::max(0.0, std::min(ovalheight, height));
    const bool corners = ow > 0 && oh > 0;
    const float pi = juce::MathConstants<float>::pi;
    auto corner = [&](juce::Path &p, double cx, double cy, float from, float to) {
        if (corners) p.addArc(float(cx), float(cy), float(ow), float(oh), from, to, false);
    };
    juce::Path r;
    r.startNewSubPath(float(x), float(y + oh / 2));
    corner(r, x, y, 1.5f * pi, 2 * pi);
    if (width - ow > 0) r.lineTo(float(x + width - ow / 2), float(y));
    corner(r, x + width - ow, y, 0, 0.5f * pi);
    if (height - oh > 0) r.lineTo(float(x + width), float(y + height - oh / 2));
    corner(r, x + width - ow, y + height - oh, 0.5f * pi, pi);
    if (width - ow > 0) r.lineTo(float(x + ow / 2), float(y + height));
    corner(r, x, y + height - oh, pi, 1.5f * pi);
    r.closeSubPath();
    appendUserShape(g, r);
}

void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height) {
    if (!g) return;
    juce::Path e;
    e.addEllipse(float(x), float(y), float(width), float(height));
    appendUserShape(g, e);
}

void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height) {
    if (!g) return;
    // Unmapped: an oval keeps its size whatever the user matrix.
    g->path.addArc(float(x), float(y), float(width), float(height), 0.0f, float(kTwoPi), true);
    g->path.closeSubPath();
}

void jgraphics_triangle(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3) {
    if (!g) return;
    juce::Path t;
    t.addTriangle(float(x1), float(y1), float(x2), float(y2), float(x3), float(y3));
    appendUserShape(g, t);
}

void jgraphics_bubble(t_jgraphics *g, double bodyx, double bodyy, double bodywidth, double bodyheight,
                      double cornersize, double arrowtipx, double arrowtipy, int whichside, double arrowedgeprop,
                      double arrowwidth) {
    if (!g) return;
    const float x = float(bodyx), y = float(bodyy), w = float(bodywidth), h = float(bodyheight);
    const float cs = juce::jlimit(0.0f, std::min(w, h) / 2, float(cornersize));
    const float half = float(arrowwidth) / 2;
    const juce::Point<float> tip{float(arrowtipx), float(arrowtipy)};
    const float along = juce::jlimit(0.0f, 1.0f, float(arrowedgeprop));
    // The arrow's base, centred at the proportion of the edge's straight
    // part and kept within it.
    auto base = [&](float start, float length) {
        float straight = std::max(0.0f, length - 2 * cs), width = std::min(2 * half, straight);
        float centre = start + cs + width / 2 + along * (straight - width);
        return std::make_pair(centre - width / 2, centre + width / 2);
    };
    juce::Path b;
    b.startNewSubPath(x + cs, y);
    if (whichside == 0) {
        auto [a, c] = base(x, w);
        b.lineTo(a, y), b.lineTo(tip), b.lineTo(c, y);
    }
    b.lineTo(x + w - cs, y);
    b.quadraticTo(x + w, y, x + w, y + cs);
    if (whichside == 3) {
        auto [a, c] = base(y, h);
        b.lineTo(x + w, a), b.lineTo(tip), b.lineTo(x + w, c);
    }
    b.lineTo(x + w, y + h - cs);
    b.quadraticTo(x + w, y + h, x + w - cs, y + h);
    if (whichside == 2) {
        auto [a, c] = base(x, w);
        b.lineTo(c, y + h), b.lineTo(tip), b.lineTo(a, y + h);
    }
    b.lineTo(x + cs, y + h);
    b.quadraticTo(x, y + h, x, y + h - cs);
    if (whichside == 1) {
        auto [a, c] = base(y, h);
        b.lineTo(x, c), b.lineTo(tip), b.lineTo(x, a);
    }
    b.lineTo(x, y + cs);
    b.quadraticTo(x, y, x + cs, y);
    b.closeSubPath();
    appendUserShape(g, b);
}

void jgraphics_arc(t_jgraphics *g, double x, double y, double radius, double angle1, double angle2) {
    jgraphics_ovalarc(g, x, y, radius, radius, angle1, angle2);
}

void jgraphics_ovalarc(t_jgraphics *g, double x, double y, double radiusx, double radiusy, double angle1,
                       double angle2) {
    if (!g) return;
    forward(angle1, angle2);
    nearZero(angle1, angle2, 0, kTwoPi);
    addArc(g, x, y, radiusx, radiusy, angle1 + kTwoPi / 4, angle2 + kTwoPi / 4);
}

void jgraphics_arc_negative(t_jgraphics *g, double x, double y, double radius, double angle1, double angle2) {
    if (!g) return;
    backward(angle1, angle2);
    nearZero(angle1, angle2, -kTwoPi, 0);
    addArc(g, x, y, radius, radius, angle1 + kTwoPi / 4, angle2 + kTwoPi / 4);
}

void jgraphics_piesegment(t_jgraphics *g, double x, double y, double radius, double angle1, double angle2,
                          double innercircleproportionalsize) {
    if (!g) return;
    forward(angle1, angle2);
    nearZero(angle1, angle2, 0, kTwoPi);
    juce::Path pie;
    pie.addPieSegment(float(x - radius), float(y - radius), float(2 * radius), float(2 * radius),
                      float(angle1 + kTwoPi / 4), float(angle2 + kTwoPi / 4),
                      juce::jlimit(0.0f, 1.0f, float(innercircleproportionalsize)));
    appendUserShape(g, pie);
}

void jgraphics_append_path(t_jgraphics *g, t_jpath *path) {
    if (g && path) appendUserShape(g, path->path);
}

void jgraphics_path_roundcorners(t_jgraphics *g, double cornerradius) {
    if (g) g->path = g->path.createPathWithRoundedCorners(float(cornerradius));
}
