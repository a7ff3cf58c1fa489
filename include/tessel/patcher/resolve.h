/* Finding boxes and patchers by text: a varname, a colon-separated path of
 * varnames through subpatchers ("parent" climbs, a leading colon or
 * "global" starts at a patcher's global name, name.N picks instance N of a
 * multi-instance box), or a path of box ids. Every resolver answers null
 * when nothing is found and posts nothing. A path component longer than
 * 511 characters, or a path of more than 255 components, finds nothing. */
#ifndef TESSEL_PATCHER_RESOLVE_H
#define TESSEL_PATCHER_RESOLVE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The box named; *attr (may be null) receives the attribute a path ends
 * with when its last component names an attribute of the box's object. */
TESSEL_API t_object *jpatcher_resolvebox(t_object *p, t_symbol *name, t_symbol **attr);
/* The same; *patcher receives the patcher that holds the box, or the
 * patcher a path ends at. */
TESSEL_API t_object *jpatcher_resolvebox_ex(t_object *p, t_symbol *name, t_symbol **attr, t_object **patcher);
/* The object inside the box found (the box when it holds none). */
TESSEL_API t_object *jpatcher_resolveobj(t_object *p, t_symbol *name, t_symbol **attr);
TESSEL_API t_object *jpatcher_resolvepatcher(t_object *p, t_symbol *name);
/* Paths of box ids. */
TESSEL_API t_object *jpatcher_resolvebox_boxpath(t_object *p, t_symbol *boxpath);
TESSEL_API t_object *jpatcher_resolveobj_boxpath(t_object *p, t_symbol *boxpath);

/* The patcher's parent: its box's patcher, its owner's, or the patcher it
 * was made in. */
TESSEL_API t_object *jpatcher_findparent(t_object *p);
/* The first patcher inside a box (the box's object when that is a
 * patcher, else the object's subpatcher 0). */
TESSEL_API t_object *jbox_firstsubpatcher(t_object *box);

/* Sends atoms as one message: a lone long as "int", a lone float as
 * "float", numbers and more as "list", a leading symbol as the selector. */
TESSEL_API void object_sendatoms(t_object *x, t_atom_long ac, t_atom *av);
/* The n-th box (from 1, in list order) whose object has the class name:
 * atoms {class name, n}. */
TESSEL_API t_object *jpatcher_findnthbox(t_object *p, t_atom_long ac, t_atom *av);
/* The first box whose stored text atoms are exactly the atoms. */
TESSEL_API t_object *jpatcher_findboxbyargs(t_object *p, t_atom_long ac, t_atom *av);
/* The box holding the name loses it; the object (when given) gets it. */
TESSEL_API void jpatcher_movevarname(t_object *p, t_object *x, t_symbol *name);
TESSEL_API void jbox_clearvarname(t_object *box);

/* Whether two box references (symbols, objects or reference dictionaries)
 * or two reference dictionaries name the same thing: 1 or 0. */
TESSEL_API t_atom_long jpatcher_ref_equal(t_object *p, const t_atom *a, const t_atom *b);
TESSEL_API t_atom_long jpatcher_refdict_equal(t_object *p, t_dictionary *a, t_dictionary *b);

TESSEL_END_DECLS

#endif
