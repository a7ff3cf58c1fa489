/* UTF-8 and UTF-16 at the platform boundary. The runtime keeps UTF-8; text
 * that comes back from the system as UTF-16 is put into Unicode normal form
 * C when it holds any non-ASCII character, so names compare equal however
 * the system composed them. Results are new kernel blocks (sysmem_freeptr).
 * Malformed input is not refused: each malformed sequence becomes U+FFFD. */
#ifndef TESSEL_KERNEL_UTF_H
#define TESSEL_KERNEL_UTF_H

#include "tessel/kernel/types.h"

#ifndef __cplusplus
#include <uchar.h>
#endif

TESSEL_BEGIN_DECLS

/* A NUL-terminated UTF-8 text as UTF-16 with a terminating zero unit; *outlen
 * (when given) is the number of units before the terminator, 0 on failure. */
TESSEL_API char16_t *charset_utf8toutf16(const char *s, int64_t *outlen);

/* UTF-16 (len units, or up to the terminator when len is 0) as UTF-8 with a
 * terminating NUL, in normal form C; *outlen (when given) is the number of
 * bytes before the terminator, 0 on failure. */
TESSEL_API char *charset_utf16toutf8(const char16_t *s, int64_t len, int64_t *outlen);

/* True (1) with a new block holding the NFC form of the `count` bytes and a
 * NUL (*outsize counts that NUL) when the text holds a byte of 0x80 or above
 * and is well-formed UTF-8; false (0) otherwise, leaving the outputs alone. */
TESSEL_API int32_t charset_utf8_normalize(const char *s, int64_t count, char **out, int64_t *outsize);

TESSEL_END_DECLS

#endif
