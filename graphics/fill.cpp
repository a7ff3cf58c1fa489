// Style fills in drawing. Angles run counter-clockwise on the screen: 0
// from left to right, 90 from bottom to top; derived points span the whole
// rectangle. A proportion other than 0.5 moves the gradient's middle colour
// there.
#include "graphics/fill.h"

#include <cmath>

#include "graphics/context.h"
#include "tessel/graphics/fill.h"

using namespace tessel::graphics;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Written as !(v > 0) so that a NaN becomes 0 too.
double clampUnit(double v) { return !(v > 0) ? 0 : v > 1 ? 1 : v; }

} // namespace

namespace tessel::graphics {

juce::FillType toolkitFill(const t_jfill &fill, double x, double y, double width, double height) {
    if (!fill.gradient) return juce::FillType(toolkitColour(fill.color));
    // Points are fractions of the rectangle: with x 10, width 200 and pt1.x 0.25 the gradient
    // starts at 60.
    juce::ColourGradient gradient(toolkitColour(fill.color1), float(x + width * fill.pt1.x),
                                  float(y + height * fill.pt1.y), toolkitColour(fill.color2),
                                  float(x + width * fill.pt2.x), float(y + height * fill.pt2.y), false);
    // The middle colour is read before the new stop goes in, so it comes from the plain two-colour
    // blend. A proportion of 0.25 puts that colour a quarter of the way along.
    if (fill.proportion != 0.5) gradient.addColour(clampUnit(fill.proportion), gradient.getColourAtPosition(0.5));
    return juce::FillType(gradient);
}

} // namespace tessel::graphics

// Sets the source of `g` either way, but returns a pattern only for a gradient;
// jgraphics_attr_fillrect destroys the one it gets. Null therefore also means a solid fill.
t_jpattern *jgraphics_attr_setfill_impl(t_jgraphics *g, t_jfill *fill, t_rect *rect) {
    if (!g || !fill) return nullptr;
    if (!fill->gradient) {
        jgraphics_set_source_jrgba(g, &fill->color);
        return nullptr;
    }
    t_jrgba second = fill->color2;
    // A nonzero autogradient replaces colour 2 by colour 1 with its red, green and blue scaled:
    // 0.5 halves them. The alpha stays that of colour 1.
    if (fill->autogradient != 0) {
        second = fill->color1;
        second.red *= fill->autogradient;
        second.green *= fill->autogradient;
        second.blue *= fill->autogradient;
    }
    t_pt start = fill->pt1, end = fill->pt2;
    if (!fill->points) {
        // The angle is negated because y grows downwards. For 90, theta is -pi/2, which gives
        // start (0.5, 1) and end (0.5, 0): bottom to top.
        double theta = -2 * kPi * std::fmod(fill->angle, 360.0) / 360.0;
        start = t_pt{std::cos(theta - kPi) / 2 + 0.5, std::sin(theta - kPi) / 2 + 0.5};
        end = t_pt{std::cos(theta) / 2 + 0.5, std::sin(theta) / 2 + 0.5};
    }
    // Only the size of the rectangle counts, not its position, so the caller moves the origin
    // first, as jgraphics_attr_fillrect does.
    const double w = rect ? rect->width : 0, h = rect ? rect->height : 0;
    t_jpattern *p = jgraphics_pattern_create_linear(w * start.x, h * start.y, w * end.x, h * end.y);
    if (!p) return nullptr;
    const t_jrgba &c1 = fill->color1;
    jgraphics_pattern_add_color_stop_rgba(p, 0, c1.red, c1.green, c1.blue, c1.alpha);
    jgraphics_pattern_add_color_stop_rgba(p, 1, second.red, second.green, second.blue, second.alpha);
    if (fill->proportion != 0.5) {
        // This has to follow both colour stops, since the colour at 0.5 is blended from them.
        auto *gradient = static_cast<GradientPattern *>(p);
        gradient->gradient.addColour(clampUnit(fill->proportion), gradient->gradient.getColourAtPosition(0.5));
    }
    jgraphics_set_source(g, p);
    return p;
}

void jfill_setgraphicsfill(t_jfill *fill, double x, double y, double width, double height, void *toolkit_graphics) {
    if (!fill || !toolkit_graphics) return;
    static_cast<juce::Graphics *>(toolkit_graphics)->setFillType(toolkitFill(*fill, x, y, width, height));
}
