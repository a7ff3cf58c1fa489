/* Fonts and text: reference-counted fonts, measuring, the font of a drawing
 * context and text drawn on it. Every size passes through one global font
 * scale. Family names that are not installed map to installed families
 * through fontconfig (Arial to Liberation Sans, Courier to Liberation Mono,
 * Times to Liberation Serif). */
#ifndef TESSEL_GRAPHICS_FONT_H
#define TESSEL_GRAPHICS_FONT_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

typedef struct _jgraphics_font_extents {
    double ascent;
    double descent;
    double height;
    double max_x_advance; /* always 0 */
    double max_y_advance; /* always 0 */
} t_jgraphics_font_extents;

/* Italic when slant is not 0, bold when weight is not 0. */
TESSEL_API t_jfont *jfont_create(const char *family, t_jgraphics_font_slant slant, t_jgraphics_font_weight weight,
                                 double size);
/* The family of an older font number ("Courier" when it has none). */
TESSEL_API t_jfont *jfont_create_from_tesselfont(short number, short size);
TESSEL_API t_jfont *jfont_reference(t_jfont *font);
TESSEL_API void jfont_destroy(t_jfont *font);
/* The family asked for; the empty symbol for null. */
TESSEL_API t_symbol *jfont_get_family(t_jfont *font);
TESSEL_API void jfont_set_family(t_jfont *font, t_symbol *family);
TESSEL_API double jfont_get_font_size(t_jfont *font);
TESSEL_API void jfont_set_font_size(t_jfont *font, double size);
/* Setting: bold exactly when the weight is 1, italic when the slant is 1. */
TESSEL_API long jfont_get_weight(t_jfont *font);
TESSEL_API void jfont_set_weight(t_jfont *font, t_jgraphics_font_weight weight);
TESSEL_API long jfont_get_slant(t_jfont *font);
TESSEL_API void jfont_set_slant(t_jfont *font, t_jgraphics_font_slant slant);
TESSEL_API long jfont_get_underline(t_jfont *font);
TESSEL_API void jfont_set_underline(t_jfont *font, long underline);
TESSEL_API long jfont_isequalto(t_jfont *a, t_jfont *b);
TESSEL_API t_max_err jfont_extents(t_jfont *font, t_jgraphics_font_extents *extents);
/* Width of an "M" and the font's height; left alone without a typeface. */
TESSEL_API void jfont_get_em_dimensions(t_jfont *font, double *width, double *height);
TESSEL_API double jfont_get_heighttocharheightratio(t_jfont *font);
/* UTF-8 text; every output is optional. */
TESSEL_API void jfont_text_measure(t_jfont *font, const char *text, double *width, double *height);
TESSEL_API void jfont_text_measuretext_wrapped(t_jfont *font, const char *text, double wrapwidth,
                                               long includewhitespace, double *width, double *height,
                                               long *numlines);
/* The interface font, bold, at the size (10.5 for 0), its height truncated. */
TESSEL_API long jfont_getsystemfontheight(double size);
/* Whether the family's typeface is fixed-pitch. */
TESSEL_API long jfont_ismonospaced(t_symbol *family);
/* The family of the toolkit's default monospaced font. */
TESSEL_API t_symbol *jfont_defaultmonospacedfamily(void);
TESSEL_API void jgraphics_set_nativetextrendering(long on);
TESSEL_API long jgraphics_system_canantialiastexttotransparentbg(void);

TESSEL_API void jgraphics_select_font_face(t_jgraphics *g, const char *family, t_jgraphics_font_slant slant,
                                           t_jgraphics_font_weight weight);
TESSEL_API void jgraphics_select_jfont(t_jgraphics *g, t_jfont *font);
TESSEL_API void jgraphics_set_font_size(t_jgraphics *g, double size);
TESSEL_API void jgraphics_set_underline(t_jgraphics *g, char underline);
TESSEL_API double jgraphics_getfontscale(void);
TESSEL_API void jgraphics_font_extents(t_jgraphics *g, t_jgraphics_font_extents *extents);
TESSEL_API void jgraphics_text_measure(t_jgraphics *g, const char *text, double *width, double *height);
TESSEL_API void jgraphics_text_measuretext_wrapped(t_jgraphics *g, const char *text, double wrapwidth,
                                                   long includewhitespace, double *width, double *height,
                                                   long *numlines);
/* Draws the text with its baseline starting at the current point and moves
 * the current point past it. */
TESSEL_API void jgraphics_show_text(t_jgraphics *g, const char *text);
/* Adds the text's outlines to the current path, as show_text would draw it. */
TESSEL_API void jgraphics_text_path(t_jgraphics *g, const char *text);

TESSEL_END_DECLS

#endif
