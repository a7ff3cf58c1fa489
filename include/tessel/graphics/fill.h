/* Fill values of the style system: a solid colour, or a two-colour linear
 * gradient given by an angle or two points, a blend proportion and an
 * optional automatic end colour; read from fill dictionaries and applied to
 * drawing, as a context's source or straight into a toolkit Graphics. */
#ifndef TESSEL_GRAPHICS_FILL_H
#define TESSEL_GRAPHICS_FILL_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

typedef struct _jfill {
    char gradient;      /* 1 when the fill's "type" is not "color" */
    char points;        /* 1 when pt1 and pt2 are explicit */
    t_pt pt1;           /* relative to the filled rectangle */
    t_pt pt2;
    double angle;       /* degrees, counter-clockwise on the screen */
    double proportion;  /* the blend point */
    t_jrgba color1;
    t_jrgba color2;
    t_jrgba color;      /* the solid colour */
    double autogradient; /* non-zero: the end colour is color1 times this */
} t_jfill;

/* Reads a fill dictionary ("type", "color", "color1", "color2", "pt1" and
 * "pt2" or "angle", "autogradient", "proportion") into the record. A null
 * dictionary clears the points flag and makes the three colours opaque
 * black; a null record does nothing. */
TESSEL_API void jgraphics_fill_fromdictionary(t_dictionary *d, t_jfill *fill);

/* Sets the context's source from the fill over the rectangle's size (its x
 * and y are not added): a solid colour (null result) or a linear gradient
 * (the new pattern, whose reference the caller releases). */
TESSEL_API t_jpattern *jgraphics_attr_setfill_impl(t_jgraphics *g, t_jfill *fill, t_rect *rect);
/* Sets the fill into a toolkit Graphics over the rectangle. */
TESSEL_API void jfill_setgraphicsfill(t_jfill *fill, double x, double y, double width, double height,
                                      void *toolkit_graphics);

TESSEL_END_DECLS

#endif
