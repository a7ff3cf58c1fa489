// The drawing interface against the toolkit's Graphics doing the same work
// in the same run: 10,000 short paths filled and stroked, and 10,000 short
// texts, into an 800 x 600 surface. The ratio of each pair is the
// interface's overhead.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/surface.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/surface.h"

namespace {

// Draws the same shapes and texts through the jgraphics calls and directly through JUCE, each into
// an ARGB image of the same size. The generated triangles and strings are built once and shared,
// and the triangles' first corners also place the texts. Each benchmark keeps one image and one
// drawing context for its whole run, so iterations paint over each other and setup stays outside
// the loop. Afterwards it reports the items drawn and the share of pixels touched, which should
// agree within a pair.
constexpr int kCount = 10000, kWidth = 800, kHeight = 600;

// Short triangles scattered over the surface, the same every run.
struct Shape {
    // The offsets chain: the second corner is relative to the first, the third to the second. With
    // x = 100, dx1 = 3 and dx2 = -2 the corners lie at 100, 103 and 101.
    float x, y, dx1, dy1, dx2, dy2;
};
const std::vector<Shape> &shapes() {
    static const std::vector<Shape> all = [] {
        std::vector<Shape> v;
        juce::Random random(42);
        // Braced initialisers are evaluated left to right, so the random numbers reach the fields
        // in a fixed order. Offsets run from -6 to just under 6: a draw of 0.75 gives 3.
        for (int i = 0; i < kCount; ++i)
            v.push_back({random.nextFloat() * kWidth, random.nextFloat() * kHeight, random.nextFloat() * 12 - 6,
                         random.nextFloat() * 12 - 6, random.nextFloat() * 12 - 6, random.nextFloat() * 12 - 6});
        return v;
    }();
    return all;
}

// The share of pixels drawn on, so both sides of a pair show they drew the same.
double inked(const juce::Image &image) {
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    int64_t on = 0;
    // Any non-zero alpha counts, so faint antialiased edges are included; the image must start out
    // transparent for this to mean anything.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) on += pixels.getPixelColour(x, y).getAlpha() != 0;
    // The cast comes before the division, which would otherwise truncate to 0 or 1: 48,000 of
    // 480,000 pixels gives 0.1.
    return double(on) / (image.getWidth() * image.getHeight());
}

const std::vector<std::string> &texts() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        for (int i = 0; i < kCount; ++i) v.push_back("msg " + std::to_string(i));
        return v;
    }();
    return all;
}

void InterfacePaths(benchmark::State &state) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, kWidth, kHeight);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_line_width(g, 1.5);
    for (auto _ : state) {
        for (const Shape &p : shapes()) {
            jgraphics_move_to(g, p.x, p.y);
            jgraphics_rel_line_to(g, p.dx1, p.dy1);
            jgraphics_rel_line_to(g, p.dx2, p.dy2);
            jgraphics_close_path(g);
            jgraphics_set_source_rgba(g, 0.2, 0.4, 0.8, 1);
            // The path has to outlive the fill, because the stroke below outlines the same
            // triangle.
            jgraphics_fill_preserve(g);
            jgraphics_set_source_rgba(g, 0, 0, 0, 1);
            jgraphics_stroke(g);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
    // Reads the surface's image, so it must come before the surface is destroyed.
    state.counters["inked"] = inked(s->image);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}
BENCHMARK(InterfacePaths)->Unit(benchmark::kMillisecond);

void ToolkitPaths(benchmark::State &state) {
    // The software image type keeps the pixels in ordinary memory instead of a platform-native
    // image, and the true clears them to transparent, as inked() needs.
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    // Matches the line width of 1.5 set in InterfacePaths; the two would draw different outlines
    // if only one changed.
    const juce::PathStrokeType stroke(1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (auto _ : state) {
        for (const Shape &p : shapes()) {
            juce::Path path;
            path.startNewSubPath(p.x, p.y);
            path.lineTo(p.x + p.dx1, p.y + p.dy1);
            // lineTo takes absolute points, so both offsets are added up here, where the
            // interface's relative calls take them one by one.
            path.lineTo(p.x + p.dx1 + p.dx2, p.y + p.dy1 + p.dy2);
            path.closeSubPath();
            g.setColour(juce::Colour::fromFloatRGBA(0.2f, 0.4f, 0.8f, 1.0f));
            g.fillPath(path);
            g.setColour(juce::Colours::black);
            g.strokePath(path, stroke);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
    state.counters["inked"] = inked(image);
}
BENCHMARK(ToolkitPaths)->Unit(benchmark::kMillisecond);

void InterfaceTexts(benchmark::State &state) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, kWidth, kHeight);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_select_font_face(g, "Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL);
    jgraphics_set_font_size(g, 12);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    // Fetched ahead of the loop so that building the strings is not timed.
    const auto &all = texts();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            const Shape &p = shapes()[size_t(i)];
            jgraphics_move_to(g, p.x, p.y);
            jgraphics_show_text(g, all[size_t(i)].c_str());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
    state.counters["inked"] = inked(s->image);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}
BENCHMARK(InterfaceTexts)->Unit(benchmark::kMillisecond);

void ToolkitTexts(benchmark::State &state) {
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    // The very toolkit font the interface draws with.
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    g.setFont(font->font);
    // Graphics holds its own copy of the toolkit font after setFont, so the wrapper can go before
    // any text is drawn.
    jfont_destroy(font);
    g.setColour(juce::Colours::black);
    const auto &all = texts();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            const Shape &p = shapes()[size_t(i)];
            // This call takes whole-pixel positions for the start and baseline, so fractions are
            // dropped: 12.7 becomes 12.
            g.drawSingleLineText(juce::String::fromUTF8(all[size_t(i)].c_str()), int(p.x), int(p.y));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
    state.counters["inked"] = inked(image);
}
BENCHMARK(ToolkitTexts)->Unit(benchmark::kMillisecond);

} // namespace
