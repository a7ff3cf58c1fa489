/* Format strings: atoms made from plain values, one letter per value, and
 * plain values read back from atoms; atoms taken from other sources (an
 * object's value, an attribute's value, a binbuf); conversions between plain
 * arrays and atoms.
 *
 * Letters (setting takes the value, getting a pointer to where it goes):
 *   a atom, c 8-bit value, l 32-bit integer, x 64-bit integer, f float
 *   (getting: float *), d double, s symbol, o object, z text;
 *   upper case: a count (int) and an array of that kind, A for atoms;
 *   setting only: @ attribute name and object, b binbuf, p text to parse,
 *   v object whose value is taken.
 * Any other letter takes no argument and makes nothing. */
#ifndef TESSEL_OBJECT_FORMAT_H
#define TESSEL_OBJECT_FORMAT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* With *ac 0 or *av null the atoms are allocated (none for no atoms; the
 * caller frees them with sysmem_freeptr); otherwise at most *ac atoms are
 * written into the caller's array. *ac becomes the number written. 0, -2
 * for null arguments, -4 when allocating failed. */
TESSEL_API t_max_err atom_setformat(t_atom_long *ac, t_atom **av, const char *fmt, ...);
/* Stores the values of the atoms, in order, through the pointers given; a
 * null pointer consumes its atom but stores nothing. 0, -2 for a null
 * format. */
TESSEL_API t_max_err atom_getformat(t_atom_long ac, t_atom *av, const char *fmt, ...);

/* Atom sources, with the allocation rule of atom_setformat. */
TESSEL_API t_max_err atom_setobjval(t_atom_long *ac, t_atom **av, t_object *obj);
TESSEL_API t_max_err atom_setattrval(t_atom_long *ac, t_atom **av, t_symbol *attrname, t_object *obj);
/* A caller's array receives at most *ac of the binbuf's atoms. 0 (count 0
 * for an empty or null binbuf), -1 when allocating failed. */
TESSEL_API t_max_err atom_setbinbuf(t_atom_long *ac, t_atom **av, void *buf);

/* Array converters: the lesser of the two counts is converted; -1 when the
 * destination is the shorter, else 0. Nothing is done for non-positive
 * counts or null pointers. */
TESSEL_API t_max_err atom_getlong_array(t_atom_long ac, t_atom *av, t_atom_long count, t_atom_long *vals);
TESSEL_API t_max_err atom_getchar_array(t_atom_long ac, t_atom *av, t_atom_long count, uint8_t *vals);
TESSEL_API t_max_err atom_getfloat_array(t_atom_long ac, t_atom *av, t_atom_long count, float *vals);
TESSEL_API t_max_err atom_getdouble_array(t_atom_long ac, t_atom *av, t_atom_long count, double *vals);
TESSEL_API t_max_err atom_getsym_array(t_atom_long ac, t_atom *av, t_atom_long count, t_symbol **vals);
TESSEL_API t_max_err atom_getobj_array(t_atom_long ac, t_atom *av, t_atom_long count, t_object **vals);
TESSEL_API t_max_err atom_getatom_array(t_atom_long ac, t_atom *av, t_atom_long count, t_atom *vals);
TESSEL_API t_max_err atom_setlong_array(t_atom_long ac, t_atom *av, t_atom_long count, t_atom_long *vals);
TESSEL_API t_max_err atom_setchar_array(t_atom_long ac, t_atom *av, t_atom_long count, uint8_t *vals);
TESSEL_API t_max_err atom_setfloat_array(t_atom_long ac, t_atom *av, t_atom_long count, float *vals);
TESSEL_API t_max_err atom_setdouble_array(t_atom_long ac, t_atom *av, t_atom_long count, double *vals);
TESSEL_API t_max_err atom_setsym_array(t_atom_long ac, t_atom *av, t_atom_long count, t_symbol **vals);
TESSEL_API t_max_err atom_setobj_array(t_atom_long ac, t_atom *av, t_atom_long count, t_object **vals);
TESSEL_API t_max_err atom_setatom_array(t_atom_long ac, t_atom *av, t_atom_long count, t_atom *vals);

TESSEL_END_DECLS

#endif
