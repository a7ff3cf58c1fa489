/* The symbol table: every name is interned once, so two symbols are equal
 * exactly when their addresses are. Symbols are never freed. */
#ifndef TESSEL_KERNEL_SYMBOL_H
#define TESSEL_KERNEL_SYMBOL_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API t_symbol *gensym(const char *name);
TESSEL_API void gensym_init(void);
TESSEL_API t_atom_long gensym_count(void);

/* Symbol contexts: with contexts in use, a name "---x" becomes the three
 * context digits followed by "x". */
TESSEL_API int16_t utils_usecontext(int32_t flag);
TESSEL_API int16_t utils_contextinuse(void);
TESSEL_API void utils_setcontext(t_atom_long n);
TESSEL_API t_atom_long utils_getcontextnumber(void);

TESSEL_END_DECLS

#endif
