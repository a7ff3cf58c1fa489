/* The element-name table: display texts for internal identifiers, by
 * category, read once from "tesselelements.json" of the "interfaces"
 * folder. */
#ifndef TESSEL_UIKIT_ELEMENTS_H
#define TESSEL_UIKIT_ELEMENTS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The label of the identifier in the category: 0 with the label's text, or
 * -1 with the identifier's own text. */
TESSEL_API t_max_err elements_lookup(t_symbol *category, t_symbol *id, const char **text);
/* Reads the folder's (or open container's) "tesselelements.json" into the
 * table; -1 when the file is not there. */
TESSEL_API t_max_err elements_read(t_pathid folder);
/* Finds the "interfaces" folder, makes the empty table and reads the file;
 * without the folder there is no table. */
TESSEL_API void elements_init(void);

TESSEL_END_DECLS

#endif
