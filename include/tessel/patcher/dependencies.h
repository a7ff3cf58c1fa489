/* A patcher's own list of the files it depends on (explicit dependencies),
 * saved with it under "dependencies" as {"name", "type"} entries. */
#ifndef TESSEL_PATCHER_DEPENDENCIES_H
#define TESSEL_PATCHER_DEPENDENCIES_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* 0, or -1 when the entry is already there or cannot be made. */
TESSEL_API t_max_err jpatcher_adddependency(t_object *p, t_symbol *name, t_fourcc type);
/* The index of the first entry of that name matching the type (type 0
 * sought matches any entry; an entry of type 0 matches any type), or -1. */
TESSEL_API t_atom_long jpatcher_dependency_find(t_object *p, t_symbol *name, t_fourcc type);
/* The "dependencies" key of a patcher dictionary: read adds its entries
 * (no key changes nothing); write adds the key when there are entries. */
TESSEL_API void jpatcher_readdependencies(t_object *p, t_dictionary *d);
TESSEL_API void jpatcher_writedependencies(t_object *p, t_dictionary *d);
/* The patcher's text in the parent-patcher menu, into out (512 bytes):
 * "abstraction <file>", "subpatcher <arguments>", or the box class and the
 * file; empty for a patcher in no box. */
TESSEL_API void jpatcher_describe(t_object *p, char *out);
/* Adds an object loaded from a plug-in file to a list of plug-in objects
 * (which does not own them), once per class and not for factory plug-ins
 * or those excluded from collectives; 1 when it was added. */
TESSEL_API t_atom_long jpatcher_collectexternals(t_linklist *list, t_object *object);

TESSEL_END_DECLS

#endif
