/* Named dictionaries: dictionaries registered in the namespace "dictionary"
 * so that objects can pass them by name. Every user of a name holds one
 * registration count (taken by registering the name again or by a retaining
 * lookup, given back with dictobj_release); the dictionary is freed when the
 * last count goes. Also the conversions between dictionaries and atoms
 * ("key : value ... key : { ... }"), the key-path walker of the dict
 * objects, and a structural check against a template. */
#ifndef TESSEL_OBJECT_DICTOBJ_H
#define TESSEL_OBJECT_DICTOBJ_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Registers the dictionary under *name (a null or empty name takes a new
 * unique one, written back). When the name is taken by a dictionary, the
 * one given is freed and the registered one returned with its count raised. */
TESSEL_API t_dictionary *dictobj_register(t_dictionary *d, t_symbol **name);
TESSEL_API t_max_err dictobj_unregister(t_dictionary *d);
/* The named dictionary, retained (release it with dictobj_release), or null. */
TESSEL_API t_dictionary *dictobj_findregistered_retain(t_symbol *name);
/* A new deep copy of the named dictionary, owned by the caller, or null. */
TESSEL_API t_dictionary *dictobj_findregistered_clone(t_symbol *name);
TESSEL_API t_max_err dictobj_release(t_dictionary *d);
TESSEL_API t_symbol *dictobj_namefromptr(t_dictionary *d);

/* Sends the atoms with dictionaries replaced by their names (registering an
 * unnamed one under a unique name) and other objects by placeholders. */
TESSEL_API void dictobj_outlet_atoms(t_outlet *out, t_atom_long argc, t_atom *argv);
/* Replaces an object atom by a symbol: a registered dictionary's reference
 * "obj:dictionary:name", else a placeholder. 1 when replaced. */
TESSEL_API t_atom_long dictobj_atom_safety(t_atom *a);

/* The dictionary as atoms: with *argc nonzero and *argv a kernel block, the
 * caller's block (grown as needed), else a new one. 0, or -1 for no atoms. */
TESSEL_API t_max_err dictobj_dictionarytoatoms(t_dictionary *d, t_atom_long *argc, t_atom **argv);
TESSEL_API t_max_err dictobj_dictionaryfromatoms(t_dictionary **d, t_atom_long argc, const t_atom *argv);
/* Compressed text, JSON text or dict syntax: 0 with a dictionary in *d, -1
 * when none could be made. */
TESSEL_API t_max_err dictobj_dictionaryfromatoms_extended(t_dictionary **d, t_symbol *msg, t_atom_long argc,
                                                          const t_atom *argv);
/* errorstring, when given, holds JSONREADER_ERRORSTRING_SIZE bytes. 0, -2
 * for a null d, the reader's error, or -1. */
TESSEL_API t_max_err dictobj_dictionaryfromstring(t_dictionary **d, const char *str, int32_t str_is_already_json,
                                                  char *errorstring);

/* Walks "a::b::c" from d: *dict receives the dictionary that holds the
 * final key, *key that key; with index (preset to -1 by the caller) a final
 * "[n]" is split off. create makes missing dictionaries on the way. */
TESSEL_API t_max_err dictobj_key_parse(t_object *x, t_dictionary *d, t_atom *akey, int32_t create,
                                       t_dictionary **dict, t_symbol **key, t_int32 *index);
/* 1 when every key of the template is in d with a matching value (a
 * template value "*" takes any value), else 0. */
TESSEL_API t_atom_long dictobj_validate(t_dictionary *templatedict, t_dictionary *d);

TESSEL_END_DECLS

#endif
