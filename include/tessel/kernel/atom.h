/* Atoms: the tagged values of every message argument, attribute value and
 * stored list (a 64-bit integer, a double, a symbol, an object, a separator
 * or an argument reference), their accessors, allocation and text form.
 * Number texts always use '.' as the decimal point, whatever the locale. */
#ifndef TESSEL_KERNEL_ATOM_H
#define TESSEL_KERNEL_ATOM_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Setters: -2 (KERNEL_ERR_INVALID_PTR) for a null atom, else 0. */
TESSEL_API t_max_err atom_setlong(t_atom *a, t_atom_long b);
TESSEL_API t_max_err atom_setfloat(t_atom *a, double b);
TESSEL_API t_max_err atom_setsym(t_atom *a, t_symbol *b);
TESSEL_API t_max_err atom_setobj(t_atom *a, void *b);

/* Getters convert between the number types; a symbol is read as a number
 * with the warning "<text>: bad number" when it does not start with one. A
 * float becomes an integer through 32 bits (out of range gives INT32_MIN). */
TESSEL_API int32_t atom_gettype(const t_atom *a);
TESSEL_API t_atom_long atom_getlong(const t_atom *a);
TESSEL_API t_atom_float atom_getfloat(const t_atom *a);
TESSEL_API t_symbol *atom_getsym(const t_atom *a);
TESSEL_API void *atom_getobj(const t_atom *a);
TESSEL_API int32_t atom_getcharfix(const t_atom *a);

/* The value of atom idx of an argument list: 0, or -1 without storing for
 * a null result or list, an empty list or an index outside it. */
TESSEL_API t_max_err atom_arg_getlong(t_atom_long *c, t_atom_long idx, t_atom_long ac, const t_atom *av);
TESSEL_API t_max_err atom_arg_getfloat(float *c, t_atom_long idx, t_atom_long ac, const t_atom *av);
TESSEL_API t_max_err atom_arg_getdouble(double *c, t_atom_long idx, t_atom_long ac, const t_atom *av);
TESSEL_API t_max_err atom_arg_getsym(t_symbol **c, t_atom_long idx, t_atom_long ac, const t_atom *av);

/* 1 when the atom holds a live object of the class "string", "dictionary"
 * or "atomarray", else 0. */
TESSEL_API int32_t atomisstring(const t_atom *a);
TESSEL_API int32_t atomisdictionary(const t_atom *a);
TESSEL_API int32_t atomisatomarray(const t_atom *a);

/* Allocation. Functions that may allocate take the count and the array by
 * reference; a caller's array is one with a non-zero count and a non-null
 * pointer. The optional flag byte becomes 1 when a kernel block was
 * allocated (the caller frees it with sysmem_freeptr) and 0 otherwise. */
TESSEL_API t_max_err atom_alloc(t_atom_long *ac, t_atom **av, char *alloc);
TESSEL_API t_max_err atom_alloc_array(t_atom_long minsize, t_atom_long *ac, t_atom **av, char *alloc);
TESSEL_API t_atom *atom_dynamic_start(t_atom *static_array, t_atom_long static_count, t_atom_long request_count);
TESSEL_API void atom_dynamic_end(const t_atom *static_array, t_atom *request_array);
TESSEL_API t_max_err atoms_copy(t_atom_long n, const t_atom *src, t_atom_long *ac, t_atom **av);

/* The tokenizer mode: 0 (the default) reads the current text form, 1 the
 * older one. Process-wide: readers of older texts set it around their
 * reading and restore the value they found. */
TESSEL_API extern int32_t readatom_legacy_mode;

/* Reads the next atom of text[*pos .. len) (the text also ends at a NUL):
 * 1 with the atom and *pos advanced, 0 at the end. buf is the caller's work
 * area of 32,768 bytes. *text is re-read on every call, so the text may move
 * between calls (a handle). readatom_imp's flags: 1 reads ',' as text, 2 reads
 * ';' as text. readatom follows readatom_legacy_mode. */
TESSEL_API int32_t readatom(char *buf, char **text, t_atom_long *pos, t_atom_long len, t_atom *a);
TESSEL_API int32_t readatom_imp(char *buf, char **text, t_atom_long *pos, t_atom_long len, t_atom *a,
                                int32_t flags);
TESSEL_API int32_t readatom_legacy(char *buf, char **text, t_atom_long *pos, t_atom_long len, t_atom *a);

/* Parses a NUL-terminated text into atoms; without a caller's array a block
 * of as many atoms as the text holds (at most 1,048,576) is allocated. */
TESSEL_API t_max_err atom_setparse(t_atom_long *ac, t_atom **av, const char *parsestr);
/* Parses a whole text into the caller's array, which must hold every atom
 * of the text. */
TESSEL_API t_max_err atoms_fromtext(const char *text, t_atom_long *ac, t_atom *av);

/* The text of ac atoms. With a caller's buffer (*text non-null, *textsize
 * non-zero) the text is cut to *textsize - 1 characters; otherwise a kernel
 * block is allocated and *textsize set to its size (length + 1). Flags:
 * 2 symbols bare, 4 symbols always quoted, 8 ", " between atoms, 0x10 keep
 * trailing zeros of floats, 0x20 floats with every digit needed to read them
 * back exactly, 0x40 floats with two decimals. */
TESSEL_API t_max_err atom_gettext(t_atom_long ac, const t_atom *av, t_atom_long *textsize, char **text,
                                  int32_t flags);
/* A short text of one atom in the calling thread's buffer, valid until that
 * thread's next call. */
TESSEL_API const char *atom_string(const t_atom *a);
/* Appends the atom's text and one blank to text, which must have room. */
TESSEL_API void atom_appendtext(const t_atom *a, char *text);
/* Writes the atoms' texts separated by blanks into text, which must have
 * room; returns the length. */
TESSEL_API t_atom_long atoms_totext(char *text, t_atom_long n, const t_atom *atoms);

TESSEL_END_DECLS

#endif
