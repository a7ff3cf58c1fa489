/* Dictionaries: ordered, symbol-keyed tables of atoms, the in-memory form of
 * every JSON document. A value is one atom; several atoms are stored as an
 * atom array, nested dictionaries and strings as objects, which the
 * dictionary owns unless the entry's flags carry COLLFLAG_REF or
 * COLLFLAG_DATA. Getters hand out pointers into the dictionary, valid until
 * the entry is replaced or removed. */
#ifndef TESSEL_OBJECT_DICTIONARY_H
#define TESSEL_OBJECT_DICTIONARY_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _dictionary_entry t_dictionary_entry;

/* Room the callers of dictionary_get_ex give its error text. */
#define DICTIONARY_ERRORTEXT_SIZE 2048

/* Creation and life. */
TESSEL_API t_dictionary *dictionary_new(void);
TESSEL_API t_max_err dictionary_clear(t_dictionary *d);
TESSEL_API t_max_err dictionary_transaction_lock(t_dictionary *d);
TESSEL_API t_max_err dictionary_transaction_unlock(t_dictionary *d);
/* Calls fun(entry, arg) for every entry in key order, with no lock held:
 * the function may store into or delete from the dictionary. */
TESSEL_API void dictionary_funall(t_dictionary *d, method fun, void *arg);
TESSEL_API t_max_err dictionary_dump(t_dictionary *d, t_atom_long recurse, t_atom_long debugoutput);
/* A new dictionary from formatted "@name values..." text. */
TESSEL_API t_dictionary *dictionary_sprintf(const char *fmt, ...) TESSEL_PRINTF(1, 2);

/* Storing: an existing key keeps its place and gets the new value. */
TESSEL_API t_max_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value);
TESSEL_API t_max_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value);
TESSEL_API t_max_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value);
TESSEL_API t_max_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *value);
TESSEL_API t_max_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value);
TESSEL_API t_max_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value,
                                                   t_atom_long flags);
TESSEL_API t_max_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *value);
TESSEL_API t_max_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *value);
TESSEL_API t_max_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, t_atom_long argc, const t_atom *argv);
TESSEL_API t_max_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, t_atom_long argc,
                                                  const t_atom *argv, t_atom_long flags);
TESSEL_API t_max_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *value);
TESSEL_API t_max_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, void *binbuf);
TESSEL_API t_max_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj);

/* Reading. A string value becomes a symbol the first time a typed getter
 * reads it. */
TESSEL_API t_max_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value);
TESSEL_API t_max_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value);
TESSEL_API t_max_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value);
TESSEL_API t_max_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *value);
TESSEL_API t_max_err dictionary_getatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv);
TESSEL_API t_max_err dictionary_getatoms_ext(t_dictionary *d, t_symbol *key, t_atom_long stringstosymbols,
                                             t_atom_long *argc, t_atom **argv);
TESSEL_API t_max_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv);
TESSEL_API t_max_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value);
TESSEL_API t_max_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **value);
TESSEL_API t_max_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **value);
TESSEL_API t_max_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **value);
/* Key paths "a::b[2]::c"; errtext, when given, receives a message of at
 * most DICTIONARY_ERRORTEXT_SIZE bytes. */
TESSEL_API t_max_err dictionary_get_ex(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv,
                                       char *errtext);
TESSEL_API t_max_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def);
TESSEL_API t_max_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def);
TESSEL_API t_max_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def);
TESSEL_API t_max_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, const char *def);
TESSEL_API t_max_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, t_atom *def);
TESSEL_API t_max_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv,
                                            t_atom *def);
TESSEL_API t_max_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv,
                                             t_atom *def);
TESSEL_API t_max_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj);
TESSEL_API t_atom_long dictionary_getentrycount(t_dictionary *d);
TESSEL_API t_atom_long dictionary_hasentry(t_dictionary *d, t_symbol *key);
TESSEL_API t_atom_long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key);
TESSEL_API t_atom_long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key);
TESSEL_API t_atom_long dictionary_entryisstring(t_dictionary *d, t_symbol *key);
/* Key arrays are kernel blocks; free them with dictionary_freekeys. */
TESSEL_API t_max_err dictionary_getkeys(t_dictionary *d, t_atom_long *numkeys, t_symbol ***keys);
TESSEL_API t_max_err dictionary_getkeys_ordered(t_dictionary *d, t_atom_long *numkeys, t_symbol ***keys);
TESSEL_API void dictionary_freekeys(t_dictionary *d, t_atom_long numkeys, t_symbol **keys);
TESSEL_API t_symbol *dictionary_entry_getkey(t_dictionary_entry *e);
TESSEL_API void dictionary_entry_getvalue(t_dictionary_entry *e, t_atom *value);
TESSEL_API void dictionary_entry_getvalues(t_dictionary_entry *e, t_atom_long *argc, t_atom **argv);

/* Removing: delete frees an owned value, chuck hands it to the caller. */
TESSEL_API t_max_err dictionary_deleteentry(t_dictionary *d, t_symbol *key);
TESSEL_API t_max_err dictionary_chuckentry(t_dictionary *d, t_symbol *key);

TESSEL_END_DECLS

#endif
