/* Named tables of 32-bit integers: an object of the class "tabledata"
 * bound to the table's name, which a plug-in provides; it answers the
 * direct calls "gettabhandle" (a pointer to the pointer to its elements)
 * and "getsize" (its element count). */
#ifndef TESSEL_BUILTINS_TABLE_H
#define TESSEL_BUILTINS_TABLE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* 0 with the table's element handle and size; -1, leaving both as they
 * were, when no table is bound to the name. */
TESSEL_API t_max_err table_get(t_symbol *name, int32_t ***handle, int32_t *size);
/* Tells the table's clients "modified"; 0, or -1 without a table. */
TESSEL_API t_max_err table_dirty(t_symbol *name);
/* Does nothing; 0. */
TESSEL_API t_max_err tabfromhandle(void *handle, ...);

TESSEL_END_DECLS

#endif
