/* Colours of the drawing interface: conversion to and from the toolkit's
 * 8-bit colour, colour values of object attributes, and colour arithmetic
 * done in the toolkit's 8-bit form (results are multiples of 1/255). */
#ifndef TESSEL_GRAPHICS_COLOUR_H
#define TESSEL_GRAPHICS_COLOUR_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* Each channel clamped to 0..1 on its own, times 255, rounded halves up. */
TESSEL_API t_jtoolkitcolour jgraphics_colour_from_rgba(double r, double g, double b, double a);
TESSEL_API t_jtoolkitcolour jrgba_to_colour(const t_jrgba *c);
/* Each byte / 255. */
TESSEL_API t_jrgba jrgba_from_colour(t_jtoolkitcolour c);
/* The named interface colour; *out is left as it was when there is none. */
TESSEL_API void jcolor_gettoolkitcolour(t_symbol *name, t_jtoolkitcolour *out);
/* The same for the second shade too (left alone for a single-colour entry). */
TESSEL_API void jcolor_gettoolkitcolourpair(t_symbol *name, t_jtoolkitcolour *first, t_jtoolkitcolour *second);
/* An object's colour attribute as a toolkit colour; the read's error code. */
TESSEL_API t_max_err object_attr_gettoolkitcolour(t_jtoolkitcolour *out, t_object *x, const char *attrname);

TESSEL_API void jrgba_set(t_jrgba *c, double r, double g, double b, double a);
/* Copies when both are given. */
TESSEL_API void jrgba_copy(t_jrgba *dst, const t_jrgba *src);
/* 1 when all four channels are exactly equal; 0 otherwise or for null. */
TESSEL_API long jrgba_compare(const t_jrgba *a, const t_jrgba *b);
/* Four float atoms; nothing when the atoms are null. */
TESSEL_API void jrgba_to_atoms(const t_jrgba *c, t_atom *atoms);
/* -1 with fewer than 3 atoms (colour untouched); alpha 1 when only three. */
TESSEL_API t_max_err atoms_to_jrgba(long argc, const t_atom *argv, t_jrgba *c);
TESSEL_API t_max_err object_attr_getjrgba(void *x, t_symbol *attrname, t_jrgba *c);
TESSEL_API t_max_err object_attr_setjrgba(void *x, t_symbol *attrname, const t_jrgba *c);
/* Clamps each channel in place to 0..1. */
TESSEL_API void jgraphics_clip_rgba(t_jrgba *c);
/* The setter installed on colour attributes: writes four doubles at the
 * attribute's storage offset (alpha 1 when not given), or sets the
 * attribute it is an alias of when that one is styled. */
TESSEL_API t_max_err jgraphics_attr_setrgba(t_object *x, t_object *attr, long argc, t_atom *argv);
/* The setter of colour attributes given as 0..255 integers. */
TESSEL_API t_max_err jgraphics_attr_setrgb_alias(t_object *x, t_object *attr, long argc, t_atom *argv);

/* Arithmetic; alpha is kept unless said otherwise. */
TESSEL_API void jgraphics_jrgba_darker(t_jrgba *out, const t_jrgba *c, double amount);
TESSEL_API void jgraphics_jrgba_brighter(t_jrgba *out, const t_jrgba *c, double amount);
/* Brighter by a positive amount, else darker by -amount; in place. */
TESSEL_API void jgraphics_jrgba_set_brightness(t_jrgba *c, double amount);
/* Black overlaid when red + green + blue (bytes) >= 384, else white, at the
 * opacity amount. */
TESSEL_API void jgraphics_jrgba_contrasting(t_jrgba *out, const t_jrgba *c, double amount);
/* A colour that contrasts with both. */
TESSEL_API void jgraphics_jrgba_contrastwith(t_jrgba *out, const t_jrgba *c1, const t_jrgba *c2);
TESSEL_API void jgraphics_jrgba_interpolate(t_jrgba *out, const t_jrgba *c1, const t_jrgba *c2, double proportion);
/* The foreground composited over the background. */
TESSEL_API void jgraphics_jrgba_overlay(t_jrgba *out, const t_jrgba *background, const t_jrgba *foreground);
TESSEL_API void jgraphics_jrgba_fromhsb(t_jrgba *out, double hue, double saturation, double brightness, double alpha);
TESSEL_API void jgraphics_jrgba_gethsb(const t_jrgba *c, double *hue, double *saturation, double *brightness);

TESSEL_END_DECLS

#endif
