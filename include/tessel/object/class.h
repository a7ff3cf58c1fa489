/* Classes: declared with class_new, class_addmethod and class_addattr, and
 * published with class_register into a namespace ("box" for objects that can
 * stand in a patcher box, "nobox" for everything else). */
#ifndef TESSEL_OBJECT_CLASS_H
#define TESSEL_OBJECT_CLASS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Class flags. */
enum {
    CLASS_FLAG_BOX = 0x1,
    CLASS_FLAG_POLYGLOT = 0x2, /* never defined by name; see the class model */
    CLASS_FLAG_NEWDICTIONARY = 0x4,
    CLASS_FLAG_METHODOBJECTS_ONLY = 0x8,
    CLASS_FLAG_UIOBJECT = 0x10,
    CLASS_FLAG_ALIAS = 0x20,
    CLASS_FLAG_DO_NOT_PARSE_ATTR_ARGS = 0x80,
    CLASS_FLAG_DO_NOT_ZERO = 0x100,
    CLASS_FLAG_NOATTRIBUTES = 0x10000,
    CLASS_FLAG_PARAMETER = 0x40000,
    CLASS_FLAG_OBJECT_METHODS = 0x100000
};

/* Declaration. The constructor's and methods' argument types are zero-ended
 * lists of ATOMTYPE codes. The first type is a full int: a variadic
 * function cannot start its list after a parameter that promotes. */
TESSEL_API t_class *class_new(const char *name, method mnew, method mfree, int32_t size, method mmenu, int32_t type,
                              ...);
TESSEL_API t_max_err class_addmethod(t_class *c, method m, const char *name, ...);
TESSEL_API t_max_err class_addattr(t_class *c, t_object *attr);
TESSEL_API t_object *class_attr_get(t_class *c, t_symbol *attrname);
TESSEL_API t_max_err class_register(t_symbol *name_space, t_class *c);
TESSEL_API t_max_err class_addtypedwrapper(t_class *c, method m, const char *name, ...);
TESSEL_API t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s);
TESSEL_API t_messlist *object_typedwrapper_get(t_object *x, t_symbol *s);
TESSEL_API void class_noinlet(t_class **c);
TESSEL_API void class_obexoffset_set(t_class *c, int32_t offset);
TESSEL_API int32_t class_obexoffset_get(t_class *c);

/* Lookup. A null namespace means "nobox". class_findbyname may load a
 * plug-in file of the name; class_getifloaded never loads. */
TESSEL_API t_class *class_findbyname(t_symbol *name_space, t_symbol *classname);
TESSEL_API t_class *class_getifloaded(t_symbol *name_space, t_symbol *classname);
TESSEL_API t_class *class_findbyname_casefree(t_symbol *name_space, t_symbol *classname);
TESSEL_API t_class *class_getifloaded_casefree(t_symbol *name_space, t_symbol *classname);
TESSEL_API t_hashtab *class_namespace_findorcreate(t_symbol *name_space);
TESSEL_API t_symbol *class_namespace(t_class *c);
TESSEL_API t_symbol *object_namespace(t_object *x);
TESSEL_API t_symbol *class_nameget(t_class *c);
TESSEL_API int32_t class_is_box(t_class *c);
TESSEL_API int32_t class_is_ui(t_class *c);
TESSEL_API t_messlist *class_messlist_lookup(t_class *c, t_symbol *s);
TESSEL_API t_messlist *class_mess(t_class *c, t_symbol *s);
TESSEL_API method class_method(t_class *c, t_symbol *s);
TESSEL_API int32_t class_clonable(t_class *c);
TESSEL_API int32_t object_clonable(t_object *x);
/* 0 when a plug-in file of the class name was found and loaded, else -1. */
TESSEL_API t_max_err class_loadbyname(t_symbol *classname);

/* Copies and aliases share the tables of their source class. */
TESSEL_API t_max_err class_alias(t_class *c, t_symbol *aliasname);
TESSEL_API t_max_err class_copy(t_symbol *src_name_space, t_symbol *src_classname, t_symbol *dst_name_space,
                                t_symbol *dst_classname);
TESSEL_API t_max_err class_free(t_class *c);

TESSEL_END_DECLS

#endif
