/* Wall-clock time: the date and time as a record in local time, seconds
 * counted from 1904-01-01 00:00 local standard time, a wrapping millisecond
 * counter and ticks of 1/60 second. Time values are milliseconds since
 * 1970-01-01 00:00 UTC. Local standard time is UTC plus one fixed offset
 * without daylight saving, so daylight saving never moves a seconds count. */
#ifndef TESSEL_KERNEL_SYSTIME_H
#define TESSEL_KERNEL_SYSTIME_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A date and time in local time. */
typedef struct _datetime {
    int32_t year;        /* four digits */
    int32_t month;       /* 1 to 12 */
    int32_t day;         /* 1 to 31 */
    int32_t hour;        /* 0 to 23 */
    int32_t minute;
    int32_t second;
    int32_t millisecond;
} t_datetime;

/* Seconds from 1904-01-01 to 1970-01-01. */
#define SYSTIME_1904_TO_1970 2082844800ULL

TESSEL_API uint32_t systime_ms(void);
TESSEL_API uint64_t systime_ticks(void);
TESSEL_API uint64_t systime_seconds(void);
TESSEL_API int32_t systime_datetime(t_datetime *d);
TESSEL_API int64_t systime_datetime_milliseconds(void);
TESSEL_API uint64_t systime_datetoseconds(const t_datetime *d);
TESSEL_API int32_t systime_secondstodate(uint64_t secs, t_datetime *d);
TESSEL_API int64_t systime_utcoffset(void);
TESSEL_API void systime_secondstotime(int64_t *time, uint64_t secs);
TESSEL_API void systime_datetotime(int64_t *time, const t_datetime *d);

TESSEL_END_DECLS

#endif
