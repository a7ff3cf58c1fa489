/* Atom arrays: an object (class "atomarray") owning a counted, contiguous
 * array of atoms, the form in which a list travels as one value. Atoms are
 * copied by value; with flag bit 1 the array owns the objects of its object
 * atoms and frees them when it is freed. */
#ifndef TESSEL_KERNEL_ATOMARRAY_H
#define TESSEL_KERNEL_ATOMARRAY_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

enum { ATOMARRAY_FLAG_FREECHILDREN = 0x1 };

/* A copy of the atoms, flags 0. Out of memory (or count 0) gives an empty
 * array, not null; null only when the object itself cannot be made. */
TESSEL_API t_atomarray *atomarray_new(t_atom_long ac, const t_atom *av);
/* Replaces the contents with a copy (in place when the count is the same);
 * the objects of replaced atoms are never freed. -1 leaves it empty. */
TESSEL_API t_max_err atomarray_setatoms(t_atomarray *x, t_atom_long ac, const t_atom *av);
/* The array's own count and block, not a copy; valid until the next change. */
TESSEL_API t_max_err atomarray_getatoms(t_atomarray *x, int32_t *ac, t_atom **av);
/* A copy: into the caller's array when *ac is nonzero and *av non-null
 * (clipped to *ac), else into a new block the caller frees with
 * sysmem_freeptr. */
TESSEL_API t_max_err atomarray_copyatoms(t_atomarray *x, t_atom_long *ac, t_atom **av);
TESSEL_API t_max_err atomarray_getindex(t_atomarray *x, t_atom_long index, t_atom *av);
TESSEL_API t_max_err atomarray_setindex(t_atomarray *x, t_atom_long index, const t_atom *av);
TESSEL_API t_atom_long atomarray_getsize(t_atomarray *x);
/* -1 (and no change) when no memory could be had. */
TESSEL_API t_max_err atomarray_appendatom(t_atomarray *x, const t_atom *a);
TESSEL_API t_max_err atomarray_appendatoms(t_atomarray *x, t_atom_long ac, const t_atom *av);
/* Removes one atom without freeing what it points to; -1 outside 0..count-1. */
TESSEL_API t_max_err atomarray_chuckindex(t_atomarray *x, t_atom_long index);
/* Empties the array; objects of object atoms are not freed. */
TESSEL_API void atomarray_clear(t_atomarray *x);
/* A new array with a copy of the atoms and flags 0: it owns nothing. */
TESSEL_API t_atomarray *atomarray_duplicate(t_atomarray *x);
/* A new array with the same flags whose object atoms hold clones
 * ("object_clone") of the objects; an object that cannot be cloned leaves
 * a null object in its atom, so no object is ever owned twice. */
TESSEL_API t_atomarray *atomarray_clone(t_atomarray *x);
/* fun(atom pointer, arg) for each atom in index order. */
TESSEL_API void atomarray_funall(t_atomarray *x, method fun, void *arg);
TESSEL_API void atomarray_flags(t_atomarray *x, int32_t flags);
TESSEL_API int32_t atomarray_getflags(t_atomarray *x);
/* The array as JSON text in a new handle the caller frees with
 * sysmem_freehandle; -1 when no JSON writer could be made. */
TESSEL_API t_max_err atomarray_serializeblob(t_atomarray *x, t_handle *out);
/* Takes the atoms of the JSON array text; other results leave the array
 * unchanged. -1 for no text or when no JSON reader could be made. */
TESSEL_API t_max_err atomarray_deserializeblob(t_atomarray *x, t_atom_long ignored, const char *text);

TESSEL_END_DECLS

#endif
