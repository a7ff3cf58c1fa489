/* Fill values of the style system: a solid colour, or a two-colour linear
 * gradient given by an angle or two points, a blend proportion and an
 * optional automatic end colour; read from and written to fill
 * dictionaries, read from an object's fill attribute, and applied to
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
/* Writes the record into the dictionary, replacing its entries: "type",
 * "color", "color1", "color2", "angle", "proportion", "autogradient", and
 * "pt1" and "pt2" only when the points are explicit. */
TESSEL_API void jgraphics_fill_todictionary(const t_jfill *fill, t_dictionary *d);
/* Writes each entry of the fill dictionary into the destination under the
 * key "<attribute>_<entry>" (one atom as itself, several as an array). */
TESSEL_API void jgraphics_fill_flattentodictionary(t_dictionary *fill, t_symbol *attrname, t_dictionary *dest);
/* The points of an angle in degrees (radius 0.45 around the centre) and
 * the angle of two points, in [0, 360). */
TESSEL_API void jgraphics_fill_pointsfromangle(double angle, t_pt *pt1, t_pt *pt2);
TESSEL_API double jgraphics_fill_anglefrompoints(t_pt pt1, t_pt pt2);
/* The colour at a position of the fill: a solid fill's colour, or the
 * colour between "color1" (0) and "color2" (1), 8 bits per channel; the
 * proportion and the automatic end colour play no part. */
TESSEL_API void jgraphics_fill_colorat(const t_jfill *fill, double position, t_jrgba *color);
/* Applies the colour transforms of the dictionary ("darker", "brighter",
 * "contrasting", "contrastwith", "interpolated" with its "proportion",
 * "overlay", "withalpha", in that order) to the fill's colours. */
TESSEL_API void jgraphics_fill_transform(t_jfill *fill, t_dictionary *transform);

/* Reads the object's fill attribute into the record: 0, or -1 when the
 * attribute gave no value (the record is left as it was). */
TESSEL_API t_max_err jgraphics_fill_fromattr(t_object *x, t_symbol *attrname, t_jfill *fill);
/* Sets the context's source from the object's fill attribute over the
 * rectangle's size; an attribute that gives no value draws solid opaque
 * black. A gradient answers its new pattern, whose reference the caller
 * releases; a solid fill answers null. */
TESSEL_API t_jpattern *jgraphics_attr_setfill(t_object *x, t_jgraphics *g, t_symbol *attrname, t_rect *area);
/* The same with the fill's colours transformed first
 * (jgraphics_fill_transform). */
TESSEL_API t_jpattern *jgraphics_attr_setfill_transformed(t_object *x, t_jgraphics *g, t_symbol *attrname,
                                                          t_rect *area, t_dictionary *transform);
/* Fills the rectangle with the object's fill attribute. */
TESSEL_API void jgraphics_attr_fillrect(t_object *x, t_jgraphics *g, t_symbol *attrname, t_rect *area);
/* The colour of the object's fill at a position (jgraphics_fill_colorat);
 * an attribute that gives no value gives opaque black. */
TESSEL_API t_max_err object_attr_getfillcolor_atposition(t_object *x, const char *attrname, double pos,
                                                         t_jrgba *color);

/* Sets the context's source from the fill over the rectangle's size (its x
 * and y are not added): a solid colour (null result) or a linear gradient
 * (the new pattern, whose reference the caller releases). */
TESSEL_API t_jpattern *jgraphics_attr_setfill_impl(t_jgraphics *g, t_jfill *fill, t_rect *rect);
/* Sets the fill into a toolkit Graphics over the rectangle. */
TESSEL_API void jfill_setgraphicsfill(t_jfill *fill, double x, double y, double width, double height,
                                      void *toolkit_graphics);

TESSEL_END_DECLS

#endif
