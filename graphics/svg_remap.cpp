// Recoloured copies of SVG documents: a table from plain source colours to
// fill dictionaries, applied to the fills and strokes of a copy's shapes.
// Gradient and image fills, and colours not in the table, stay as they are.
#include <new>

#include "graphics/fill.h"
#include "graphics/svg.h"
#include "object/liveness.h"
#include "tessel/graphics/fill.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

// The holder ends up empty whether or not the object was still live, so a second call on it does
// nothing.
void objectholder_free(t_dictionary **holder) {
    if (!holder) return;
    if (*holder && tessel::object::isLiveObject(*holder)) object_free(*holder);
    *holder = nullptr;
}

_jsvg_remap::~_jsvg_remap() {
    // Frees the dictionaries only; the source drawable belongs to the SVG it came from.
    for (auto &entry : colours) objectholder_free(&entry.second);
}

namespace {

// The replacement of a plain colour found in the table; false otherwise.
bool replacement(_jsvg_remap *remap, const juce::FillType &fill, juce::FillType *out) {
    if (!fill.isColour()) return false;
    // The key includes alpha: 0xffff0000 and 0x80ff0000 are separate entries, and a fill must
    // match all 32 bits.
    auto it = remap->colours.find(fill.colour.getARGB());
    if (it == remap->colours.end()) return false;
    t_jfill record{};
    jgraphics_fill_fromdictionary(it->second, &record);
    // Both start at zero because the dictionaries made by jsvg_remap_storecolor hold only a colour
    // and a type.
    double width = 0, height = 0;
    dictionary_getfloat(it->second, gensym("width"), &width);
    dictionary_getfloat(it->second, gensym("height"), &height);
    *out = tessel::graphics::toolkitFill(record, 0, 0, width, height);
    return true;
}

} // namespace

void jsvg_remap_storecolor(_jsvg_remap *remap, juce::Colour src, juce::Colour dst) {
    t_dictionary *d = dictionary_new();
    if (!d) return;
    t_atom colour[4];
    // Bytes from 0 to 255 become fractions from 0 to 1, so 51 is stored as 0.2.
    atom_setfloat(&colour[0], dst.getRed() / 255.0);
    atom_setfloat(&colour[1], dst.getGreen() / 255.0);
    atom_setfloat(&colour[2], dst.getBlue() / 255.0);
    atom_setfloat(&colour[3], dst.getAlpha() / 255.0);
    dictionary_appendatoms(d, gensym("color"), 4, colour);
    dictionary_appendsym(d, gensym("type"), gensym("color"));
    // A new source colour gets an empty slot. For a repeated one the older dictionary is freed
    // first, so the last destination stored wins.
    t_dictionary *&slot = remap->colours[src.getARGB()];
    objectholder_free(&slot);
    slot = d;
}

// Walks the children depth first; the drawable passed in is not itself tested. DrawableShape is
// also a Drawable, so it has to be tried first.
void svg_remapcolors(_jsvg_remap *remap, juce::Drawable *drawable) {
    if (!remap || !drawable) return;
    for (juce::Component *child : drawable->getChildren()) {
        if (auto *shape = dynamic_cast<juce::DrawableShape *>(child)) {
            juce::FillType fill;
            // Each fill is looked up once and never again after replacement, so a table that swaps
            // red and blue works without chaining.
            if (replacement(remap, shape->getFill(), &fill)) shape->setFill(fill);
            if (replacement(remap, shape->getStrokeFill(), &fill)) shape->setStrokeFill(fill);
        } else if (auto *inner = dynamic_cast<juce::Drawable *>(child)) {
            svg_remapcolors(remap, inner);
        }
    }
}

t_jsvg_remap *jsvg_remap_create(t_jsvg *svg) {
    auto *remap = new (std::nothrow) _jsvg_remap;
    // The drawable is borrowed, so the SVG must stay alive until the last jsvg_remap_perform. A
    // null SVG gives a remap whose perform does nothing.
    if (remap) remap->source = svg ? svg->drawable.get() : nullptr;
    return remap;
}

void jsvg_remap_addcolor(t_jsvg_remap *remap, const t_jrgba *src, const t_jrgba *dst) {
    if (!remap || !src || !dst) return;
    jsvg_remap_storecolor(remap, tessel::graphics::toolkitColour(*src), tessel::graphics::toolkitColour(*dst));
}

// Recolours a copy, so the source keeps its colours and the remap can be performed again. On an
// early return the caller's pointer is unchanged.
void jsvg_remap_perform(t_jsvg_remap *remap, t_jsvg **newsvg) {
    if (!remap || !newsvg || !remap->source) return;
    auto *svg = new (std::nothrow) _jsvg;
    if (!svg) return;
    {
        const DrawableLock lock;
        svg->drawable = remap->source->createCopy();
    }
    svg_remapcolors(remap, svg->drawable.get());
    *newsvg = svg;
}

void jsvg_remap_destroy(t_jsvg_remap *remap) { delete remap; }
