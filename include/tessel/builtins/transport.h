/* Transports: musical timelines counted in ticks that advance at a tempo
 * while they run, with a time signature and a bar reference, found by name
 * (one per scheduler), and the clocks that fire at their tick positions.
 * Where a transport's position comes from is its clock source: the built-in
 * "internal" derives it from the scheduler's milliseconds, a named source
 * is filled in by outside code (a plug-in host). The unit arithmetic, the
 * texts of times and their parsing are here too. A transport belongs to one
 * scheduler: call these on its thread (the main thread for the global one). */
#ifndef TESSEL_BUILTINS_TRANSPORT_H
#define TESSEL_BUILTINS_TRANSPORT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _itm t_itm;
typedef struct _itmclock t_itmclock;

/* A clock source: five operations a provider fills in after
 * itm_clocksource_getnamed, in this order after the object header. Callers
 * read a tempo of 0 or less as 120 bpm and a sample rate of 0 or less as
 * 44100 Hz. */
typedef struct _itm_clocksource {
    t_object ob;
    void (*getticks)(struct _itm_clocksource *source, t_itm *x, double *ticks);
    t_atom_long (*getstate)(struct _itm_clocksource *source, t_itm *x); /* non-zero while running */
    t_symbol *name;
    t_atom_long reserved; /* 0 */
    void (*gettempo)(struct _itm_clocksource *source, t_itm *x, double *bpm);
    void (*gettimesignature)(struct _itm_clocksource *source, t_itm *x, int32_t *numerator, int32_t *denominator);
    void (*getsamplerate)(struct _itm_clocksource *source, t_itm *x, double *sr);
} t_itm_clocksource;

/* The record a transport keeps for plug-in hosts; the global transport's
 * is bound to "##plugsync_host##". fill recomputes every field. */
typedef struct _itm_syncinfo {
    int64_t reserved[3];
    double position; /* quarter notes: ticks / resolution */
    int32_t numerator;
    int32_t denominator;
    float beatlength; /* quarter notes: 4 / denominator */
    int32_t beat;
    int32_t bar;
    double units; /* quarter notes within the beat */
    double samplesperquarter;
    int32_t running;
    int32_t flags; /* 0x1E after a fill */
    void (*fill)(struct _itm_syncinfo *info);
    t_itm *transport;
    double tempo;
} t_itm_syncinfo;

/* A bars.beats.units position or duration. */
typedef struct _itm_bbu {
    int32_t bars;
    int32_t beats;
    int32_t units;
} t_itm_bbu;

/* Start-up, once per process (a second call does nothing): the classes,
 * the clock source "internal" and the global transport "internal". */
TESSEL_API void itm_initclass(void);

/* Finding and keeping transports. A null scheduler is the main one; a
 * null clock source name is the default source. The empty name and
 * "<default>" stand for "internal". */
TESSEL_API t_itm *itm_new(t_symbol *name, t_object *scheduler, t_symbol *clocksourcename);
TESSEL_API t_itm *itm_getnamed(t_symbol *name, t_object *scheduler, t_symbol *clocksourcename, t_atom_long create);
/* The transport an object's time values use for the name (made when
 * missing): on the object's scheduler only inside a plug-in host, and the
 * host's transport for a hosted patcher's default. */
TESSEL_API t_itm *itm_getfromarg(t_object *o, t_symbol *name);
TESSEL_API t_itm *itm_getglobal(void);
/* Dropping the last reference frees the transport (never the global one). */
TESSEL_API void itm_reference(t_itm *x);
TESSEL_API void itm_dereference(t_itm *x);

/* State. */
TESSEL_API t_symbol *itm_getname(t_itm *x);
TESSEL_API t_atom_long itm_getstate(t_itm *x);
TESSEL_API double itm_gettempo(t_itm *x);
TESSEL_API double itm_getsr(t_itm *x);
TESSEL_API void itm_gettimesignature(t_itm *x, int32_t *numerator, int32_t *denominator);
/* A denominator of 0 is taken as 1; the bar count goes on from the
 * position where the signature changes. */
TESSEL_API void itm_settimesignature(t_itm *x, int32_t numerator, int32_t denominator);
/* The current position: inside a task of x, the task's own tick time. */
TESSEL_API double itm_getticks(t_itm *x);
/* The task time of x when the calling thread runs one of its tasks, else 0. */
TESSEL_API double itm_getcontexttime(t_itm *x);
/* The calling thread's scheduler time in ms. */
TESSEL_API double itm_gettime(void);
/* Takes the current position as the reference point; returns now (ms). */
TESSEL_API double itm_sync(t_itm *x);
/* Moves the timeline from one position to another; pending regular clocks
 * move with it. The chase flag is not read. */
