/* Small C-string routines: bounded copies, appends and formatted prints that
 * always leave a terminated buffer, quoting of texts that hold blanks,
 * escaping of SQL LIKE patterns, duplication into kernel memory, the
 * comparison of version texts and base64 encoding. */
#ifndef TESSEL_RUNTIME_STRING_UTILS_H
#define TESSEL_RUNTIME_STRING_UTILS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Copy at most size - 1 bytes and a NUL; null for null pointers or size <= 0. */
TESSEL_API char *strncpy_zero(char *dst, const char *src, int32_t size);
/* Append within size bytes in all; null when dst already fills size - 1 bytes. */
TESSEL_API char *strncat_zero(char *dst, const char *src, int32_t size);
/* vsnprintf that always terminates; numbers in the C locale's form. Returns
 * the formatter's count; size 0 writes nothing and returns 0. */
TESSEL_API int32_t snprintf_zero(char *buffer, size_t size, const char *format, ...) TESSEL_PRINTF(3, 4);
/* Does nothing. */
TESSEL_API void debug_printf(const char *format, ...) TESSEL_PRINTF(1, 2);

/* The text, or when it holds a blank the text between double quotes in the
 * calling thread's buffer (2,048 bytes, valid until that thread's next call). */
TESSEL_API const char *quotestring(const char *s);
/* The text between quotes (escaped quotes as well with the flag) when it
 * holds a blank, in the calling thread's second buffer. */
TESSEL_API const char *quotestring_escaped(const char *s, int32_t escape);

/* A copy of the text for use inside an SQL LIKE pattern: '%', '_' and '\'
 * are each preceded by a backslash, so the pattern must be used with the
 * clause ESCAPE '\' (for example "... LIKE ?1 ESCAPE '\'"). A new kernel
 * block that the caller frees; null for a null text. */
TESSEL_API char *db_escapelike(const char *s);
/* A copy of the text in a new kernel block; null when out of memory. */
TESSEL_API char *sysmem_strdup(const char *s);

/* Compares two version texts: 1 when b is higher, -1 when a is higher, 0
 * when equal or when either text is not a version. */
TESSEL_API int32_t semver_comparestrings(const char *a, const char *b);

/* Base64 without line breaks into a new zero-filled kernel block holding the
 * text and a NUL; *outlength counts the NUL. 0, or -1 on failure. */
TESSEL_API t_max_err base64_encode(const unsigned char *data, uint64_t length, char **out, uint64_t *outlength);

TESSEL_END_DECLS

#endif
