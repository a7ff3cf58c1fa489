/* Geometry and colours through attributes, dictionaries and atom lists, and
 * the built-in colour tables. A rectangle is stored as four float atoms
 * (x, y, width, height), a point or a size as two, a colour as four (red,
 * green, blue, alpha). Attribute setters round every number to single
 * precision; dictionary writers keep the full double. */
#ifndef TESSEL_GRAPHICS_CONVERSIONS_H
#define TESSEL_GRAPHICS_CONVERSIONS_H

#include "tessel/graphics/geometry.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Attributes: getters accept only an attribute holding exactly the number
 * of values of the type (else -1, output unchanged); -1 for null
 * arguments. Setters return the attribute write's result. */
TESSEL_API t_max_err object_attr_get_rect(t_object *o, t_symbol *name, t_rect *rect);
TESSEL_API t_max_err object_attr_set_rect(t_object *o, t_symbol *name, const t_rect *rect);
TESSEL_API void object_attr_set_rect_values(t_object *o, t_symbol *name, double x, double y, double width,
                                            double height);
TESSEL_API t_max_err object_attr_getpt(t_object *o, t_symbol *name, t_pt *pt);
TESSEL_API t_max_err object_attr_setpt(t_object *o, t_symbol *name, const t_pt *pt);
TESSEL_API t_max_err object_attr_getsize(t_object *o, t_symbol *name, t_size *size);
TESSEL_API t_max_err object_attr_setsize(t_object *o, t_symbol *name, const t_size *size);
TESSEL_API t_max_err object_attr_getcolor(t_object *o, t_symbol *name, t_jrgba *color);
TESSEL_API t_max_err object_attr_setcolor(t_object *o, t_symbol *name, const t_jrgba *color);

/* Dictionaries: a new atom array of float atoms under the key (replacing an
 * entry of that key). Readers take the first values of the entry; fewer
 * than the type holds give -1. dictionary_getdefjrgba writes the default
 * when the key is missing. */
TESSEL_API t_max_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, const t_rect *rect);
TESSEL_API t_max_err dictionary_appendtpt(t_dictionary *d, t_symbol *key, const t_pt *pt);
TESSEL_API t_max_err dictionary_appendjrgba(t_dictionary *d, t_symbol *key, const t_jrgba *color);
TESSEL_API t_max_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *rect);
TESSEL_API t_max_err dictionary_gettpt(t_dictionary *d, t_symbol *key, t_pt *pt);
TESSEL_API t_max_err dictionary_getdefjrgba(t_dictionary *d, t_symbol *key, t_jrgba *color, const t_jrgba *def);

/* Atom lists. jrgbatoatoms writes four float atoms (nothing for a null
 * array). atomstojrgba reads red from atom 1 on (a missing component is 0,
 * a missing alpha 1). jrgba_attr_set needs at least four atoms. */
TESSEL_API void jrgbatoatoms(const t_jrgba *color, t_atom *av);
TESSEL_API void atomstojrgba(t_atom_long ac, const t_atom *av, t_jrgba *color);
TESSEL_API t_max_err jrgba_attr_set(t_jrgba *color, t_atom_long ac, const t_atom *av);

/* The 48-colour palette (red, green, blue as 16-bit values), the 16 box
 * colours as colours, and the 16 current box colours as 16-bit values
 * (changed by the preferences). */
TESSEL_API extern const uint16_t PALETTE_COLORS[48][3];
TESSEL_API extern const t_jrgba BOX_COLOR_RGBA[16];
TESSEL_API extern uint16_t BOX_COLOR_TABLE[16][3];

/* Palette colour 0..47 (alpha 1); any other index gives colour 0. */
TESSEL_API void set_jrgba_from_palette_index(int16_t index, t_jrgba *color);
/* Box colour 1..16; any other index gives the first (white). */
TESSEL_API void set_jrgba_from_boxcolor_index(int16_t index, t_jrgba *color);
/* The first row of BOX_COLOR_TABLE equal to the colour (alpha ignored), or -1. */
TESSEL_API int16_t get_boxcolor_index_from_jrgba(const t_jrgba *color);

TESSEL_END_DECLS

#endif
