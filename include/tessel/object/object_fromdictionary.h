/* Creating boxes in a patcher from a box dictionary, from box text or from
 * formatted text, and the box-dictionary helpers around them: the box
 * dictionary of a text, a dictionary read from JSON text, "#N" patcher
 * arguments substituted into a box dictionary, and an attribute pasted from
 * a dictionary. The creation shortcuts run on the main thread. */
#ifndef TESSEL_OBJECT_OBJECT_FROMDICTIONARY_H
#define TESSEL_OBJECT_OBJECT_FROMDICTIONARY_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* d is a wrapper whose "box" entry is the box dictionary; it stays the
 * caller's. The new object, or null (a patcher that is not a live object
 * posts a warning). */
TESSEL_API t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d);
TESSEL_API t_object *newobject_fromboxtext(t_object *patcher, const char *text);
/* The formatted text is read as "@name values..." groups. */
TESSEL_API t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...) TESSEL_PRINTF(2, 3);

/* The box dictionary of a box text ("tesselclass" newobj and the text under
 * "text"; a text beginning with "newobj" is read as attribute groups), new,
 * owned by the caller; null when none can be made. */
TESSEL_API t_dictionary *dictionary_fromboxtext(const char *boxtext);
/* A new dictionary from JSON text whose top value is an object, or null. */
TESSEL_API t_dictionary *dictionary_newfromjson(const char *json);

/* Substitutes "#N" arguments into the entry in place. With out parameters,
 * 1 and a new block (sysmem_freeptr) of the unsubstituted atoms when that
 * changed the entry's text, else 0 with a null block. */
TESSEL_API t_atom_long dictionary_getatoms_substargs(t_dictionary *d, t_symbol *key, t_atom_long argc, t_atom *argv,
                                                     t_atom_long *outc, t_atom **outv);
/* Sets the attribute from the entry of its name, or else from the first
 * entry whose value fits the attribute's current one: the setter's result,
 * or -1 when nothing fits. */
TESSEL_API t_max_err dictionary_pasteattr(t_dictionary *d, t_object *obj, t_symbol *attrname);

TESSEL_END_DECLS

#endif
