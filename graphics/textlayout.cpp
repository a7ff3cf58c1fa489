// Text layouts over the toolkit's glyph arrangement: it decides where each
// glyph goes (string widths, curtailing, wrapping, justification); this file
// decides which of its layouts applies and where the first baseline sits.
#include "graphics/textlayout.h"

#include <new>

#include "graphics/context.h"
#include "graphics/path.h"
#include "kernel/toolkit_text.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"

using namespace tessel::graphics;

namespace {

juce::Font fontOf(t_jfont *font) { return font ? font->font : juce::Font(14.0f); }

bool validIndex(t_jtextlayout *layout, long index) {
    return layout && index >= 0 && index < layout->glyphs.getNumGlyphs();
}

} // namespace

t_jtextlayout *jtextlayout_create(void) { return new (std::nothrow) t_jtextlayout; }

t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *, const t_jrgba *) { return jtextlayout_create(); }

void jtextlayout_destroy(t_jtextlayout *layout) { delete layout; }

void jtextlayout_set(t_jtextlayout *layout, const char *text, t_jfont *font, double x, double y, double width,
                     double height, long justification, long flags) {
    if (!layout) return;
    layout->glyphs.clear();
    if (width == 0 || height == 0 || !text) return;
    const juce::Font f = fontOf(font);
    const juce::String s = tessel::kernel::toolkitText(text);
    const int j = int(justification & 0x7f);
    const bool top = (justification & (16 | 32 | 64)) == 0;
    const int left = roundHalfUp(x), upper = roundHalfUp(y);
    const int baseline = top ? roundHalfUp(y + f.getAscent()) : 0;
    if (flags & JGRAPHICS_TEXTLAYOUT_NOWRAP) {
        layout->glyphs.addCurtailedLineOfText(f, s, float(left), float(baseline), float(width),
                                              (flags & JGRAPHICS_TEXTLAYOUT_USEELLIPSIS) != 0);
        if (j < 2 && top) return;
    } else {
        layout->glyphs.addJustifiedText(f, s, float(left), float(baseline), float(width), juce::Justification(j));
        if (top) return;
    }
    layout->glyphs.justifyGlyphs(0, layout->glyphs.getNumGlyphs(), float(left), float(upper), float(width),
                                 float(height), juce::Justification(j));
}

void jtextlayout_settext(t_jtextlayout *layout, const char *text, t_jfont *font) {
    if (!layout) return;
    layout->glyphs.clear();
    if (text) layout->glyphs.addLineOfText(fontOf(font), tessel::kernel::toolkitText(text), 0, 0);
}

void jtextlayout_settextcolor(t_jtextlayout *layout, const t_jrgba *color) {
    if (!layout || !color) return;
    layout->red = color->red;
    layout->green = color->green;
    layout->blue = color->blue;
    layout->alpha = color->alpha;
}

void jtextlayout_draw(t_jtextlayout *layout, t_jgraphics *g) {
    if (!layout || !g) return;
    jgraphics_save(g);
    jgraphics_set_source_rgba(g, layout->red, layout->green, layout->blue, layout->alpha);
    if (juce::Graphics *toolkit = stateGraphics(g)) {
        toolkit->setColour(g->state->sourceColour);
        const juce::AffineTransform t = userToToolkit(*g->state);
        if (t.isIdentity())
            layout->glyphs.draw(*toolkit);
        else
            layout->glyphs.draw(*toolkit, t);
    }
    jgraphics_restore(g);
}

void jtextlayout_measuretext(t_jtextlayout *layout, long startindex, long numchars, long includewhitespace,
                             double *width, double *height, long *numlines) {
    if (!layout) return;
    const int count = layout->glyphs.getNumGlyphs();
    if (startindex < 0) startindex = 0;
    if (startindex > count) startindex = count;
    if (numchars < 0 || numchars > count - startindex) numchars = count - startindex;
    juce::Rectangle<float> box = layout->glyphs.getBoundingBox(int(startindex), int(numchars), includewhitespace != 0);
    if (width) *width = box.getWidth();
    if (height) *height = box.getHeight();
    if (numlines) {
        // A new line wherever a glyph's baseline differs from the one before.
        long lines = 0;
        float previous = -1e8f;
        for (int i = 0; i < count; ++i) {
            float baseline = layout->glyphs.getGlyph(i).getBaselineY();
            if (baseline != previous) ++lines, previous = baseline;
        }
        *numlines = lines;
    }
}

long jtextlayout_getnumchars(t_jtextlayout *layout) { return layout ? layout->glyphs.getNumGlyphs() : 0; }

t_max_err jtextlayout_getchar(t_jtextlayout *layout, long index, long *uchar) {
    if (!uchar || !validIndex(layout, index)) return KERNEL_ERR_GENERIC;
    *uchar = long(layout->glyphs.getGlyph(int(index)).getCharacter() & 0xffff);
    return KERNEL_ERR_NONE;
}

t_max_err jtextlayout_getcharbox(t_jtextlayout *layout, long index, t_rect *rect) {
    if (!rect || !validIndex(layout, index)) return KERNEL_ERR_GENERIC;
    juce::Rectangle<float> box = layout->glyphs.getGlyph(int(index)).getBounds();
    *rect = t_rect{box.getX(), box.getY(), box.getWidth(), box.getHeight()};
    return KERNEL_ERR_NONE;
}

t_jpath *jtextlayout_createpath(t_jtextlayout *layout) {
    auto *p = new (std::nothrow) t_jpath;
    if (p && layout) layout->glyphs.createPath(p->path);
    return p;
}
