/* Single-key commands of patcher windows, defined at run time by the
 * "definecommand" messages of `tessel`: which definitions apply in a
 * patcher, and which key places an object of a class. */
#ifndef TESSEL_APP_KEYCOMMAND_H
#define TESSEL_APP_KEYCOMMAND_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS


/* Whether the definition applies in a patcher whose classes live in the
 * namespace (an "insertobj" of a class the namespace lacks does not). */
TESSEL_API t_atom_long keycommand_validate(t_atomarray *definition, t_symbol *name_space);
/* The key that places an object of the class, or null. */
TESSEL_API t_symbol *keycommand_insertobj_lookup(t_symbol *classname);

TESSEL_END_DECLS

#endif
