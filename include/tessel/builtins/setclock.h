/* setclock: a named time base that clocks are set on instead of on the
 * scheduler. The patch drives its time with numbers (passed through, added,
 * interpolated, or a multiple of real time) or it follows an outside time;
 * clocks set on it fire when its time reaches them. The name's bound object
 * is the setclock. Call these on the setclock's scheduler thread. */
#ifndef TESSEL_BUILTINS_SETCLOCK_H
#define TESSEL_BUILTINS_SETCLOCK_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _setclock t_setclock;

/* Makes "setclock" boxes by name: the object maker's creator entry and the
 * name-table entry that leads the object search to it (a second call does
 * nothing). The class itself is declared when the first object is made. */
TESSEL_API void setclock_initclass(void);

/* With a null (or not a setclock) s these act on the scheduler. A clock set
 * on s is due at s's time plus the delay, after clients due no later. */
TESSEL_API void setclock_fdelay(t_setclock *s, t_clock *c, double ms);
TESSEL_API void setclock_delay(t_setclock *s, t_clock *c, t_atom_long ms);
TESSEL_API void setclock_unset(t_setclock *s, t_clock *c);
/* The setclock's time in ms by its mode (the scheduler's without one). */
TESSEL_API double setclock_fgettime(t_setclock *s);
TESSEL_API void setclock_getftime(t_setclock *s, double *time);
TESSEL_API int32_t setclock_gettime(t_setclock *s);

TESSEL_END_DECLS

#endif
