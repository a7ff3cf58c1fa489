/* Typed call families: every operation that takes a count and atoms, with
 * its atoms made another way: from a format string (_format), an object's
 * value (_objval), another object's attribute value (_attrval), a binbuf
 * (_binbuf) or a text to parse (_parse); and the forms that take plain
 * values or arrays in place of atoms. The atoms made are freed after the
 * call. A method function called directly has the form
 * fn(first argument, selector, count, atoms, result atom). */
#ifndef TESSEL_OBJECT_TYPED_CALL_FAMILY_H
#define TESSEL_OBJECT_TYPED_CALL_FAMILY_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Object creation (object_new_typed); the new object or null. */
TESSEL_API void *object_new_format(t_symbol *name_space, t_symbol *classname, const char *fmt, ...);
TESSEL_API void *object_new_objval(t_symbol *name_space, t_symbol *classname, t_object *obj);
TESSEL_API void *object_new_attrval(t_symbol *name_space, t_symbol *classname, t_symbol *attrname, t_object *obj);
TESSEL_API void *object_new_binbuf(t_symbol *name_space, t_symbol *classname, void *buf);
TESSEL_API void *object_new_parse(t_symbol *name_space, t_symbol *classname, const char *parsestr);

/* Attribute objects of the class "attribute" holding the value given (a
 * symbol attribute made without atoms holds the empty symbol). */
TESSEL_API t_object *attribute_new_atoms(const char *name, t_symbol *type, int32_t flags, t_atom_long ac,
                                         t_atom *av);
TESSEL_API t_object *attribute_new_format(const char *name, t_symbol *type, int32_t flags, const char *fmt, ...);
TESSEL_API t_object *attribute_new_objval(const char *name, t_symbol *type, int32_t flags, t_object *obj);
TESSEL_API t_object *attribute_new_attrval(const char *name, t_symbol *type, int32_t flags, t_symbol *attrname,
                                           t_object *obj);
TESSEL_API t_object *attribute_new_binbuf(const char *name, t_symbol *type, int32_t flags, void *buf);
TESSEL_API t_object *attribute_new_parse(const char *name, t_symbol *type, int32_t flags, const char *parsestr);

/* Setting attributes (object_attr_setvalueof). */
TESSEL_API t_max_err object_attr_setformat(void *x, t_symbol *s, const char *fmt, ...);
TESSEL_API t_max_err object_attr_setobjval(void *x, t_symbol *s, t_object *obj);
TESSEL_API t_max_err object_attr_setattrval(void *x, t_symbol *s, t_symbol *attrname, t_object *obj);
TESSEL_API t_max_err object_attr_setbinbuf(void *x, t_symbol *s, void *buf);
TESSEL_API t_max_err object_attr_setparse(void *x, t_symbol *s, const char *parsestr);

/* Methods by selector (object_method_typed). The result atom comes before
 * the format, since the format's values follow it. */
TESSEL_API t_max_err object_method_format(void *x, t_symbol *s, t_atom *rv, const char *fmt, ...);
TESSEL_API t_max_err object_method_objval(void *x, t_symbol *s, t_object *obj, t_atom *rv);
TESSEL_API t_max_err object_method_attrval(void *x, t_symbol *s, t_symbol *attrname, t_object *obj, t_atom *rv);
TESSEL_API t_max_err object_method_binbuf(void *x, t_symbol *s, void *buf, t_atom *rv);
TESSEL_API t_max_err object_method_parse(void *x, t_symbol *s, const char *parsestr, t_atom *rv);

/* Method functions called directly; -2 for a null function. */
TESSEL_API t_max_err call_method_typed(method m, void *x, t_symbol *s, t_atom_long ac, t_atom *av, t_atom *rv);
TESSEL_API t_max_err call_method_format(method m, void *x, t_symbol *s, t_atom *rv, const char *fmt, ...);
TESSEL_API t_max_err call_method_objval(method m, void *x, t_symbol *s, t_object *obj, t_atom *rv);
TESSEL_API t_max_err call_method_attrval(method m, void *x, t_symbol *s, t_symbol *attrname, t_object *obj,
                                         t_atom *rv);
