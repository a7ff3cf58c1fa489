/* Syntax colouring of the code editors: function names added at run time to
 * the highlighted sets of a language. */
#ifndef TESSEL_RUNTIME_SYNTAX_H
#define TESSEL_RUNTIME_SYNTAX_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* suffix ".js", ".lua" or ".expr" chooses the language (others do nothing);
 * a non-zero flag adds the word to the object or user functions, zero to the
 * core functions. */
TESSEL_API void syntax_addtoken(t_symbol *suffix, const char *word, t_atom_long flag);

TESSEL_END_DECLS

#endif
