/* The system timer: the kernel's high-resolution clock (milliseconds from an
 * origin near program start) and its 1 ms heartbeat, which computes the
 * scheduler time and wakes the main-thread pump when a clock is due. */
#ifndef TESSEL_KERNEL_SYSTIMER_H
#define TESSEL_KERNEL_SYSTIMER_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API double systimer_gettime(void);
TESSEL_API double systimer_hirestime(void);
TESSEL_API void systimer_settime(double time);
TESSEL_API void systimer_start(void);
TESSEL_API void systimer_setperiod(void);
TESSEL_API void systimer_stop(void);
/* The periodic tick; its argument is the generation of the timer. */
TESSEL_API void systimer_callback(uint64_t generation);
TESSEL_API int32_t isr_set(int32_t on);
TESSEL_API int32_t inisr_set(int32_t on);

TESSEL_END_DECLS

#endif
