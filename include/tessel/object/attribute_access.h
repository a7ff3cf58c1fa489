/* Attribute access through objects: finding an object's attribute (its own
 * table, its class's, or the class's "attr_get"), whether a selector names an
 * attribute getter ("get" and the name) or setter (the name), setting and
 * getting values as atoms or as typed values, listing, touching and
 * freezing attributes, and the object's attribute lock. */
#ifndef TESSEL_OBJECT_ATTRIBUTE_ACCESS_H
#define TESSEL_OBJECT_ATTRIBUTE_ACCESS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API t_object *object_attr_get(void *x, t_symbol *attrname);
/* The accessor for the selector, or null; *attr receives the attribute and
 * *get is 1 for a getter, 0 for a setter. */
TESSEL_API method object_attr_method(t_object *x, t_symbol *methodname, t_object **attr, int64_t *get);
TESSEL_API method class_attr_method(t_class *c, t_symbol *methodname, t_object **attr, int64_t *get);
/* Sets through the attribute's setter (marking it set since creation) and
 * notifies "attr_modified"; the setter's result, or -1. */
TESSEL_API t_max_err object_attr_setvalueof(void *x, t_symbol *s, t_atom_long argc, t_atom *argv);
/* Gets through the attribute's getter (the getter protocol of attribute.h). */
TESSEL_API t_max_err object_attr_getvalueof(void *x, t_symbol *s, t_atom_long *argc, t_atom **argv);
/* The getter entry of typed dispatch: gets the attribute named by the
 * selector after "get" and sends it out of the object's "dumpout". */
TESSEL_API t_max_err object_attr_getdump(void *x, t_symbol *s, t_atom_long argc, t_atom *argv);
TESSEL_API void *object_attr_usercanset(void *x, t_symbol *s);
/* The attribute names, class ones first, in a new block the caller frees. */
TESSEL_API t_max_err object_attr_getnames(void *x, t_atom_long *argc, t_symbol ***argv);
TESSEL_API t_max_err object_attr_touch(void *x, t_symbol *attrname);
TESSEL_API t_max_err object_attr_touch_parse(void *x, const char *attrnames);
TESSEL_API t_max_err object_attr_setfrozen(void *x, t_symbol *attrname, int32_t on);
/* The object that holds the attribute's storage (its "attr_gettarget"
 * answer, or the object itself). */
TESSEL_API void *object_attr_gettarget(void *x, t_symbol *attrname);
/* Replaces the dollar arguments (marker c) in the atoms by the values of
 * the "arguments" attribute of the object's patcher; -1 without a patcher. */
TESSEL_API t_max_err object_replaceargs(void *x, t_atom_long argc, t_atom *argv, char c, char keep);
TESSEL_API t_max_err object_attr_lock(void *x);
TESSEL_API t_max_err object_attr_unlock(void *x);

/* Typed accessors. */
TESSEL_API t_max_err object_attr_setlong(void *x, t_symbol *s, t_atom_long c);
TESSEL_API t_max_err object_attr_setfloat(void *x, t_symbol *s, double c);
TESSEL_API t_max_err object_attr_setsym(void *x, t_symbol *s, t_symbol *c);
TESSEL_API t_max_err object_attr_setobj(void *x, t_symbol *s, void *o);
TESSEL_API t_max_err object_attr_setchar(void *x, t_symbol *s, uint8_t c);
TESSEL_API t_atom_long object_attr_getlong(void *x, t_symbol *s);
TESSEL_API double object_attr_getfloat(void *x, t_symbol *s);
TESSEL_API t_symbol *object_attr_getsym(void *x, t_symbol *s);
TESSEL_API void *object_attr_getobj(void *x, t_symbol *s);
TESSEL_API uint8_t object_attr_getchar(void *x, t_symbol *s);
TESSEL_API t_max_err object_attr_setlong_array(void *x, t_symbol *s, t_atom_long count, t_atom_long *vals);
TESSEL_API t_max_err object_attr_setfloat_array(void *x, t_symbol *s, t_atom_long count, float *vals);
TESSEL_API t_max_err object_attr_setdouble_array(void *x, t_symbol *s, t_atom_long count, double *vals);
TESSEL_API t_max_err object_attr_setsym_array(void *x, t_symbol *s, t_atom_long count, t_symbol **vals);
TESSEL_API t_max_err object_attr_setchar_array(void *x, t_symbol *s, t_atom_long count, const uint8_t *vals);
/* Copy at most `max` values; the result is the attribute's whole count. */
TESSEL_API t_atom_long object_attr_getlong_array(void *x, t_symbol *s, t_atom_long max, t_atom_long *vals);
TESSEL_API t_atom_long object_attr_getfloat_array(void *x, t_symbol *s, t_atom_long max, float *vals);
TESSEL_API t_atom_long object_attr_getdouble_array(void *x, t_symbol *s, t_atom_long max, double *vals);
TESSEL_API t_atom_long object_attr_getsym_array(void *x, t_symbol *s, t_atom_long max, t_symbol **vals);
TESSEL_API t_atom_long object_attr_getchar_array(void *x, t_symbol *s, t_atom_long max, uint8_t *vals);

TESSEL_END_DECLS

#endif
