/* The MIDI port system: one table of input ports and one of output ports,
 * filled by MIDI driver objects, and the byte ring through which drivers
 * hand incoming MIDI to the scheduler. A driver is any object whose record
 * begins with a t_mididriver; it creates its ports with sysmidi_createport,
 * enqueues input with sysmidi_enqbigpacket from any thread, and is called
 * through its send function for output. Lookups take the first match in
 * list order; every function answers null, 0 or nothing while the port
 * system does not exist, except the two counts, which answer 1. */
#ifndef TESSEL_BUILTINS_MIDI_H
#define TESSEL_BUILTINS_MIDI_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The name of the default driver: dynamic ports without a driver name go
 * to it, and its setup file has an older fallback. */
#define SYSMIDI_DEFAULT_DRIVER "midi_mme"

/* Data bytes one ring packet holds; sysmidi_enqbigpacket splits longer
 * input into packets of this size. */
enum { SYSMIDI_PACKET_MAX = 280 };

/* Flag bits of sysmidi_createport. */
enum { SYSMIDI_PORT_ENABLED = 1, SYSMIDI_PORT_DYNAMIC = 2, SYSMIDI_PORT_SAVED = 4 };

/* Output kinds of a driver's send function: how many of the three bytes
 * go out. */
enum { SYSMIDI_SEND_ONE = 1, SYSMIDI_SEND_TWO = 2, SYSMIDI_SEND_THREE = 3 };

/* Input parsing state of a port, written by the scheduler's delivery of
 * each packet (the channel offset is copied in from the port first). */
typedef struct _sysmidiport_parse {
    int16_t offset;               /* the port's channel offset */
    int32_t msgtype;              /* (status >> 4) & 7 of the last status byte */
    int32_t channel;              /* (status & 15) + the channel offset */
    int32_t insysex;              /* a system-exclusive message is in progress */
    int32_t length;               /* bytes of the packet being delivered */
    const unsigned char *data;    /* those bytes, valid during the delivery */
} t_sysmidiport_parse;

/* One port, owned by the port system and freed only by
 * sysmidi_deletemarked, after every object was told "inportdeleted" or
 * "outportdeleted". */
typedef struct _sysmidiport {
    t_symbol *name;       /* the key of name lookups (symbol identity) */
    t_object *driver;     /* the driver that made it */
    int32_t refnum;       /* the driver's own number, listed, never interpreted */
    int32_t id;           /* what MIDI objects refer to it by */
    int16_t abbrev;       /* 0 none, 1 the letter a, 2 b ... */
    int16_t offset;       /* 0, 16, 32 ...: its place in the numbering by channel */
    char enabled;         /* input of a disabled port is dropped */
    char dynamic;         /* made by a "createinport"/"createoutport" request */
    char saved;           /* its settings go to its driver's setup file */
    char marked;          /* marked for deletion: hidden from menus and positions */
    void *data1;          /* the driver's; key of sysmidi_data1toport */
    int32_t data2;        /* the driver's word, 0 at creation */
    void *data3;          /* the driver's pointer, null at creation */
    t_sysmidiport_parse parse;
} t_sysmidiport;

/* The port system's object (the "sysmidi" instance bound to "#SM"). */
typedef struct _sysmidi t_sysmidi;

/* What every driver object's record begins with. */
typedef void (*t_mididriver_sendfn)(t_object *driver, t_sysmidiport *port, int32_t kind, t_atom_long b1,
                                    t_atom_long b2, t_atom_long b3);
typedef void (*t_mididriver_dequeuefn)(t_object *driver, t_sysmidiport *port);
typedef struct _mididriver {
    t_object d_ob;
    t_symbol *d_name;                /* names its setup file "midi@%s.txt" */
    char d_usable;                   /* set by its "mididriverinfo"; else it is freed */
    t_mididriver_sendfn d_send;      /* output, from any thread */
    t_mididriver_dequeuefn d_dequeue; /* null, or called as each of its packets leaves the ring */
} t_mididriver;

/* ---- The port table (drivers' interface) ---- */

/* Makes a port and appends it to the input (isinput nonzero) or output
 * list. Another port of the same name or id is not checked for. */
TESSEL_API t_sysmidiport *sysmidi_createport(int32_t id, int32_t refnum, t_symbol *name, t_object *driver,
                                             int32_t isinput, int32_t flags);
/* 1, 2, 3 ... in successive calls, for the whole run. */
TESSEL_API int32_t sysmidi_uniqueid(void);
TESSEL_API t_sysmidiport *sysmidi_idtoport(int32_t id, int32_t isinput);
TESSEL_API t_sysmidiport *sysmidi_nametoport(t_symbol *name, int32_t isinput);
TESSEL_API t_sysmidiport *sysmidi_data1toport(void *data1, int32_t isinput);
/* The name at a list position from 0, marked ports counted; null past it. */
TESSEL_API t_symbol *sysmidi_indextoname(int32_t index, int32_t isinput);
TESSEL_API int32_t sysmidi_numinports(void);
TESSEL_API int32_t sysmidi_numoutports(void);
typedef void (*t_sysmidi_iteratefn)(t_sysmidiport *port, void *arg);
TESSEL_API void sysmidi_iterate(t_sysmidi_iteratefn fn, void *arg, int32_t isinput);
/* Removes and frees every marked port of the list, after dropping its
 * queued input and telling every object of every patcher. */
TESSEL_API void sysmidi_deletemarked(int32_t isinput);

/* ---- Input ---- */

/* Queues length bytes that arrived on an input port, stamped with a
 * scheduler time in ms, or (now nonzero) delivered at the current time.
 * Any thread. Input of a disabled port, and input the ring has no room
 * for, is dropped whole; input longer than SYSMIDI_PACKET_MAX bytes is
 * queued as several packets. 0 when queued, else -1. */
TESSEL_API int32_t sysmidi_enqbigpacket(t_sysmidiport *port, const unsigned char *data, double time,
                                        int32_t length, int32_t now);

/* ---- The port system's life (the application's start-up and shutdown) ---- */

TESSEL_API void sysmidi_init(void);
TESSEL_API void sysmidi_shutdown(void);
/* The port system's object, or null before sysmidi_init. */
TESSEL_API t_sysmidi *sysmidi_get(void);
/* Posts the listing of every port. */
TESSEL_API void sysmidi_listports(void);
/* Opens the MIDI Setup window, or brings it to the front. */
TESSEL_API void midisetup_open(void);

/* ---- Built-in classes ---- */

/* The MIDI object classes, each declared once and registered in "box". */
TESSEL_API void notein_initclass(void);
TESSEL_API void polyin_initclass(void);
TESSEL_API void ctlin_initclass(void);
TESSEL_API void bendin_initclass(void);
TESSEL_API void touchin_initclass(void);
TESSEL_API void pgmin_initclass(void);
TESSEL_API void midiin_initclass(void);
TESSEL_API void sysexin_initclass(void);
TESSEL_API void rtin_initclass(void);
TESSEL_API void noteout_initclass(void);
TESSEL_API void polyout_initclass(void);
TESSEL_API void ctlout_initclass(void);
TESSEL_API void bendout_initclass(void);
TESSEL_API void touchout_initclass(void);
TESSEL_API void pgmout_initclass(void);
TESSEL_API void midiout_initclass(void);
TESSEL_API void midiparse_initclass(void);
TESSEL_API void midiformat_initclass(void);
TESSEL_API void seq_initclass(void);
TESSEL_API void follow_initclass(void);

TESSEL_END_DECLS

#endif
