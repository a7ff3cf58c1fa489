/* Atom buffers: a plain counted array of atoms in one kernel block (not an
 * object), as the text of an object box is kept: typed, turned into atoms,
 * evaluated and turned back into text, with the separator and dollar rules
 * of binbufs. A buffer is replaced, never grown: the operations that change
 * it make a new block and store it through the caller's pointer (left as it
 * was when memory is short). Also the atom operations cloneatoms and
 * atom_equals. */
#ifndef TESSEL_KERNEL_ATOMBUF_H
#define TESSEL_KERNEL_ATOMBUF_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _atombuf {
    int32_t a_argc;   /* number of atoms */
    int32_t a_pad;    /* keeps the atoms 8-byte aligned */
    t_atom a_argv[1]; /* a_argc atoms; room for at least one */
} t_atombuf;

/* A buffer of the count (negative gives 0) holding a copy of the atoms, or
 * unset atoms for null; null when memory is short. */
TESSEL_API t_atombuf *atombuf_new(t_atom_long argc, const t_atom *argv);
TESSEL_API void atombuf_free(t_atombuf *x);
/* The count as an unsigned 16-bit number (the count modulo 65,536). */
TESSEL_API uint16_t atombuf_count(t_atombuf *x);
/* 0 and a copy of the first atom; 1 for an empty buffer. */
TESSEL_API int32_t atombuf_firstatom(t_atombuf *x, t_atom *a);
/* 0, the atom at *index and the index advanced; 1 once it reaches the count. */
TESSEL_API int32_t atombuf_next(t_atombuf *x, t_atom_long *index, t_atom *a);
/* Overwrites the atom at the index when it is inside the buffer. */
TESSEL_API void atombuf_subst(t_atombuf *x, const t_atom *a, t_atom_long index);
/* Converts the symbol atoms of [start, start + count) in place as
 * binbuf_append does; start and count both 0 mean the whole buffer. */
TESSEL_API void atombuf_set(t_atombuf *x, t_atom_long start, t_atom_long count);
/* New buffers: the old atoms then the new ones, the new ones then the old,
 * or only the new ones; the new atoms converted as by atombuf_set. The
 * symbol is ignored. The new buffer, or null with *x unchanged. */
TESSEL_API t_atombuf *atombuf_append(t_atombuf **x, t_symbol *s, t_atom_long argc, const t_atom *argv);
TESSEL_API t_atombuf *atombuf_prepend(t_atombuf **x, t_symbol *s, t_atom_long argc, const t_atom *argv);
TESSEL_API t_atombuf *atombuf_replace(t_atombuf **x, t_symbol *s, t_atom_long argc, const t_atom *argv);
/* The first min(capacity, count) atoms as plain atoms: separators and
 * dollars as symbols, symbols escaped; object atoms leave their slot
 * untouched. Returns the number of slots written or left. */
TESSEL_API t_atom_long atombuf_save(t_atombuf *x, t_atom *out, t_atom_long capacity);
/* 1 when the first atom is "patcher" or "p"; 2 when a separator stands
 * before the last atom. */
TESSEL_API int32_t atombuf_misc(t_atombuf *x);
/* Replaces *x with a buffer of the text's atoms (at most 4,096). */
TESSEL_API t_max_err atombuf_text(t_atombuf **x, char **text, t_atom_long length);
/* The text form into the handle (not NUL-terminated) and its length; 0, or 1
 * when the handle cannot grow (its size is then 1). */
TESSEL_API int32_t atombuf_totext(t_atombuf *x, t_handle h, t_atom_long *length);
/* Evaluates the atoms as a message list with at most 19 arguments ($1..). */
TESSEL_API void *atombuf_eval(t_atombuf *x, t_atom_long argc, t_atom *argv, void *receiver);
/* Replaces "#d" arguments (argument d is argv[d]) in every atom; 1 when any
 * atom changed. */
TESSEL_API int32_t atombuf_replacepoundargs(t_atombuf *x, t_atom_long argc, t_atom *argv);
TESSEL_API int32_t atombuf_substargs(t_atombuf *x, t_atom_long argc, t_atom *argv, char marker, int32_t keep);
/* A new buffer holding the binbuf's atoms. */
TESSEL_API t_atombuf *binbuf_toatombuf(t_binbuf *x);

/* Copies the atoms (into the caller's array when *dstc is nonzero and *dstv
 * non-null, clipped to *dstc; else into a new block freed with
 * sysmem_freeptr); every object atom then holds a clone ("object_clone") of
 * its object, or null when the object cannot be cloned. 0, or -1. */
TESSEL_API t_max_err cloneatoms(t_atom_long srcc, const t_atom *srcv, t_atom_long *dstc, t_atom **dstv);
/* 1 for the same symbol or equal numbers (a long and a float are equal when
 * the float truncates to the long with a fractional part below 0.001); 0
 * otherwise, and always for objects, separators and dollars. */
TESSEL_API int32_t atom_equals(const t_atom *a, const t_atom *b);

TESSEL_END_DECLS

#endif
