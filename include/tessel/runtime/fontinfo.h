/* Fonts by number and name, as older patcher files name them, and the
 * font-name mappings the global object's "fontmap" messages set. Main thread
 * only. */
#ifndef TESSEL_RUNTIME_FONTINFO_H
#define TESSEL_RUNTIME_FONTINFO_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Builds the tables from the built-in list, once. */
TESSEL_API void fontmap_init(void);
/* The number of a font name (case ignored); 65535 when it is unknown. */
TESSEL_API int32_t fontinfo_getnumber(t_symbol *name);
/* The name of a font number; "Arial" when it is unknown. */
TESSEL_API t_symbol *fontinfo_getname(int16_t number);
TESSEL_API double fontinfo_getsize(int16_t size);
/* The name a mapping gives the font, with *mapped 1; the name itself with
 * *mapped 0 when it is not mapped. */
TESSEL_API t_symbol *fontmap_getmapping(t_symbol *name, char *mapped);
/* Kept for older plug-ins: does nothing. */
TESSEL_API void finder_addclass(void *unused, ...);

TESSEL_END_DECLS

#endif