TESSEL_API void itm_seek(t_itm *x, double oldticks, double newticks, t_atom_long chase);
/* Stop and start; only with the internal clock source. */
TESSEL_API void itm_pause(t_itm *x);
TESSEL_API void itm_resume(t_itm *x);

/* Clock sources; none is ever freed. The names come in a new block the
 * caller frees with sysmem_freeptr. */
TESSEL_API t_itm_clocksource *itm_clocksource_getnamed(t_symbol *name, t_atom_long create);
TESSEL_API void itm_getclocksources(int32_t *count, t_symbol ***names);
/* The empty name and "default" choose the default source. */
TESSEL_API t_max_err itm_setclocksource(t_itm *x, t_symbol *name);

/* Transport clocks: owner, time value or null, function called as
 * fn(owner), a user word kept and never passed, permanent flag. Regular
 * clocks fire once and move with seeks; permanent ones stay listed and
 * fire whenever the running timeline passes them. Free with freeobject. */
TESSEL_API t_itmclock *itmclock_new(t_object *owner, t_object *timeobj, method fn, void *userdata,
                                    t_atom_long permanent);
TESSEL_API void itmclock_set(t_itmclock *c, t_itm *x, t_symbol *eventlist, double ticks);
TESSEL_API void itmclock_delay(t_itmclock *c, t_itm *x, t_symbol *eventlist, double delta, t_atom_long quantum);
TESSEL_API void itmclock_unset(t_itmclock *c);
/* Arms the regular service for a tick time. */
TESSEL_API void itm_poke(t_itm *x, double ticks);
/* Posts the task lists. */
TESSEL_API void itm_dump(t_itm *x);
/* Named event lists of permanent clocks: kept and shown, not played. The
 * names come in a new block the caller frees. */
TESSEL_API void itm_geteventlistnames(t_itm *x, int32_t *count, t_symbol ***names);
TESSEL_API void *itm_switcheventlist(t_itm *x, t_symbol *name);
TESSEL_API void itm_eventlistseek(t_itm *x);
TESSEL_API void itm_deleteeventlist(t_itm *x, t_symbol *name);

/* Units: milliseconds count 480 ticks per quarter note whatever the
 * resolution; the bar grid and note values use the resolution. */
TESSEL_API double itm_getresolution(void);
TESSEL_API double itm_setresolution(double ticksperquarter);
TESSEL_API t_atom_long itm_isunitfixed(t_symbol *unit);
TESSEL_API double itm_mstoticks(t_itm *x, double ms);
TESSEL_API double itm_tickstoms(t_itm *x, double ticks);
TESSEL_API double itm_mstosamps(t_itm *x, double ms);
TESSEL_API double itm_sampstoms(t_itm *x, double samples);
/* Bars, beats and units from tick 0 under a signature; with the position
 * flag bars and beats count from 1, else from 0 (a duration). */
TESSEL_API void itm_barbeatunitstoticks_timesig(int32_t numerator, int32_t denominator, int32_t bars, int32_t beats,
                                                double units, double *ticks, t_atom_long position);
TESSEL_API void itm_tickstobarbeatunits_timesig(int32_t numerator, int32_t denominator, double ticks, int32_t *bars,
                                                int32_t *beats, double *units, t_atom_long position);
/* With the position flag, from the transport's bar reference. */
TESSEL_API void itm_barbeatunitstoticks(t_itm *x, int32_t bars, int32_t beats, double units, double *ticks,
                                        t_atom_long position);
TESSEL_API void itm_tickstobarbeatunits(t_itm *x, double ticks, int32_t *bars, int32_t *beats, double *units,
                                        t_atom_long position);
/* Ticks to the next multiple of the unit (0 on one). */
TESSEL_API double itm_nextunit(t_itm *x, double unitticks);
TESSEL_API double itm_nextbeat(t_itm *x);

/* A time as atoms in a unit (the value atoms, then the unit symbol unless
 * TIME_OPT_NOUNIT); the array is reused when large enough, else a new one
 * the caller frees. */
TESSEL_API void itm_format(t_itm *x, double ms, double ticks, int32_t flags, t_symbol *unit, t_atom_long *argc,
                           t_atom **argv);
/* Reads a time from atoms: 0, or -1 when they are not a time. */
TESSEL_API t_max_err itm_parse(t_itm *x, t_atom_long argc, t_atom *argv, int32_t flags, double *ticks, double *ms,
                               t_symbol **unit, t_itm_bbu *triple, int32_t *hastriple);

TESSEL_END_DECLS

#endif
