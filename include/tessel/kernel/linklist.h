/* Linked lists: ordered lists of pointer-sized elements, each list an object
 * of the nobox class "linklist" with its own lock. Elements are owned by the
 * list according to COLLFLAG bits; iterations release the lock around every
 * call, so the called code may insert into or delete from the same list. */
#ifndef TESSEL_KERNEL_LINKLIST_H
#define TESSEL_KERNEL_LINKLIST_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A comparison or match: nonzero (low 32 bits) means "yes". */
typedef t_atom_long (*t_cmpfn)(void *a, void *b);

TESSEL_API t_linklist *linklist_new(void);
TESSEL_API void linklist_chuck(t_linklist *x);
TESSEL_API void linklist_clear(t_linklist *x);

TESSEL_API t_atom_long linklist_append(t_linklist *x, void *o);
TESSEL_API t_atom_long linklist_insertindex(t_linklist *x, void *o, t_atom_long index);
TESSEL_API t_atom_long linklist_insert_sorted(t_linklist *x, void *o, t_cmpfn cmpfn);
TESSEL_API t_llelem *linklist_insertbeforeobjptr(t_linklist *x, void *o, void *objptr);
TESSEL_API t_llelem *linklist_insertafterobjptr(t_linklist *x, void *o, void *objptr);
TESSEL_API t_llelem *linklist_movebeforeobjptr(t_linklist *x, void *o, void *objptr);
TESSEL_API t_llelem *linklist_moveafterobjptr(t_linklist *x, void *o, void *objptr);
TESSEL_API t_atom_long linklist_append_unique(t_linklist *x, void *o);

TESSEL_API void *linklist_getindex(t_linklist *x, t_atom_long index);
TESSEL_API t_atom_long linklist_getsize(t_linklist *x);
TESSEL_API t_atom_long linklist_objptr2index(t_linklist *x, void *p);
TESSEL_API t_atom_long linklist_last(t_linklist *x, void **item);
TESSEL_API t_atom_long linklist_next(t_linklist *x, void *p, void **next);
TESSEL_API t_atom_long linklist_prev(t_linklist *x, void *p, void **prev);
TESSEL_API t_atom_long linklist_makearray(t_linklist *x, void **a, t_atom_long max);
TESSEL_API t_atom_long linklist_toatoms(t_linklist *x, t_atom *av, t_atom_long max);

/* Removal. A removal asked for during an iteration takes the element out at
 * once (count, indexes, and its freeing by the flags); only the node's memory
 * waits until the last running iteration of the list ends. */
TESSEL_API t_atom_long linklist_deleteindex(t_linklist *x, t_atom_long index);
TESSEL_API t_atom_long linklist_chuckindex(t_linklist *x, t_atom_long index);
TESSEL_API t_atom_long linklist_deleteobject(t_linklist *x, void *o);
TESSEL_API t_atom_long linklist_chuckobject(t_linklist *x, void *o);
TESSEL_API t_atom_long linklist_chuckptr(t_linklist *x, t_llelem *p);
TESSEL_API t_atom_long linklist_deleterun(t_linklist *x, void **run);
TESSEL_API t_atom_long linklist_substitute(t_linklist *x, void *p, void *newp);

/* Iteration: fun(element, data). */
TESSEL_API t_atom_long linklist_funall(t_linklist *x, method fun, void *arg);
TESSEL_API t_atom_long linklist_funall_break(t_linklist *x, method fun, void *arg);
TESSEL_API t_atom_long linklist_funindex(t_linklist *x, t_atom_long index, method fun, void *arg);
TESSEL_API void *(linklist_methodall)(t_linklist *x, t_symbol *s, ...);
TESSEL_API void *linklist_methodall_imp(void *x, void *sym, void *p1, void *p2, void *p3, void *p4, void *p5,
                                        void *p6, void *p7, void *p8);
TESSEL_API void *(linklist_methodindex)(t_linklist *x, t_atom_long i, t_symbol *s, ...);
TESSEL_API void *linklist_methodindex_imp(void *x, void *i, void *s, void *p1, void *p2, void *p3, void *p4,
                                          void *p5, void *p6, void *p7, void *p8);
TESSEL_API t_atom_long linklist_prune(t_linklist *x, t_cmpfn fun, void *arg, t_atom_long flags);

/* Search: match(element, data). */
TESSEL_API t_atom_long linklist_findfirst(t_linklist *x, void **o, t_cmpfn cmpfn, void *cmpdata);
TESSEL_API void linklist_findall(t_linklist *x, t_linklist **out, t_cmpfn cmpfn, void *cmpdata);
TESSEL_API t_atom_long linklist_findkey(t_linklist *x, void *key, void **entry);
TESSEL_API t_atom_long linklist_match(void *a, void *b);

/* Order. */
TESSEL_API t_atom_long linklist_sort(t_linklist *x, t_cmpfn cmpfn);
TESSEL_API void linklist_reverse(t_linklist *x);
TESSEL_API void linklist_rotate(t_linklist *x, t_atom_long n);
TESSEL_API void linklist_shuffle(t_linklist *x);
TESSEL_API void linklist_swap(t_linklist *x, t_atom_long a, t_atom_long b);
TESSEL_API t_atom_long linklist_isordered_tabs(t_linklist *x);

/* Flags and state. */
TESSEL_API void linklist_readonly(t_linklist *x, int32_t readonly);
TESSEL_API void linklist_flags(t_linklist *x, int32_t flags);
TESSEL_API int32_t linklist_getflags(t_linklist *x);
TESSEL_API void linklist_objptrflags(t_linklist *x, void *p, int32_t flags);
TESSEL_API int32_t linklist_getobjptrflags(t_linklist *x, void *p);
TESSEL_API t_atom_long linklist_isiterating(t_linklist *x);

/* The method calls over every element or one element pad their words to
 * eight, as object_method does; the functions remain for callers that pass
 * all eight themselves. */
#define linklist_methodall(x, ...) TESSEL_LINKLIST_METHODALL_(x, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define TESSEL_LINKLIST_METHODALL_(x, s, ...) linklist_methodall_imp((x), (void *)(s), TESSEL_EIGHT_WORDS_(__VA_ARGS__))
#define linklist_methodindex(x, i, ...) TESSEL_LINKLIST_METHODINDEX_(x, i, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define TESSEL_LINKLIST_METHODINDEX_(x, i, s, ...)                                                               \
    linklist_methodindex_imp((x), (void *)(intptr_t)(i), (void *)(s), TESSEL_EIGHT_WORDS_(__VA_ARGS__))

TESSEL_END_DECLS

#endif
