/* String objects: an object (nobox class "string") owning a growable
 * NUL-terminated text, so that text can travel in atoms and messages and be
 * the text value of attributes and dictionaries. The capacity is the size
 * of the text block, terminator included. */
#ifndef TESSEL_KERNEL_STRING_OBJECT_H
#define TESSEL_KERNEL_STRING_OBJECT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A copy of the text (capacity length + 1), or no text block for null;
 * null when the object cannot be made. */
TESSEL_API t_string *string_new(const char *text);
/* The text, owned by the string; null for a string without text. */
TESSEL_API const char *string_getptr(t_string *x);
/* Grows the block to n bytes when the capacity is smaller; never shrinks. */
TESSEL_API t_max_err string_reserve(t_string *x, t_atom_long n);
/* Appends, growing the block by the added length and 512 bytes when the
 * text would reach the capacity. */
TESSEL_API t_max_err string_append(t_string *x, const char *text);
/* Removes the last n characters (all of them when n is larger). */
TESSEL_API t_max_err string_chop(t_string *x, t_atom_long n);

TESSEL_END_DECLS

#endif
