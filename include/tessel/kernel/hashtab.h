/* Hash tables: fixed arrays of slots keyed by the address of an interned
 * symbol or by a 64-bit integer, each slot a linked list of entry objects.
 * Tables and entries are objects of the nobox classes "hashtab" and
 * "hashtab_entry". Values are owned by COLLFLAG bits of the table and of
 * each entry. */
#ifndef TESSEL_KERNEL_HASHTAB_H
#define TESSEL_KERNEL_HASHTAB_H

#include "tessel/kernel/linklist.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API t_hashtab *hashtab_new(int32_t slotcount);

TESSEL_API t_max_err hashtab_store(t_hashtab *x, t_symbol *key, t_object *val);
TESSEL_API t_max_err hashtab_storeflags(t_hashtab *x, t_symbol *key, t_object *val, int32_t flags);
TESSEL_API t_max_err hashtab_storesym(t_hashtab *x, t_symbol *key, t_symbol *val);
TESSEL_API t_max_err hashtab_storelong(t_hashtab *x, t_symbol *key, t_atom_long val);
TESSEL_API t_max_err hashtab_store_safe(t_hashtab *x, t_symbol *key, t_object *val);

TESSEL_API t_max_err hashtab_lookup(t_hashtab *x, t_symbol *key, t_object **val);
TESSEL_API t_max_err hashtab_lookupsym(t_hashtab *x, t_symbol *key, t_symbol **val);
TESSEL_API t_max_err hashtab_lookuplong(t_hashtab *x, t_symbol *key, t_atom_long *val);
TESSEL_API t_max_err hashtab_lookupflags(t_hashtab *x, t_symbol *key, t_object **val, int32_t *flags);
TESSEL_API t_max_err hashtab_lookupentry(t_hashtab *x, t_symbol *key, t_hashtab_entry **entry);

TESSEL_API t_max_err hashtab_delete(t_hashtab *x, t_symbol *key);
TESSEL_API t_max_err hashtab_chuckkey(t_hashtab *x, t_symbol *key);
TESSEL_API t_max_err hashtab_clear(t_hashtab *x);
TESSEL_API t_max_err hashtab_chuck(t_hashtab *x);

TESSEL_API t_atom_long hashtab_getsize(t_hashtab *x);
/* All keys: with *kc 0 or *kv null a new block of keys (freed by the caller
 * with sysmem_freeptr), else at most *kc keys into the caller's array. */
TESSEL_API t_max_err hashtab_getkeys(t_hashtab *x, int32_t *kc, t_symbol ***kv);

/* Iterations: fun(entry, data) / fun(value, data); cmpfn(entry a, entry b). */
TESSEL_API t_max_err hashtab_funall(t_hashtab *x, method fun, void *arg);
TESSEL_API t_max_err hashtab_funall_sorted(t_hashtab *x, method fun, void *arg, t_cmpfn cmpfn);
TESSEL_API t_max_err hashtab_objfunall(t_hashtab *x, method fun, void *arg);
TESSEL_API t_max_err(hashtab_methodall)(t_hashtab *x, t_symbol *s, ...);
TESSEL_API t_max_err hashtab_methodall_imp(void *x, void *sym, void *p1, void *p2, void *p3, void *p4, void *p5,
                                           void *p6, void *p7, void *p8);
TESSEL_API t_max_err hashtab_findfirst(t_hashtab *x, void **o, t_cmpfn cmpfn, void *cmpdata);
TESSEL_API t_linklist *hashtab_tolinklist(t_hashtab *x, t_linklist *ll);
/* The entry objects in key order, in a list that does not own them (free it
 * with linklist_chuck); null for an empty table. */
TESSEL_API t_linklist *hashtab_makeentrylist(t_hashtab *x);
TESSEL_API t_max_err hashtab_print(t_hashtab *x);

TESSEL_API void hashtab_readonly(t_hashtab *x, int32_t readonly);
TESSEL_API void hashtab_flags(t_hashtab *x, int32_t flags);
TESSEL_API int32_t hashtab_getflags(t_hashtab *x);
TESSEL_API t_max_err hashtab_keyflags(t_hashtab *x, t_symbol *key, int32_t flags);
TESSEL_API t_atom_long hashtab_getkeyflags(t_hashtab *x, t_symbol *key);

/* Pads its words to eight, as object_method does. */
#define hashtab_methodall(x, ...) TESSEL_HASHTAB_METHODALL_(x, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define TESSEL_HASHTAB_METHODALL_(x, s, ...) hashtab_methodall_imp((x), (void *)(s), TESSEL_EIGHT_WORDS_(__VA_ARGS__))

TESSEL_END_DECLS

#endif
