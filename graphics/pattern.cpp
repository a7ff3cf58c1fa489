// Patterns and the fills they make for each painting call. A gradient's
// stops and an image are kept in pattern space; the fill's transform takes
// pattern space back to user space (the inverse pattern matrix) and on
// through the call's transform to the toolkit.
#include "graphics/pattern.h"

#include <new>

using namespace tessel::graphics;

namespace tessel::graphics {

namespace {

juce::FillType withAlpha(juce::FillType fill, double alpha) {
    if (alpha < 1) fill.setOpacity(fill.getOpacity() * float(alpha < 0 ? 0 : alpha));
    return fill;
}

} // namespace

juce::FillType SolidPattern::fill(const juce::AffineTransform &, double a) const {
    return withAlpha(juce::FillType(toolkitColour(red, green, blue, alpha)), a);
}

GradientPattern::GradientPattern(bool radial, float x0, float y0, float x1, float y1, double r0, double r1)
    : radius0(r0), radius1(r1) {
    gradient.isRadial = radial;
    gradient.point1 = {x0, y0};
    gradient.point2 = {x1, y1};
    extend = JGRAPHICS_EXTEND_PAD;
}

juce::FillType GradientPattern::fill(const juce::AffineTransform &transform, double alpha) const {
    const int stops = gradient.getNumColours();
    // The toolkit needs two stops and a gradient of some length; anything
    // less paints what the stops say without a gradient.
    if (stops == 0) return juce::FillType(juce::Colours::transparentBlack);
    if (stops == 1 || gradient.point1 == gradient.point2)
        return withAlpha(juce::FillType(gradient.getColour(stops - 1)), alpha);
    juce::FillType fill(gradient);
    fill.transform = matrix.inverted().followedBy(transform);
    return withAlpha(fill, alpha);
}

ImagePattern::ImagePattern(t_jsurface *s) : surface(jgraphics_surface_reference(s)), image(s ? s->image : juce::Image()) {}

ImagePattern::~ImagePattern() { jgraphics_surface_destroy(surface); }

juce::FillType ImagePattern::fill(const juce::AffineTransform &transform, double alpha) const {
    if (!image.isValid()) return juce::FillType(juce::Colours::transparentBlack);
    return withAlpha(juce::FillType(image, matrix.inverted().followedBy(transform)), alpha);
}

t_jpattern *sharedSource(long index) {
    if (index != 0) return nullptr;
    static t_jpattern *checkerboard = [] {
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_RGB24, 8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                jgraphics_image_surface_set_pixel(s, x, y, (x + y) % 2 ? t_jrgba{1, 1, 1, 1} : t_jrgba{0, 0, 0, 1});
        t_jpattern *p = jgraphics_pattern_create_for_surface(s);
        jgraphics_surface_destroy(s); // the pattern keeps it
        return p;
    }();
    return checkerboard;
}

} // namespace tessel::graphics

t_jpattern *jgraphics_pattern_create_rgba(double r, double g, double b, double a) {
    return new (std::nothrow) SolidPattern(r, g, b, a);
}

t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1) {
    return new (std::nothrow) GradientPattern(false, float(x0), float(y0), float(x1), float(y1), 0, 0);
}

t_jpattern *jgraphics_pattern_create_radial(double x0, double y0, double r0, double x1, double y1, double r1) {
    // The toolkit's radial gradient reaches from its centre to its second
    // point. Concentric circles would give it no reach at all, so then the
    // outer radius sets the reach.
    bool concentric = float(x0) == float(x1) && float(y0) == float(y1);
    float reachX = concentric ? float(x0 + r1) : float(x1);
    return new (std::nothrow) GradientPattern(true, float(x0), float(y0), reachX, float(y1), float(r0), float(r1));
}

t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *s) { return new (std::nothrow) ImagePattern(s); }

void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double r, double g, double b, double a) {
    auto *gradient = dynamic_cast<GradientPattern *>(p);
    if (!gradient) return;
    if (!(offset > 0)) offset = 0;
    if (offset > 1) offset = 1;
    gradient->gradient.addColour(offset, toolkitColour(r, g, b, a));
}

t_jpattern *jgraphics_pattern_reference(t_jpattern *p) {
    if (p) ++p->refcount;
    return p;
}

void jgraphics_pattern_destroy(t_jpattern *p) {
    if (p && --p->refcount <= 0) delete p;
}

t_jgraphics_pattern_type jgraphics_pattern_get_type(t_jpattern *p) {
    return p ? t_jgraphics_pattern_type(p->type()) : JGRAPHICS_PATTERN_TYPE_SOLID;
}

t_jsurface *jgraphics_pattern_get_surface(t_jpattern *p) {
    auto *image = dynamic_cast<ImagePattern *>(p);
    return image ? image->surface : nullptr;
}

void jgraphics_pattern_set_extend(t_jpattern *p, t_jgraphics_pattern_extend extend) {
    if (p) p->extend = extend;
}

t_jgraphics_pattern_extend jgraphics_pattern_get_extend(t_jpattern *p) {
    return p ? t_jgraphics_pattern_extend(p->extend) : JGRAPHICS_EXTEND_NONE;
}

void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jmatrix *matrix) {
    if (p && matrix) p->matrix = toolkitTransform(*matrix);
}

void jgraphics_pattern_get_matrix(t_jpattern *p, t_jmatrix *matrix) {
    if (p && matrix) *matrix = matrixFromToolkit(p->matrix);
}

void jgraphics_pattern_translate(t_jpattern *p, double tx, double ty) {
    if (p) p->matrix = p->matrix.translated(float(tx), float(ty));
}

void jgraphics_pattern_scale(t_jpattern *p, double sx, double sy) {
    if (p) p->matrix = p->matrix.scaled(float(sx), float(sy));
}

void jgraphics_pattern_rotate(t_jpattern *p, double angle) {
    if (p) p->matrix = p->matrix.rotated(float(angle));
}
