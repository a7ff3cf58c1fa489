// The sketch's strokes against plain OSMesa GL in the same run: 10,000
// B-spline segments (2,500 four-segment line strokes) rendered into a
// 512 x 512 sketch through its messages, and the same curves, sampled
// once beforehand, drawn as line strips straight into an OSMesa context of
// the same stored size, each strip finished as the sketch's drawing messages
// finish their work. The ratio is the cost of the messages and the spline
// evaluation.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

#include <vector>

#include "tessel/graphics/sketch.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

constexpr int kStrokes = 2500, kPointsPerStroke = 5, kSize = 512, kSegmentsPerSpan = 8;

// Control points scattered over the picture, the same every run.
const std::vector<float> &points() {
    static const std::vector<float> all = [] {
        std::vector<float> v;
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24) * 1.8f - 0.9f;
        };
        for (int i = 0; i < kStrokes * kPointsPerStroke * 2; ++i) v.push_back(next());
        return v;
    }();
    return all;
}

void BM_SketchStrokes(benchmark::State &state) {
    t_atom size[2];
    atom_setlong(size, kSize);
    atom_setlong(size + 1, kSize);
    t_object *sketch = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("sketch"), 2, size));
    if (!sketch) {
        state.SkipWithError("no sketch");
        return;
    }
    t_symbol *begin = gensym("beginstroke"), *point = gensym("strokepoint"), *end = gensym("endstroke"),
             *param = gensym("strokeparam"), *finish = gensym("glfinish");
    t_atom segments[2];
    atom_setsym(segments, gensym("segments"));
    atom_setlong(segments + 1, kSegmentsPerSpan);
    const std::vector<float> &p = points();
    for (auto _ : state) {
        for (int s = 0; s < kStrokes; ++s) {
            object_method_typed(sketch, begin, 0, nullptr, nullptr);
            object_method_typed(sketch, param, 2, segments, nullptr);
            for (int k = 0; k < kPointsPerStroke; ++k) {
                t_atom xy[2];
                atom_setfloat(xy, p[size_t((s * kPointsPerStroke + k) * 2)]);
                atom_setfloat(xy + 1, p[size_t((s * kPointsPerStroke + k) * 2 + 1)]);
                object_method_typed(sketch, point, 2, xy, nullptr);
            }
            object_method_typed(sketch, end, 0, nullptr, nullptr);
        }
        object_method_typed(sketch, finish, 0, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kStrokes * (kPointsPerStroke - 1));
    freeobject(sketch);
}
BENCHMARK(BM_SketchStrokes)->Unit(benchmark::kMillisecond);

void BM_OSMesaLineStrips(benchmark::State &state) {
    // The sketch stores twice its logical size.
    const int stored = 2 * kSize;
    std::vector<unsigned char> pixels(size_t(stored) * size_t(stored) * 4);
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_BGRA, 16, 0, 0, nullptr);
    if (!ctx || !OSMesaMakeCurrent(ctx, pixels.data(), GL_UNSIGNED_BYTE, stored, stored)) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 2, 0, 0, 0, 0, 1, 0);
    glLineWidth(2);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(0, 0, 0, 1);
    // The same curves, evaluated once outside the timing.
    std::vector<std::vector<float>> strips;
    const std::vector<float> &p = points();
    for (int s = 0; s < kStrokes; ++s) {
        t_sketch_spline *spline = sketch_spline_new(2);
        for (int k = 0; k < kPointsPerStroke; ++k) {
            t_sketch_point *pt = sketch_point_new(2, nullptr);
            pt->values[0] = p[size_t((s * kPointsPerStroke + k) * 2)];
            pt->values[1] = p[size_t((s * kPointsPerStroke + k) * 2 + 1)];
            linklist_append(spline->points, pt);
        }
        t_sketch_spline_result *r = sketch_spline_evaluate(spline, kSegmentsPerSpan, nullptr);
        std::vector<float> strip;
        for (int32_t n = 0; r && n < r->channels[0].count; ++n) {
            strip.push_back(float(r->channels[0].values[n]));
            strip.push_back(float(r->channels[1].values[n]));
        }
        sketch_spline_result_free(r);
        sketch_spline_free(spline);
        strips.push_back(std::move(strip));
    }
    for (auto _ : state) {
        for (const std::vector<float> &strip : strips) {
            glBegin(GL_LINE_STRIP);
            for (size_t n = 0; n + 1 < strip.size(); n += 2) glVertex3f(strip[n], strip[n + 1], 0);
            glEnd();
            glFinish();
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kStrokes * (kPointsPerStroke - 1));
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    OSMesaDestroyContext(ctx);
}
BENCHMARK(BM_OSMesaLineStrips)->Unit(benchmark::kMillisecond);

} // namespace
