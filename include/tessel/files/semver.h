/* Semantic versions: "major.minor.patch", optionally followed by a
 * pre-release tail after "-" and a build tail after "+". */
#ifndef TESSEL_FILES_SEMVER_H
#define TESSEL_FILES_SEMVER_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A parsed version. The tails are kernel blocks owned by the caller (free
 * them with sysmem_freeptr), or null when the text has none. */
typedef struct _semver {
    int32_t major;
    int32_t minor;
    int32_t patch;
    char *prerelease;
    char *build;
} t_semver;

/* 0, or -1 for a malformed text (the tails may be set even then). The
 * record is overwritten: free the tails of an earlier parse first. Numbers
 * beyond 32 bits read as 2147483647; a fourth core number is checked and
 * ignored. */
TESSEL_API int32_t semver_parse(const char *text, t_semver *version);

/* 1 when the text has at most 255 characters, all digits, letters, ".",
 * "-" or "+"; else 0. */
TESSEL_API int32_t semver_isvalid(const char *text);

/* Orders two versions: 1 when x orders after y, -1 before, 0 equal. The
 * numbers decide first; then the pre-release tails, and the build tails
 * when those are equal or when both versions have one. */
TESSEL_API int32_t semver_compareversions(const t_semver *x, const t_semver *y);

/* Orders two tails (pre-release or build texts, null for none): 1 when a
 * orders after b, -1 before, 0 equal. No tail orders after any tail; a tail
 * that cannot be split (over 50 characters) orders after every other
 * tail, and such tails among themselves by their text. */
TESSEL_API int32_t semver_compare(const char *a, const char *b);

TESSEL_END_DECLS

#endif
