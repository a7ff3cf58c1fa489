/* Quickmaps: a two-way map between two sets of symbols, each pair found
 * from either side. An object of the nobox class "quickmap" over two hash
 * tables that never own their values. */
#ifndef TESSEL_KERNEL_QUICKMAP_H
#define TESSEL_KERNEL_QUICKMAP_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _quickmap t_quickmap;

/* Null when the object or one of its tables cannot be made. Freed with
 * object_free, which frees both tables. */
TESSEL_API t_quickmap *quickmap_new(void);
/* Stores key2 under key1 and key1 under key2, replacing earlier values
 * under those keys; the result of the second store. */
TESSEL_API t_max_err quickmap_add(t_quickmap *x, t_symbol *key1, t_symbol *key2);
/* Removes key1 from the first side and key2 from the second (they need not
 * be one pair); the result of the second removal. */
TESSEL_API t_max_err quickmap_drop(t_quickmap *x, t_symbol *key1, t_symbol *key2);
/* 0 with the partner of the key, -1 when the key is absent. */
TESSEL_API t_max_err quickmap_lookup_key1(t_quickmap *x, t_symbol *key1, t_symbol **key2);
TESSEL_API t_max_err quickmap_lookup_key2(t_quickmap *x, t_symbol *key2, t_symbol **key1);
TESSEL_API void quickmap_readonly(t_quickmap *x, int32_t readonly);

TESSEL_END_DECLS

#endif
