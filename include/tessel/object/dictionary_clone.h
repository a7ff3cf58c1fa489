/* Copying between dictionaries. Every copy walks the source in key order:
 * keys new to the destination are appended in the source's order, a key it
 * already has keeps its place and takes the new value. Owned objects are
 * cloned ("object_clone"); an object that cannot be cloned leaves a null
 * object under its key. A caller that needs a consistent snapshot of a
 * source other threads change holds its transaction lock around the copy. */
#ifndef TESSEL_OBJECT_DICTIONARY_CLONE_H
#define TESSEL_OBJECT_DICTIONARY_CLONE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _dictionary_entry t_dictionary_entry;

/* A new deep copy (an empty dictionary for null), or null. */
TESSEL_API t_dictionary *dictionary_clone(t_dictionary *d);
/* Clears dest, then copies every entry: 0, -1 for null or src == dest. */
TESSEL_API t_max_err dictionary_clone_to_existing(t_dictionary *src, t_dictionary *dest);
/* Copies every entry without clearing dest: 0, -1 for null or src == dest. */
TESSEL_API t_max_err dictionary_merge_to_existing(t_dictionary *src, t_dictionary *dest);
/* Copies the entries whose keys dest lacks. */
TESSEL_API t_max_err dictionary_copyunique(t_dictionary *dest, t_dictionary *src);
/* Copies the entries whose keys are in the null-terminated array. */
TESSEL_API t_max_err dictionary_copyentries(t_dictionary *src, t_dictionary *dest, t_symbol **keys);

/* The per-entry steps, in the shape dictionary_funall and linklist_funall
 * call; data is the destination dictionary. */
TESSEL_API void dictionary_clone_cb(t_dictionary_entry *e, void *dest);
TESSEL_API void dictionary_copyunique_cb(t_dictionary_entry *e, void *dest);

/* Copies into dest the class defaults it lacks: the prototype with the
 * overrides of the patcher being built, in the legacy defaults when that
 * patcher was saved with the older interface. */
TESSEL_API t_max_err dictionary_copyunique_defaults(t_dictionary *dest, t_class *c);

TESSEL_END_DECLS

#endif
