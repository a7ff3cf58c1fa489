/* Character sets: conversion between named sets through the nobox class
 * "charset_converter" (message "convert"), detection of the set of text read
 * from files, tests and walks over UTF-8, Mac Roman text and symbols, and
 * percent-encoding for URLs. The runtime keeps all text in UTF-8; converted
 * texts are new kernel blocks (sysmem_freeptr).
 *
 * Names of sets: "utf-8", "utf-16" (big-endian), "utf-16be", "utf-16le",
 * "iso-8859-1", "us-ascii", "ms-ansi" (Windows-1252), "macroman",
 * "shift_jis"; "binary" and any other name convert nothing. */
#ifndef TESSEL_RUNTIME_CHARSET_H
#define TESSEL_RUNTIME_CHARSET_H

#include "tessel/kernel/types.h"
#include "tessel/kernel/utf.h"

TESSEL_BEGIN_DECLS

/* Registers the class; run once at start-up. */
TESSEL_API t_max_err charset_converter_initclass(void);

/* Converts `inlen` bytes from one set to another. On success (0) *out is a
 * new block ending with a NUL and *outlen counts its bytes, that NUL
 * included. -1 for a null argument, an unknown set or a failed conversion,
 * -4 when memory ran out. */
TESSEL_API t_max_err charset_convert(t_symbol *src_encoding, const char *in, int32_t inlen, t_symbol *dest_encoding,
                                     char **out, int32_t *outlen);

TESSEL_API char *charset_unicodetoutf8(const char16_t *s, int64_t len, int64_t *outlen);
TESSEL_API char16_t *charset_utf8tounicode(const char *s, int64_t *outlen);

/* 1 when the bytes are well-formed UTF-8 (len < 0: up to the NUL; with a
 * length, one NUL is allowed as the very last byte); *ascii (when given)
 * becomes 1 when no byte of 0x80 or above was met. */
TESSEL_API int32_t charset_isvalidutf8(const char *s, int64_t len, int32_t *ascii);
/* Characters of a NUL-terminated UTF-8 text; *bytes the bytes walked. */
TESSEL_API int64_t charset_utf8_count(const char *s, int64_t *bytes);
/* The pointer n characters further on (back for n < 0); *byteoffset the
 * signed distance moved. */
TESSEL_API char *charset_utf8_offset(const char *s, int64_t n, int64_t *byteoffset);

/* Mac Roman text (len < 0: up to the NUL) as a new UTF-8 block ending with
 * a NUL; *outlen counts its bytes, that NUL included. */
TESSEL_API char *charset_macromantoutf8(const char *s, int64_t len, int64_t *outlen);
TESSEL_API t_symbol *charset_macromantoutf8_symbol(t_symbol *s);

/* Percent-encodes a NUL-terminated text; dst holds 3 * strlen(src) + 1. */
TESSEL_API t_max_err charset_urlencode(const char *src, char *dst);

/* The set a buffer of file text is in: "utf-8", "utf-16le", "utf-16be",
 * "binary" or "macroman". */
TESSEL_API t_symbol *charset_detect(const char *s, int64_t len);

TESSEL_END_DECLS

#endif
