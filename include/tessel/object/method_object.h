/* Method objects, subclassing and references. Every message of a class is
 * also a method object (class "method_object"), so that it can carry
 * attributes of its own ("derived", "overridden", documentation marks) and
 * be found by hash in large classes. On top of them: single inheritance
 * between classes, calls to the current or the inherited implementation of
 * a message, construction through the superclass's constructor, and the
 * "object_reference" class that forwards every message it does not answer
 * to the object it refers to. */
#ifndef TESSEL_OBJECT_METHOD_OBJECT_H
#define TESSEL_OBJECT_METHOD_OBJECT_H

#include "tessel/kernel/types.h"
#include "tessel/object/object.h"

TESSEL_BEGIN_DECLS

typedef struct _method_object t_method_object;

/* Argument types: a zero-ended list of ATOMTYPE codes, at most 7 taken. A
 * null function or name makes an empty method object. */
TESSEL_API t_method_object *method_object_new(method m, const char *name, ...);
TESSEL_API t_method_object *method_object_new_messlist(t_messlist *m);
TESSEL_API void method_object_free(t_method_object *x);
TESSEL_API t_messlist *method_object_getmesslist(t_method_object *x);
TESSEL_API void method_object_setmesslist(t_method_object *x, t_messlist *m);
TESSEL_API method method_object_getmethod(t_method_object *x);
TESSEL_API void method_object_setmethod(t_method_object *x, method m);
TESSEL_API t_symbol *method_object_getname(t_method_object *x);
TESSEL_API void method_object_setname(t_method_object *x, t_symbol *s);

/* From the class's method table (null before the class is registered); for
 * an object, its own method object first. */
TESSEL_API t_method_object *class_getmethod_object(t_class *c, t_symbol *methodname);
TESSEL_API t_method_object *object_getmethod_object(t_object *x, t_symbol *methodname);

/* Makes `sub` inherit from `super`: flags, constructor and free function
 * when it has none, every message (marked "derived") and every attribute. */
TESSEL_API t_max_err class_subclass(t_class *superclass, t_class *subclass);

/* The implementation of the selector in the class whose method runs (the
 * object's class outside a superclass method), or in its superclass. Each
 * takes eight word arguments; the macros pad a call to eight. */
TESSEL_API void *object_this_method_imp(t_object *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                                        void *p6, void *p7, void *p8);
TESSEL_API void *object_super_method_imp(t_object *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                                         void *p6, void *p7, void *p8);
/* The object made by the superclass's constructor, allocated as the
 * subclass; null for a class without a superclass. */
TESSEL_API void *class_super_construct_imp(t_class *c, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                                           void *p7, void *p8);
TESSEL_API void *(object_this_method)(t_object *x, t_symbol *s, ...);
TESSEL_API void *(object_super_method)(t_object *x, t_symbol *s, ...);
TESSEL_API void *(class_super_construct)(t_class *c, ...);

#define object_this_method(x, ...) TESSEL_OBJECT_THIS_METHOD_(x, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define TESSEL_OBJECT_THIS_METHOD_(x, s, ...) object_this_method_imp((x), (s), TESSEL_EIGHT_WORDS_(__VA_ARGS__))
#define object_super_method(x, ...) TESSEL_OBJECT_SUPER_METHOD_(x, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define TESSEL_OBJECT_SUPER_METHOD_(x, s, ...) object_super_method_imp((x), (s), TESSEL_EIGHT_WORDS_(__VA_ARGS__))
#define class_super_construct(...) TESSEL_CLASS_SUPER_CONSTRUCT_(__VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define TESSEL_CLASS_SUPER_CONSTRUCT_(c, ...) class_super_construct_imp((c), TESSEL_EIGHT_WORDS_(__VA_ARGS__))

TESSEL_END_DECLS

#endif
