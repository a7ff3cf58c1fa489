// Text layouts over the toolkit's glyph arrangement: it decides where each
// glyph goes (string widths, curtailing, wrapping, justification); this file
// decides which of its layouts applies and where the first baseline sits.
#include "graphics/textlayout.h"

#include <cmath>
#include <new>
#include <vector>

#include "graphics/context.h"
#include "graphics/path.h"
#include "kernel/thread_block.h"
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
        drawGlyphs(*toolkit, layout->glyphs, t, t.isIdentity());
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

namespace tessel::graphics {

namespace {

// What measuring needs of a positioned glyph, without its font.
struct PlacedGlyph {
    float x, y, w;
    juce::juce_wchar character;
    bool whitespace;
};

// The measure's working arrays, kept per thread with their room: a save
// measures thousands of short texts, and each would take and free three
// blocks otherwise. Nothing the measure calls measures again.
struct MeasureScratch {
    juce::Array<int> numbers;
    juce::Array<float> offsets;
    std::vector<PlacedGlyph> glyphs;
};

bool breaksLine(juce::juce_wchar c) { return c == '\r' || c == '\n'; }

bool isNonBreakingSpace(juce::juce_wchar c) { return c == 0x00a0 || c == 0x2007 || c == 0x202f || c == 0x2060; }

} // namespace

// Each step below is the toolkit's own for the layout jtextlayout_set makes
// (one line of glyphs, then split and moved line by line as left-justified
// text does) and jtextlayout_measuretext's sums over it, in the same order
// and the same float arithmetic, so the answers are equal to the last bit.
void measureWrappedText(const juce::Font &font, const char *text, double wrapWidth, bool includeWhitespace,
                        double *width, double *height, long *numLines) {
    juce::Rectangle<float> box;
    long lines = 0;
    if (wrapWidth != 0 && text) {
        const juce::String s = tessel::kernel::toolkitText(text);
        // A thread whose blocks were freed measures with arrays of its own.
        MeasureScratch own, *kept = tessel::kernel::threadBlock<MeasureScratch>();
        MeasureScratch &scratch = kept ? *kept : own;
        std::vector<PlacedGlyph> &glyphs = scratch.glyphs;
        glyphs.clear();
        const float ascent = font.getAscent();
        const float baseline = float(roundHalfUp(0.0 + ascent));
        if (s.isNotEmpty()) {
            juce::Array<int> &numbers = scratch.numbers;
            juce::Array<float> &offsets = scratch.offsets;
            numbers.clearQuick();
            offsets.clearQuick();
            font.getGlyphPositions(s, numbers, offsets);
            const int count = numbers.size();
            auto t = s.getCharPointer();
            for (int i = 0; i < count; ++i) {
                const float nextX = offsets.getUnchecked(i + 1);
                if (nextX > 1.0e10f + 1.0f) break; // the unlimited line's own cut
                const float thisX = offsets.getUnchecked(i);
                const bool whitespace = isNonBreakingSpace(*t) || t.isWhitespace();
                glyphs.push_back(PlacedGlyph{0.0f + thisX, baseline, nextX - thisX, t.getAndAdvance(), whitespace});
            }
        }
        const int n = int(glyphs.size());
        const float maxLineWidth = float(wrapWidth), lineHeight = font.getHeight();
        float y = baseline;
        const float originalY = y;
        for (int lineStart = 0; lineStart < n;) {
            int i = lineStart;
            if (!breaksLine(glyphs[size_t(i)].character)) ++i;
            const float lineMaxX = glyphs[size_t(lineStart)].x + maxLineWidth;
            int lastWordBreak = -1;
            while (i < n) {
                const PlacedGlyph &g = glyphs[size_t(i)];
                if (breaksLine(g.character)) {
                    ++i;
                    if (g.character == '\r' && i < n && glyphs[size_t(i)].character == '\n') ++i;
                    break;
                }
                if (g.whitespace) {
                    lastWordBreak = i + 1;
                } else if ((g.x + g.w) - 0.0001f >= lineMaxX) {
                    if (lastWordBreak >= 0) i = lastWordBreak;
                    break;
                }
                ++i;
            }
            const float dx = 0.0f + 0.0f - glyphs[size_t(lineStart)].x, dy = y - originalY;
            if (dx != 0.0f || dy != 0.0f)
                for (int j = lineStart; j < i; ++j) glyphs[size_t(j)].x += dx, glyphs[size_t(j)].y += dy;
            lineStart = i;
            y += lineHeight + 0.0f;
        }
        float previous = -1e8f;
        for (const PlacedGlyph &g : glyphs) {
            if (includeWhitespace || !g.whitespace)
                box = box.getUnion(juce::Rectangle<float>(g.x, g.y - ascent, g.w, lineHeight));
            if (g.y != previous) ++lines, previous = g.y;
        }
    }
    if (width) *width = box.getWidth();
    if (height) *height = box.getHeight();
    if (numLines) *numLines = lines;
}

namespace {

// Where the toolkit still places a glyph exactly, with room for the origin
// of the Graphics it draws through.
constexpr float kFarthestGlyph = float(1 << 22);

// A glyph's box with room for ink beyond its advance (italics, accents),
// in the space the transform maps it to.
juce::Rectangle<float> inkBox(const juce::PositionedGlyph &glyph, const juce::AffineTransform &t) {
    juce::Rectangle<float> box = glyph.getBounds();
    return box.expanded(box.getHeight(), 0).transformedBy(t);
}

bool placeable(juce::Point<float> p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < kFarthestGlyph && std::abs(p.y) < kFarthestGlyph;
}

bool placeable(const juce::Rectangle<float> &box) { return placeable(box.getTopLeft()) && placeable(box.getBottomRight()); }

// Both ends of the glyph's baseline: the fields it holds, so the check of
// every glyph a box draws costs next to nothing.
bool placeable(const juce::PositionedGlyph &glyph, const juce::AffineTransform &t) {
    const float y = glyph.getBaselineY();
    return placeable(juce::Point<float>(glyph.getLeft(), y).transformedBy(t)) &&
           placeable(juce::Point<float>(glyph.getRight(), y).transformedBy(t));
}

} // namespace

void drawGlyphs(juce::Graphics &g, juce::GlyphArrangement &glyphs, const juce::AffineTransform &t, bool plain) {
    auto draw = [&](const juce::GlyphArrangement &a) {
        if (plain) a.draw(g);
        else a.draw(g, t);
    };
    const int count = glyphs.getNumGlyphs();
    int i = 0;
    while (i < count && placeable(glyphs.getGlyph(i), t)) ++i;
    if (i == count) {
        draw(glyphs); // the common case: every glyph near the surface
        return;
    }
    const juce::Rectangle<float> clip = g.getClipBounds().toFloat();
    juce::GlyphArrangement visible;
    for (i = 0; i < count; ++i) {
        const juce::PositionedGlyph &glyph = glyphs.getGlyph(i);
        const juce::Rectangle<float> box = inkBox(glyph, t);
        if (placeable(box) && box.intersects(clip)) visible.addGlyph(glyph);
    }
    draw(visible);
}

} // namespace tessel::graphics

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
