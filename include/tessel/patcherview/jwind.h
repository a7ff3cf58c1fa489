/* Window objects: the object-side handle of one top-level patcher window
 * (class "jwind"). The object that shows itself in the window (a patcher
 * view) is its assoc. Main thread only. */
#ifndef TESSEL_PATCHERVIEW_JWIND_H
#define TESSEL_PATCHERVIEW_JWIND_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _jwind t_jwind;

/* The window object of the toolkit's active top-level window when that is
 * a patcher window, else null. */
TESSEL_API t_jwind *jwind_getactive(void);
/* The number of the toolkit's top-level windows, every one of them. */
TESSEL_API int32_t jwind_getcount(void);
/* The window object of top-level window index, or null (also out of range
 * and for windows that are no patcher windows). */
TESSEL_API t_jwind *jwind_getat(int32_t index);
/* "Untitled" followed by the untitled counter, which then goes up by one;
 * the patcher's own untitled names take numbers from the same counter. */
TESSEL_API t_symbol *jwind_nextuntitled(void);
/* While on, windows that are shown or asked to come to the front neither
 * take the keyboard focus nor come to the front. */
TESSEL_API void jwind_setfocussuppression(t_atom_long on);
TESSEL_API t_atom_long jwind_getfocussuppression(void);

TESSEL_END_DECLS

#endif
