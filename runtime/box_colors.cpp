// The sixteen box colours of older patchers and the fixed palette. The
// colours are kept in the preference file "tesselboxcolors.txt" as one
// "boxcolor" message per index with 8-bit components.
#include "runtime/box_colors.h"

#include <atomic>

#include "kernel/main_thread.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/boxcolor.h"
#include "tessel/runtime/post.h"

namespace tessel::runtime {

namespace {

constexpr const char *kFileName = "tesselboxcolors.txt";

// Live table with 16-bit components. boxcolorSet overwrites entries and no lock guards them, so
// setting and saving both assert the main thread.
t_rgbcolor boxColors[BOXCOLOR_COUNT] = {
    {0xaaaa, 0xaaaa, 0xaaaa}, {0xcccc, 0x9c28, 0x6147}, {0xffff, 0xbd6f, 0x9c28}, {0xcccc, 0x8ccc, 0x8ccc},
    {0xffff, 0x9c28, 0x9c28}, {0xffff, 0xe3d6, 0x170a}, {0x28f5, 0xcccc, 0x8ccc}, {0x4a3d, 0x9c28, 0x6147},
    {0x6147, 0x9c28, 0x9c28}, {0x9c28, 0xb332, 0xffff}, {0xc28e, 0xb5c1, 0xcf5b}, {0x9999, 0x9999, 0xffff},
    {0x6666, 0x6666, 0xcccc}, {0x9999, 0x6666, 0x9999}, {0xffff, 0x5c28, 0xae13}, {0xffff, 0x8a3c, 0xd709},
};

t_rgbcolor grey(uint16_t v) { return {v, v, v}; }

// White, black, six colours of the older palette, twelve hues, then the
// greys from light to dark and black again.
const t_rgbcolor kPalette[] = {
    {0xffff, 0xffff, 0xffff}, {0, 0, 0}, {0xce00, 0x9c00, 0x6300}, {0xffff, 0x6666, 0x3333},
    {0x2900, 0xcc00, 0x8d00}, {0, 0xbbbb, 0}, {0x3100, 0x9c00, 0x6300}, {0x3333, 0x6666, 0x6666},
    {0xffff, 0, 0}, {0xffff, 0x8000, 0}, {0xffff, 0xffff, 0}, {0x8000, 0xffff, 0},
    {0, 0xffff, 0}, {0, 0xffff, 0x8000}, {0, 0xffff, 0xffff}, {0, 0x8000, 0xffff},
    {0, 0, 0xffff}, {0x8000, 0, 0xffff}, {0xffff, 0, 0xffff}, {0xffff, 0, 0x8000},
    grey(0xeeee), grey(0xdddd), grey(0xcccc), grey(0xbbbb), grey(0xaaaa), grey(0x8888),
    grey(0x7777), grey(0x5555), grey(0x4444), grey(0x2222), grey(0x1111), {0, 0, 0},
};

// Null until setTextPreferenceFiles runs; saving then does nothing and reading returns -1. The
// release stores there pair with the acquire loads here. The two are stored separately, not
// swapped as one pair.
std::atomic<TextPreferenceWriter> writer{nullptr};
std::atomic<TextPreferenceReader> reader{nullptr};

} // namespace

void boxcolorSet(int32_t index, const t_rgbcolor &c, bool save) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (index < 0 || index >= BOXCOLOR_COUNT) return;
    boxColors[index] = c;
    // Rewrites the whole table, not just this entry, so a caller setting several colours can pass
    // save on the last one only.
    if (save) boxcolor_savetable();
}

void boxcolorMessage(int32_t index, int32_t red, int32_t green, int32_t blue, bool save) {
    // Index 0 is refused here although boxcolorSet accepts it, so a message cannot alter the
    // colour boxcolorAt falls back to.
    if (index < 1 || index >= BOXCOLOR_COUNT) return;
    // Keeps the low eight bits as the high byte: 255 becomes 0xFF00, not 0xFFFF, and 256 wraps to
    // 0. Saving shifts back by 8, so these values survive a round trip, while a starting 0xcccc
    // would return as 0xcc00.
    auto wide = [](int32_t v) { return uint16_t((v & 0xFF) << 8); };
    boxcolorSet(index, t_rgbcolor{wide(red), wide(green), wide(blue)}, save);
}

t_rgbcolor boxcolorAt(int32_t index) {
    if (index < 0 || index >= BOXCOLOR_COUNT) index = 0;
    return boxColors[index];
}

t_max_err boxcolorsRead() {
    TESSEL_ASSERT_MAIN_THREAD();
    TextPreferenceReader r = reader.load(std::memory_order_acquire);
    return r ? r(kFileName) : -1;
}

void setTextPreferenceFiles(TextPreferenceWriter w, TextPreferenceReader r) {
    writer.store(w, std::memory_order_release);
    reader.store(r, std::memory_order_release);
}

} // namespace tessel::runtime

using namespace tessel::runtime;

// All three components must match in full, so 0xcc00 does not find 0xcccc. With duplicate colours
// the lowest index wins.
int32_t boxcolor_rgb2index(const t_rgbcolor *c) {
    if (!c) return -1;
    for (int32_t i = 0; i < BOXCOLOR_COUNT; ++i)
        if (boxColors[i].red == c->red && boxColors[i].green == c->green && boxColors[i].blue == c->blue) return i;
    return -1;
}

void box_getcolor(void *, int16_t index, t_rgbcolor *c) {
    post_bug("box_getcolor: we need a simple way to do this.");
    // A bad index leaves *c untouched, so the caller should fill it beforehand.
    if (c && index >= 0 && index < BOXCOLOR_COUNT) *c = boxColors[index];
}

void palette_getcolor(void *, int16_t index, t_rgbcolor *c) {
    // The bound follows the array, now 32 entries: 31 gives the final black, 32 leaves *c as it
    // was.
    if (c && index >= 0 && size_t(index) < sizeof kPalette / sizeof *kPalette) *c = kPalette[index];
}

void boxcolor_savetable(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    TextPreferenceWriter w = writer.load(std::memory_order_acquire);
    if (!w) return; // no preference file can be opened
    t_binbuf *lines = binbuf_new();
    if (!lines) return;
    t_symbol *boxcolor = gensym("boxcolor");
    // With its starting colour, index 1 gives "boxcolor 1 204 156 97 0". The last 0 sits where
    // boxcolorMessage takes save.
    for (int32_t i = 0; i < BOXCOLOR_COUNT; ++i)
        binbuf_vinsert(lines, "slllll", boxcolor, i, boxColors[i].red >> 8, boxColors[i].green >> 8,
                       boxColors[i].blue >> 8, 0);
    // The result is dropped, so a failed write goes unreported here. The binbuf is freed straight
    // after, so a writer must not keep the pointer.
    w(lines, kFileName);
    freeobject(reinterpret_cast<t_object *>(lines));
}
