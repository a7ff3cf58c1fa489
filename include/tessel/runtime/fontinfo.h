/* Font numbers of the older patcher forms: files that name fonts by number
 * are read through this table. */
#ifndef TESSEL_RUNTIME_FONTINFO_H
#define TESSEL_RUNTIME_FONTINFO_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The family of a font number; "Arial" for a number without one. */
TESSEL_API t_symbol *fontinfo_getname(int16_t number);

TESSEL_END_DECLS

#endif
