/* Named interface colours: the colours of the application's own interface
 * (toolbars, inspector, console), defined by the interface description file
 * and looked up by name. */
#ifndef TESSEL_APP_JCOLOR_H
#define TESSEL_APP_JCOLOR_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Flag: the definition has one colour only; the off colour is not used. */
enum { JCOLOR_FLAG_SOLID = 1 };

typedef struct _jcolor {
    t_symbol *name;
    t_jrgba oncolor;
    t_jrgba offcolor;
    int32_t flags;
} t_jcolor;

/* The definition of that name, or null. */
TESSEL_API t_jcolor *jcolor_lookup(t_symbol *name);
/* Copies the on colour, and the off colour unless the definition is solid;
 * 0, or -1 for a name no colour has (outputs untouched). Either may be null. */
TESSEL_API t_max_err jcolor_getcolor(t_symbol *name, t_jrgba *on, t_jrgba *off);

TESSEL_END_DECLS

#endif
