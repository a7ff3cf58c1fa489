/* Dates in the user's own form: a date record shown as the locale's short
 * date (or "Today", "Yesterday") and its time of day, database date texts
 * read into records, and the first day of the user's week. */
#ifndef TESSEL_RUNTIME_DATEFORMAT_H
#define TESSEL_RUNTIME_DATEFORMAT_H

#include "tessel/kernel/systime.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Flag of sysdateformat_formatdatetime: name today and yesterday. */
#define SYSDATEFORMAT_RELATIVE 0x10

/* Writes the record, taken as UTC, as the local date and time of day
 * ("????-??-??" and "??:??" when the system cannot format them) into dst, at
 * most size - 1 bytes and a NUL. The record itself is left as it is; the
 * third argument is not read. */
TESSEL_API void sysdateformat_formatdatetime(t_datetime *d, int32_t flags, void *unused, char *dst, int32_t size);
/* Reads "%d-%d-%d %d:%d:%d" (year, month, day, hour, minute, second); fields
 * that do not read become 0, the millisecond is 0. */
TESSEL_API void sysdateformat_strftimetodatetime(const char *text, t_datetime *d);
/* 1 for Sunday, 2 for Monday ... 7 for Saturday; 1 when the locale cannot
 * be read. */
TESSEL_API int32_t sysdateformat_firstdayofweek(void);

TESSEL_END_DECLS

#endif
