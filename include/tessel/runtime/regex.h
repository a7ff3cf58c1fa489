/* Regular expressions: the nobox class "tesselpcre" wraps a compiled
 * Perl-compatible pattern (UTF-8, the locale's character classes). Make one
 * with object_new(gensym("nobox"), gensym("tesselpcre"), pattern or null,
 * template or null) and free it with object_free. Its messages are called
 * directly with object_method:
 *
 *   "set" (const char *pattern): compiles the pattern; on an error its text
 *       is posted ("PCRE compile error ...") and the previous pattern stays.
 *   "set_substitution_string" (const char *template) -> t_string *: the
 *       template of substitutions; "%1" ... stand for the groups of a match,
 *       "%%" for a percent sign.
 *   "execute" (const char *text, t_atomarray **matches, t_string **result,
 *       t_atomarray **offsets) -> 0, -1 (no match) or PCRE's negative error
 *       code. Every match of the text is found; *matches gets one atom per
 *       match (a number when the match reads as one, else a symbol) and,
 *       when the pattern has groups, an atom array of the groups after it.
 *       With a template and a result pointer, *result gets a copy of the
 *       text with each match replaced by the expanded template. With an
 *       offsets pointer, *offsets gets each match's start and end byte
 *       offsets. The caller owns (object_free) what it gets. */
#ifndef TESSEL_RUNTIME_REGEX_H
#define TESSEL_RUNTIME_REGEX_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Registers the class; run once at start-up. */
TESSEL_API void tesselpcre_initclass(void);

TESSEL_END_DECLS

#endif
