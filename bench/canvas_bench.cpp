// A full repaint of a patcher's canvas into an image: 1,000 boxes (each
// painting its fill and its text through a drawing context) and 1,000 cords,
// against the same rectangles, texts and lines painted straight with the
// toolkit's Graphics in the same run. The ratio is what the canvas costs:
// its components, contexts, the boxes' own paint methods and the cords'.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "graphics/font.h"
#include "bench/canvas_bench_box.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcherview/patcherview.h"

namespace {

using namespace tessel::bench;

juce::Rectangle<double> boxRect(int i) {
    return {10 + kStepX * (i % kColumns), 10 + kStepY * (i / kColumns), kBoxWidth, kBoxHeight};
}

// The same work straight on a Graphics.
void paintDirect(juce::Graphics &g, const juce::Font &font) {
    g.fillAll(juce::Colours::white);
    for (int i = 0; i < kBoxes; ++i) {
        const juce::Rectangle<float> r = boxRect(i).toFloat();
        g.setColour(juce::Colour::fromFloatRGBA(0.85f, 0.85f, 0.85f, 1));
        g.fillRect(r);
        g.setColour(juce::Colours::black);
        g.setFont(font);
        g.drawSingleLineText(benchBoxLabel(i), int(r.getX()) + 4, int(r.getY()) + 15);
    }
    juce::Path cords;
    for (int i = 0; i < kBoxes; ++i) {
        const juce::Rectangle<float> a = boxRect(i).toFloat(), b = boxRect((i + kColumns) % kBoxes).toFloat();
        cords.startNewSubPath(a.getX() + 3.5f, a.getBottom());
        cords.lineTo(b.getX() + 3.5f, b.getY());
    }
    g.setColour(juce::Colours::darkgrey);
    g.strokePath(cords, juce::PathStrokeType(1.0f));
}


void CanvasFullRepaint(benchmark::State &state) {
    t_object *p = makeBenchPatcher(true);
    repaintCanvasLoop(state, p);
    object_free(p);
}
BENCHMARK(CanvasFullRepaint)->Unit(benchmark::kMillisecond);

void ToolkitSameDrawing(benchmark::State &state) {
    const juce::Font font = tessel::graphics::toolkitFont("Arial", 12.0f, juce::Font::plain);
    for (auto _ : state) {
        juce::Image image(juce::Image::ARGB, kCanvasWidth, kCanvasHeight, true);
        {
            juce::Graphics g(image);
            paintDirect(g, font);
        }
        benchmark::DoNotOptimize(image.getPixelAt(15, 15));
    }
}
BENCHMARK(ToolkitSameDrawing)->Unit(benchmark::kMillisecond);

} // namespace