TESSEL_API t_max_err call_method_binbuf(method m, void *x, t_symbol *s, void *buf, t_atom *rv);
TESSEL_API t_max_err call_method_parse(method m, void *x, t_symbol *s, const char *parsestr, t_atom *rv);

/* One value by selector: resolved like a typed message (a null selector
 * means "list") and called with the one atom. -1 with the warning "method
 * %s called on invalid object" for an object that is not valid. */
TESSEL_API t_max_err object_method_long(void *x, t_symbol *s, t_atom_long v, t_atom *rv);
TESSEL_API t_max_err object_method_float(void *x, t_symbol *s, float v, t_atom *rv);
TESSEL_API t_max_err object_method_double(void *x, t_symbol *s, double v, t_atom *rv);
TESSEL_API t_max_err object_method_char(void *x, t_symbol *s, uint8_t v, t_atom *rv);
TESSEL_API t_max_err object_method_sym(void *x, t_symbol *s, t_symbol *v, t_atom *rv);
TESSEL_API t_max_err object_method_obj(void *x, t_symbol *s, t_object *v, t_atom *rv);

/* Arrays by selector (object_method_typed). */
TESSEL_API t_max_err object_method_long_array(void *x, t_symbol *s, t_atom_long ac, t_atom_long *vals, t_atom *rv);
TESSEL_API t_max_err object_method_float_array(void *x, t_symbol *s, t_atom_long ac, float *vals, t_atom *rv);
TESSEL_API t_max_err object_method_double_array(void *x, t_symbol *s, t_atom_long ac, double *vals, t_atom *rv);
TESSEL_API t_max_err object_method_char_array(void *x, t_symbol *s, t_atom_long ac, uint8_t *vals, t_atom *rv);
TESSEL_API t_max_err object_method_sym_array(void *x, t_symbol *s, t_atom_long ac, t_symbol **vals, t_atom *rv);
TESSEL_API t_max_err object_method_obj_array(void *x, t_symbol *s, t_atom_long ac, t_object **vals, t_atom *rv);

/* One value and arrays to a method function; -2 for a null function. */
TESSEL_API t_max_err call_method_long(method m, void *x, t_symbol *s, t_atom_long v, t_atom *rv);
TESSEL_API t_max_err call_method_float(method m, void *x, t_symbol *s, float v, t_atom *rv);
TESSEL_API t_max_err call_method_double(method m, void *x, t_symbol *s, double v, t_atom *rv);
TESSEL_API t_max_err call_method_char(method m, void *x, t_symbol *s, uint8_t v, t_atom *rv);
TESSEL_API t_max_err call_method_sym(method m, void *x, t_symbol *s, t_symbol *v, t_atom *rv);
TESSEL_API t_max_err call_method_obj(method m, void *x, t_symbol *s, t_object *v, t_atom *rv);
TESSEL_API t_max_err call_method_long_array(method m, void *x, t_symbol *s, t_atom_long ac, t_atom_long *vals,
                                            t_atom *rv);
TESSEL_API t_max_err call_method_float_array(method m, void *x, t_symbol *s, t_atom_long ac, float *vals,
                                             t_atom *rv);
TESSEL_API t_max_err call_method_double_array(method m, void *x, t_symbol *s, t_atom_long ac, double *vals,
                                              t_atom *rv);
TESSEL_API t_max_err call_method_char_array(method m, void *x, t_symbol *s, t_atom_long ac, uint8_t *vals,
                                            t_atom *rv);
TESSEL_API t_max_err call_method_sym_array(method m, void *x, t_symbol *s, t_atom_long ac, t_symbol **vals,
                                           t_atom *rv);
TESSEL_API t_max_err call_method_obj_array(method m, void *x, t_symbol *s, t_atom_long ac, t_object **vals,
                                           t_atom *rv);

TESSEL_END_DECLS

#endif
