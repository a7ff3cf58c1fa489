// Text on a drawing context: the state's font, measuring with it, and text
// drawn or turned into path outlines from the current point, which then
// moves past the text.
#include "graphics/context.h"
#include "graphics/font.h"
#include "graphics/textlayout.h"
#include "kernel/toolkit_text.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/textlayout.h"

using namespace tessel::graphics;

void jgraphics_select_font_face(t_jgraphics *g, const char *family, t_jgraphics_font_slant slant,
                                t_jgraphics_font_weight weight) {
    if (!g) return;
    // The state's height already includes fontScale(), so dividing recovers the size as callers
    // give it: 12 set through jgraphics_set_font_size comes back as 12, and changing the face
    // keeps the size.
    t_jfont *made = jfont_create(family, slant, weight, g->state->font.font.getHeight() / fontScale());
    jgraphics_select_jfont(g, made);
    jfont_destroy(made);
}

void jgraphics_select_jfont(t_jgraphics *g, t_jfont *font) {
    if (!g || !font) return;
    // The font is copied, so the caller still owns the one passed in. Height and underline are
    // part of it and replace earlier settings; set them after selecting a font.
    g->state->font.font = font->font;
    g->state->font.family = font->family;
}

void jgraphics_set_font_size(t_jgraphics *g, double size) {
    if (g) g->state->font.font.setHeight(float(size * fontScale()));
}

void jgraphics_set_underline(t_jgraphics *g, char underline) {
    if (g) g->state->font.font.setUnderline(underline != 0);
}

void jgraphics_font_extents(t_jgraphics *g, t_jgraphics_font_extents *extents) {
    if (g) jfont_extents(&g->state->font, extents);
}

void jgraphics_text_measure(t_jgraphics *g, const char *text, double *width, double *height) {
    if (g) jfont_text_measure(&g->state->font, text, width, height);
}

void jgraphics_text_measuretext_wrapped(t_jgraphics *g, const char *text, double wrapwidth, long includewhitespace,
                                        double *width, double *height, long *numlines) {
    if (g) jfont_text_measuretext_wrapped(&g->state->font, text, wrapwidth, includewhitespace, width, height, numlines);
}

namespace {

// The text laid out on one line from the current point (in user space),
// and the user-space x where the next text would start.
struct TextRun {
    juce::GlyphArrangement glyphs;
    float x = 0, y = 0, nextX = 0;
};

TextRun runAtCurrentPoint(t_jgraphics *g, const char *text) {
    TextRun run;
    // Path points are stored with the user matrix applied, so the inverse brings the current point
    // back. With a user scale of 2, a stored (20, 10) becomes (10, 5).
    juce::Point<float> at = g->path.getCurrentPosition().transformedBy(g->state->inverse);
    run.x = at.x;
    run.y = at.y;
    run.glyphs.addLineOfText(g->state->font.font, tessel::kernel::toolkitText(text), run.x, run.y);
    // The box covers glyphs to the end (-1) and counts whitespace (true), so trailing spaces also
    // move the next text along. Without glyphs the width is 0 and the point stays.
    run.nextX = run.x + run.glyphs.getBoundingBox(0, -1, true).getWidth();
    return run;
}

void moveCurrentPoint(t_jgraphics *g, const TextRun &run) {
    // Goes back through the user matrix and opens a new subpath, so no line joins the text to what
    // follows.
    g->path.startNewSubPath(juce::Point<float>(run.nextX, run.y).transformedBy(g->state->user));
}

} // namespace

void jgraphics_show_text(t_jgraphics *g, const char *text) {
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit || !text) return;
    TextRun run = runAtCurrentPoint(g, text);
    // Set before drawing, because the glyphs take whatever fill the toolkit context holds.
    applySourceFill(g, *toolkit, 1.0);
    drawGlyphs(*toolkit, run.glyphs, userToToolkit(*g->state), false);
    moveCurrentPoint(g, run);
}

void jgraphics_text_path(t_jgraphics *g, const char *text) {
    if (!g || !text) return;
    // Must come before addPath: the outlines move the path's current position, which
    // moveCurrentPoint then sets to the end of the text.
    TextRun run = runAtCurrentPoint(g, text);
    juce::Path outlines;
    run.glyphs.createPath(outlines);
    g->path.addPath(outlines, g->state->user);
    moveCurrentPoint(g, run);
}
