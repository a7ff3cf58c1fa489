/* Fill values of the style system: a solid colour, or a two-colour linear
 * gradient given by an angle or two points, a blend proportion and an
 * optional automatic end colour. */
#ifndef TESSEL_EDITING_FILL_H
#define TESSEL_EDITING_FILL_H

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

TESSEL_END_DECLS

#endif
