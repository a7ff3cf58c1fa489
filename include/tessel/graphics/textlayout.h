/* Text layouts: blocks of text laid out in a rectangle, word-wrapped or on
 * one line cut at the width (with an ellipsis when asked), justified by the
 * flags below, measured glyph by glyph and drawn in their own colour. */
#ifndef TESSEL_GRAPHICS_TEXTLAYOUT_H
#define TESSEL_GRAPHICS_TEXTLAYOUT_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* Justification (combined with |); without BOTTOM, VCENTERED or JUSTIFIED
 * the first baseline sits one ascent below the top. */
enum {
    JGRAPHICS_TEXT_JUSTIFICATION_LEFT = 1,
    JGRAPHICS_TEXT_JUSTIFICATION_RIGHT = 2,
    JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED = 4,
    JGRAPHICS_TEXT_JUSTIFICATION_TOP = 8,
    JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM = 16,
    JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED = 32,
    JGRAPHICS_TEXT_JUSTIFICATION_HJUSTIFIED = 64,
    JGRAPHICS_TEXT_JUSTIFICATION_CENTERED = 4 | 32
};

/* Layout flags. */
enum {
    JGRAPHICS_TEXTLAYOUT_NOWRAP = 1,      /* one line, cut at the width */
    JGRAPHICS_TEXTLAYOUT_USEELLIPSIS = 2  /* with an ellipsis where it is cut */
};

/* Empty, drawing in opaque black. */
TESSEL_API t_jtextlayout *jtextlayout_create(void);
/* The same: no background is painted. */
TESSEL_API t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *g, const t_jrgba *bgcolor);
TESSEL_API void jtextlayout_destroy(t_jtextlayout *layout);
/* Lays the UTF-8 text out in the rectangle; a width or height of 0 leaves
 * the layout empty. */
TESSEL_API void jtextlayout_set(t_jtextlayout *layout, const char *text, t_jfont *font, double x, double y,
                                double width, double height, long justification, long flags);
/* One line with its baseline at (0, 0). */
TESSEL_API void jtextlayout_settext(t_jtextlayout *layout, const char *text, t_jfont *font);
TESSEL_API void jtextlayout_settextcolor(t_jtextlayout *layout, const t_jrgba *color);
TESSEL_API void jtextlayout_draw(t_jtextlayout *layout, t_jgraphics *g);
/* The bounding box of numchars glyphs from startindex (-1: to the end) and
 * the layout's line count; outputs optional. */
TESSEL_API void jtextlayout_measuretext(t_jtextlayout *layout, long startindex, long numchars,
                                        long includewhitespace, double *width, double *height, long *numlines);
TESSEL_API long jtextlayout_getnumchars(t_jtextlayout *layout);
/* 0 with the glyph's character; -1 for a missing layout or output or an
 * index outside the glyphs. */
TESSEL_API t_max_err jtextlayout_getchar(t_jtextlayout *layout, long index, long *uchar);
/* 0 with the glyph's box (its baseline minus the ascent, the font's height). */
TESSEL_API t_max_err jtextlayout_getcharbox(t_jtextlayout *layout, long index, t_rect *rect);
/* A new path of the outlines of all glyphs. */
TESSEL_API t_jpath *jtextlayout_createpath(t_jtextlayout *layout);

TESSEL_END_DECLS

#endif
