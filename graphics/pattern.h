// Patterns: reference-counted fill sources that turn themselves into the
// toolkit's fill for one painting call, given the call's transform from
// pattern space's user space to toolkit space and its alpha.
#pragma once

#include "graphics/surface.h"
#include "tessel/graphics/pattern.h"

struct _jpattern {
    virtual ~_jpattern() = default;
    virtual int type() const = 0;
    // The fill for one call: transform = the state's source matrix followed
    // by its base transform. Nothing of one call's alpha carries over.
    virtual juce::FillType fill(const juce::AffineTransform &transform, double alpha) const = 0;

    int32_t refcount = 1;
    juce::AffineTransform matrix; // user space to pattern space
    int32_t extend = JGRAPHICS_EXTEND_NONE;
};

namespace tessel::graphics {

struct SolidPattern final : _jpattern {
    SolidPattern(double r, double g, double b, double a) : red(r), green(g), blue(b), alpha(a) {}
    int type() const override { return JGRAPHICS_PATTERN_TYPE_SOLID; }
    juce::FillType fill(const juce::AffineTransform &transform, double alpha) const override;
    double red, green, blue, alpha; // unclamped
};

struct GradientPattern final : _jpattern {
    GradientPattern(bool radial, float x0, float y0, float x1, float y1, double r0, double r1);
    int type() const override { return gradient.isRadial ? JGRAPHICS_PATTERN_TYPE_RADIAL : JGRAPHICS_PATTERN_TYPE_LINEAR; }
    juce::FillType fill(const juce::AffineTransform &transform, double alpha) const override;
    juce::ColourGradient gradient;
    double radius0, radius1;
};

struct ImagePattern final : _jpattern {
    explicit ImagePattern(t_jsurface *s);
    ~ImagePattern() override;
    int type() const override { return JGRAPHICS_PATTERN_TYPE_SURFACE; }
    juce::FillType fill(const juce::AffineTransform &transform, double alpha) const override;
    t_jsurface *surface; // one reference held
    juce::Image image;
};

// The shared checkerboard (index 0), built on first use, never freed.
t_jpattern *sharedSource(long index);

} // namespace tessel::graphics
