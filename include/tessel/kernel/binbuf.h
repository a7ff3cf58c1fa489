/* Binbufs: the kernel's message lists. Atoms kept packed in one handle (one
 * type byte per atom, then one 8-byte value per valued atom), in which
 * semicolons and commas separate messages and dollar atoms stand for
 * arguments; evaluated as messages, turned into text and back, and read from
 * and written to files. A binbuf belongs to one thread at a time. */
#ifndef TESSEL_KERNEL_BINBUF_H
#define TESSEL_KERNEL_BINBUF_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API t_binbuf *binbuf_new(void);
/* Empties it: no atoms, the handle back to 8 bytes. */
TESSEL_API void binbuf_clear(t_binbuf *x);

/* Appending converts the caller's symbol atoms in place: a leading ';' or
 * ',' makes a separator, "$1".."$9" a numbered dollar, "$1x" a named
 * dollar, and backslash escapes are removed. The selector is ignored. 0, or
 * -1 (nothing stored) when the storage cannot grow. */
TESSEL_API t_max_err binbuf_append(t_binbuf *x, t_symbol *s, t_atom_long argc, t_atom *argv);
/* Clears, then appends without growth reserve. */
TESSEL_API t_max_err binbuf_set(t_binbuf *x, t_symbol *s, t_atom_long argc, t_atom *argv);
/* Converts "#1" / "#1-foo" symbols in place into dollars, appends at most
 * 4,096 atoms and a semicolon. */
TESSEL_API t_max_err binbuf_insert(t_binbuf *x, t_symbol *s, t_atom_long argc, t_atom *argv);
/* One atom per letter: l a 32-bit integer, f a double kept at single
 * precision, s a symbol, o an object (other letters take no value); then as
 * binbuf_insert. At most 32 atoms. */
TESSEL_API t_max_err binbuf_vinsert(t_binbuf *x, const char *fmt, ...);
/* Appends count long atoms from a handle of 32-bit integers. */
TESSEL_API t_max_err binbuf_inshandle(t_binbuf *x, t_handle h, t_atom_long count);

/* The atom at a type index and value offset, advancing both; 1 at the end. */
TESSEL_API int32_t binbuf_getatom(t_binbuf *x, t_atom_long *typeindex, t_atom_long *valueoffset, t_atom *a);
/* Removes the atoms of type indexes [from, to) whose values lie at value
 * offsets [fromvalue, tovalue); -1 when the positions do not match. */
TESSEL_API t_max_err binbuf_delete(t_binbuf *x, t_atom_long from, t_atom_long to, t_atom_long fromvalue,
                                   t_atom_long tovalue);
/* When the first atom is s: a new handle of the 32-bit values of the long
 * atoms after it, and their count; 0, else 1. */
TESSEL_API int32_t binbuf_gethandle(t_binbuf *x, t_handle *h, t_atom_long *count, t_symbol *s);
/* 1 when the first atom is "tessel", "new", "#N" or "table". */
TESSEL_API int32_t binbuf_hasfileheader(t_binbuf *x);

/* The text form into the handle from its start, not NUL-terminated; its
 * length in *length. 0, or 1 for a null handle or when it cannot grow. */
TESSEL_API int32_t binbuf_totext(t_binbuf *x, t_handle dest, t_atom_long *length);
/* Replaces the contents with the atoms of length bytes of text; 0, or 1. */
TESSEL_API int32_t binbuf_text(t_binbuf *x, t_handle src, t_atom_long length);
/* Appends the atoms of the text, separators as the symbols ";" and ",". */
TESSEL_API int32_t binbuf_addtext(t_binbuf *x, t_handle src, t_atom_long length);

/* Evaluation: arguments $1..$9 from at most nine atoms (the rest long 0);
 * "$0" in a named dollar gives a number unique to the evaluation. The result
 * of the last message sent, or null. */
TESSEL_API void *binbuf_eval(t_binbuf *x, t_atom_long argc, t_atom *argv, void *receiver);
/* With the caller's frame: element 0 serves "$0", elements 1..argc are
 * $1..$argc. */
TESSEL_API void *binbuf_make(t_binbuf *x, t_atom_long argc, t_atom *frame, void *receiver);
/* Fills a frame of ten atoms as binbuf_eval does; *framecount becomes 10;
 * returns the address just past the frame. */
TESSEL_API t_atom *argpad(t_atom_long argc, t_atom *argv, t_atom_long *framecount, t_atom *frame);
/* As binbuf_eval with exactly nine argument atoms. */
TESSEL_API void *binbuf_evalwithargs(t_binbuf *x, t_atom *args, void *receiver);
/* For a loaded file: null for a "table" binbuf; else evaluates it with the
 * arguments and no receiver, and gives the result only when it is the
 * object the evaluation made last. */
TESSEL_API void *binbuf_evalfile(t_binbuf *x, t_atom_long argc, t_atom *argv);

/* Files. With binary 0 the text form: read whole, parsed with binbuf_text
 * (reading never evaluates); written with binbuf_totext and CR LF line
 * endings. With binary set, the binbuf file form. binbuf_read: 0, else -1
 * or 1; binbuf_write: 0, else 1. */
TESSEL_API int32_t binbuf_read(t_binbuf *x, const char *filename, t_pathid path, int32_t binary);
TESSEL_API int32_t binbuf_write(t_binbuf *x, const char *filename, t_pathid path, int32_t binary);
/* The whole file as UTF-8 text with CR LF line endings in a new handle
 * (freed with sysmem_freehandle), and its length; 0, or 1. */
TESSEL_API int32_t readtohandle(const char *filename, t_pathid path, t_handle *h, t_atom_long *length);

TESSEL_END_DECLS

#endif
