// Styles: reading a styled colour of a box (box, then its style, then its
// patcher and the default style) against a plain attribute of the same box
// in the same run, and a full repaint of a canvas of 1,000 boxes that read
// their fill and text colours through their attributes, every box on a
// style against the same patcher without styles.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "bench/canvas_bench_box.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/patcher/styles.h"
#include "tessel/runtime/json.h"

namespace {

using namespace tessel::bench;

constexpr const char *kStyledBoxClass = "stylebench_box";

// A box with a styled background ("bgcolor"), a styled text colour tied to
// "textcolor_inverse", and a plain colour of its own ("plaincolor").
struct StyledBox {
    t_jbox b;
    t_jrgba bgcolor, textcolor, plaincolor;
};

t_class *styledClass = nullptr;

void *styledNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    auto *x = d ? static_cast<StyledBox *>(object_alloc(styledClass)) : nullptr;
    if (!x) return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void styledFree(StyledBox *x) { jbox_free(&x->b); }

// Paints as a colour box does: its fill and its label, in the colours its
// attributes give.
void styledPaint(StyledBox *x, t_object *view) {
    static t_symbol *const sBg = gensym("bgcolor"), *const sText = gensym("textcolor");
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r{0, 0, 0, 0};
    jbox_get_rect_for_view(&x->b.b_ob, view, &r);
    t_jrgba fill{}, text{};
    object_attr_getjrgba(&x->b.b_ob, sBg, &fill);
    object_attr_getjrgba(&x->b.b_ob, sText, &text);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_set_source_jrgba(g, &fill);
    jgraphics_fill(g);
    jgraphics_set_source_jrgba(g, &text);
    jgraphics_select_font_face(g, "Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL);
    jgraphics_set_font_size(g, 12);
    jgraphics_move_to(g, 4, 15);
    jgraphics_show_text(g, x->b.b_id ? x->b.b_id->s_name : "");
}

void colourAttribute(t_class *c, const char *name, size_t offset) {
    class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr,
                                           reinterpret_cast<method>(jgraphics_attr_setrgba), 0, int32_t(offset)));
}

void registerStyledClass() {
    if (styledClass) return;
    t_class *c = class_new(kStyledBoxClass, reinterpret_cast<method>(styledNew), reinterpret_cast<method>(styledFree),
                           int32_t(sizeof(StyledBox)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    colourAttribute(c, "bgcolor", offsetof(StyledBox, bgcolor));
    colourAttribute(c, "textcolor", offsetof(StyledBox, textcolor));
    colourAttribute(c, "plaincolor", offsetof(StyledBox, plaincolor));
    class_attr_setstyle(c, "bgcolor");
    class_attr_setstyle(c, "textcolor");
    class_attr_stylemap(c, "textcolor", "textcolor_inverse");
    class_addmethod(c, reinterpret_cast<method>(styledPaint), "paint", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    styledClass = c;
}

// A patcher read from its dictionary: its boxes on a grid, each on the
// style "bench" when asked; the style sets only an accent colour, so every
// colour the boxes read walks on to the patcher and the default style.
t_object *styledPatcher(int boxes, bool styled) {
    registerStyledClass();
    std::string json = "{\"patcher\": {\"fileversion\": 1, \"appversion\": {\"major\": 7, \"modernui\": 1}, ";
    if (styled) json += R"("styles": [{"name": "bench", "default": {"accentcolor": [1, 0, 0, 1]}, "multi": 0}], )";
    json += "\"boxes\": [";
    for (int i = 0; i < boxes; ++i) {
        json += std::string(i ? ", " : "") + "{\"box\": {\"id\": \"" + benchBoxLabel(i) + "\", \"tesselclass\": \"" +
                kStyledBoxClass + "\", \"patching_rect\": [" + std::to_string(10 + kStepX * (i % kColumns)) + ", " +
                std::to_string(10 + kStepY * (i / kColumns)) + ", " + std::to_string(kBoxWidth) + ", " +
                std::to_string(kBoxHeight) + "]" + (styled ? ", \"style\": \"bench\"" : "") + "}}";
    }
    json += "], \"lines\": []}}";
    t_jsonreader *r = jsonreader_new();
    t_atom d;
    jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &d);
    object_free(r);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &d));
    object_free(atom_getobj(&d));
    return p;
}

void readColour(benchmark::State &state, const char *attr) {
    t_object *p = styledPatcher(1, true);
    t_object *box = jpatcher_get_firstobject(p);
    t_symbol *name = gensym(attr);
    t_atom buffer[4];
    for (auto _ : state) {
        t_atom *av = buffer;
        t_atom_long ac = 4;
        benchmark::DoNotOptimize(object_attr_getvalueof(box, name, &ac, &av));
        benchmark::DoNotOptimize(buffer[0]);
    }
    object_free(p);
}

// "bgcolor" of a box on a style that does not set it: box, style, patcher,
// default style.
void StyledColourLookup(benchmark::State &state) { readColour(state, "bgcolor"); }
BENCHMARK(StyledColourLookup);

void PlainAttributeGet(benchmark::State &state) { readColour(state, "plaincolor"); }
BENCHMARK(PlainAttributeGet);

void repaint(benchmark::State &state, bool styled) {
    t_object *p = styledPatcher(kBoxes, styled);
    repaintCanvasLoop(state, p);
    object_free(p);
}

void StyledCanvasRepaint(benchmark::State &state) { repaint(state, true); }
BENCHMARK(StyledCanvasRepaint)->Unit(benchmark::kMillisecond);

void UnstyledCanvasRepaint(benchmark::State &state) { repaint(state, false); }
BENCHMARK(UnstyledCanvasRepaint)->Unit(benchmark::kMillisecond);

} // namespace
