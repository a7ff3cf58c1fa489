/* Objects: allocated for a class, made by class name, called by selector
 * (with word arguments or typed atoms) and freed in a fixed order. */
#ifndef TESSEL_OBJECT_OBJECT_H
#define TESSEL_OBJECT_OBJECT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Creation. */
TESSEL_API void *object_alloc(t_class *c);
TESSEL_API void *(object_new)(t_symbol *name_space, t_symbol *classname, ...);
TESSEL_API void *object_new_imp(t_symbol *name_space, t_symbol *classname, void *p1, void *p2, void *p3, void *p4,
                                void *p5, void *p6, void *p7, void *p8);
TESSEL_API void *object_new_typed(t_symbol *name_space, t_symbol *classname, int64_t argc, t_atom *argv);
TESSEL_API void *object_new_typed_imp(t_symbol *name_space, t_symbol *classname, int64_t argc, t_atom *argv,
                                      int32_t flags);
TESSEL_API t_dictionary *object_dictionaryarg(int64_t argc, t_atom *argv);
TESSEL_API t_dictionary *object_dictionary_fromnewargs(t_object *patcher, t_class *c, int64_t argc, t_atom *argv,
                                                       int32_t flags, int32_t *made_here);
TESSEL_API void object_zero(void *x);

/* Freeing: freeobject drops one reference and tears the object down when
 * it was the last; object_free refuses a null object. */
TESSEL_API void freeobject(t_object *x);
TESSEL_API t_max_err object_free(void *x);

/* Calls. */
TESSEL_API void *(object_method)(void *x, t_symbol *s, ...);
TESSEL_API void *object_method_imp(void *x, void *sym, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                                   void *p7, void *p8);
TESSEL_API t_max_err object_method_typed(void *x, t_symbol *s, int64_t argc, t_atom *argv, t_atom *rv);
TESSEL_API t_max_err object_method_typedfun(void *x, t_messlist *m, t_symbol *s, int64_t argc, t_atom *argv,
                                            t_atom *rv);
TESSEL_API t_max_err attr_typedfun_set(void *x, t_object *attr, int64_t argc, t_atom *argv);
TESSEL_API method object_getmethod(void *x, t_symbol *s);
TESSEL_API t_messlist *object_mess(t_object *x, t_symbol *s);
TESSEL_API void *object_method_direct_getobject(t_object *x, t_symbol *s);
TESSEL_API method object_method_direct_getmethod(t_object *x, t_symbol *s);

/* Values and clones. */
TESSEL_API t_max_err object_setvalueof(t_object *x, int64_t argc, t_atom *argv);
TESSEL_API t_max_err object_getvalueof(t_object *x, int64_t *argc, t_atom **argv);
TESSEL_API t_max_err object_setvalueof_ext(t_object *x, int64_t argc, t_atom *argv, void *extra);
TESSEL_API t_max_err object_getvalueof_ext(t_object *x, int64_t *argc, t_atom **argv, void *extra);
TESSEL_API t_object *object_clone(t_object *x);
TESSEL_API t_object *object_clone_generic(t_object *x);

/* Class of an object. */
TESSEL_API t_class *object_class(void *x);
TESSEL_API t_symbol *object_classname(void *x);
TESSEL_API int32_t object_classname_compare(void *x, t_symbol *name);

/* Ready-made methods. */
TESSEL_API void *method_true(void *x);
TESSEL_API void *method_false(void *x);
TESSEL_API void object_method_obsolete(t_object *x, t_symbol *s, int64_t argc, t_atom *argv);
TESSEL_API t_max_err object_attr_obsolete_setter(t_object *x, t_object *attr, int64_t argc, t_atom *argv);
TESSEL_API t_max_err object_attr_obsolete_getter(t_object *x, t_object *attr, int64_t *argc, t_atom **argv);

/* Posting a symbol's text for an object; from another thread the post is
 * made on the main thread. */
TESSEL_API void post_sym(t_object *x, t_symbol *s);
TESSEL_API void error_sym(t_object *x, t_symbol *s);
/* The symbol without its surrounding double quotes, when it has them. */
TESSEL_API t_symbol *symbol_unquote(t_symbol *s);

/* object_method and object_new take up to eight word arguments after the
 * selector or class name. A variadic callee cannot know how many were
 * passed, so these macros pad every call to exactly eight words and call the
 * fixed-argument forms; the functions of the same names remain for callers
 * that cannot use the macros, and must then pass all eight. */
#define object_method(x, ...) TESSEL_OBJECT_METHOD_(x, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define TESSEL_OBJECT_METHOD_(x, s, ...) object_method_imp((x), (void *)(s), TESSEL_EIGHT_WORDS_(__VA_ARGS__))
#define object_new(ns, ...) TESSEL_OBJECT_NEW_(ns, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define TESSEL_OBJECT_NEW_(ns, name, ...) object_new_imp((ns), (name), TESSEL_EIGHT_WORDS_(__VA_ARGS__))

TESSEL_END_DECLS

#endif
