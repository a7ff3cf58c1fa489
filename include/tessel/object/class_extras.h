/* Class extras: a symbol-keyed table beside each class record that any
 * subsystem may extend; on it the sticky values (attributes copied onto
 * every method or attribute declared while they are in force, categories
 * "sticky_method" and "sticky_attr"), adornments (per-class records of other
 * subsystems, keyed by their class name), the folder a class was loaded
 * from, the generated attribute-dump messages and the class prototype. */
#ifndef TESSEL_OBJECT_CLASS_EXTRAS_H
#define TESSEL_OBJECT_CLASS_EXTRAS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Values stored with flags 0 are owned by the table (freed when replaced). */
TESSEL_API t_max_err class_extra_store(t_class *c, t_symbol *s, t_object *o);
TESSEL_API t_max_err class_extra_storeflags(t_class *c, t_symbol *s, t_object *o, int32_t flags);
TESSEL_API void *class_extra_lookup(t_class *c, t_symbol *s);

/* Sticky values: the value (owned) under `name` in the category's table.
 * Clearing with a null name or "all" removes the whole category. */
TESSEL_API t_max_err class_sticky(t_class *c, t_symbol *category, t_symbol *name, t_object *value);
TESSEL_API t_max_err class_sticky_clear(t_class *c, t_symbol *category, t_symbol *name);
/* Adds a clone of every attribute in the table to the object. */
TESSEL_API t_max_err object_attrhash_apply(t_object *x, t_hashtab *attrhash);

/* Adornments: one owned record per adornment class name. */
TESSEL_API t_max_err class_addadornment(t_class *c, t_object *o);
TESSEL_API void *class_adornment_get(t_class *c, t_symbol *classname);

/* The path identifier of the folder the class's file was loaded from. */
TESSEL_API t_max_err class_setpath(t_class *c, t_pathid path);
TESSEL_API t_pathid class_getpath(t_class *c);
/* 1 when a class of that name is loaded in "box" (it is not loaded here)
 * and came from a plug-in file (its "filevolume" is non-zero), else 0. */
TESSEL_API int32_t class_box_fromfile(t_symbol *classname);

/* Adds "get" and the name, for each attribute users can get, as a message
 * that sends the attribute's value out of the object's "dumpout"; -1 when
 * the class has no attributes. */
TESSEL_API t_max_err class_dumpout_wrap(t_class *c);

/* The class prototype: the dictionary of the attributes' defaults, made on
 * first use (class extra "prototype"); a copy of it (empty for a class
 * without one); and the filling of it from each attribute's "default" or
 * "defaultname", which registration runs. */
TESSEL_API t_dictionary *dictionary_prototypefromclass(t_class *c);
TESSEL_API t_dictionary *class_cloneprototype(t_class *c);
TESSEL_API t_max_err class_buildprototype(t_class *c);

TESSEL_END_DECLS

#endif
