/* The MIDI file object ("jmidifile" in "nobox"): an event list of timed
 * MIDI messages that reads and writes Standard MIDI Files and assembles
 * messages from bytes recorded one at a time. Times are milliseconds.
 * Direct calls:
 *   "read" (name, path): 0, or -1 when the file cannot be read as a MIDI
 *       file; every track merged in time order, meta events dropped, the
 *       file itself kept when it has several tracks;
 *   "write" (name, path, track mode as a word): 0, or -1 when there is no
 *       event list, no name, or the file could not be written; mode 0 writes
 *       the event list as one track, others the kept file's tracks plus the
 *       recording by channel;
 *   "getnumevents": the count, as the result word;
 *   "getevent" (index as a word, t_jmidifile_event *): 0 or -1;
 *   "addbyte" (t_jmidifile_byte *): the bytes the message it completed used,
 *       0 while it is incomplete;
 *   "clear": both lists emptied, the kept file dropped.
 * "delayevents" (a float, ms) and "scaleevents" (a float) are typed
 * messages: the result of "delayevents" is 0, or -1 when refused (no list,
 * a delay of 0, or one that would move the first event before 0). */
#ifndef TESSEL_MEDIA_MIDIFILE_H
#define TESSEL_MEDIA_MIDIFILE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _jmidifile_event {
    double time;                /* ms */
    int32_t count;              /* bytes */
    const unsigned char *bytes; /* valid until the list next changes */
} t_jmidifile_event;

typedef struct _jmidifile_byte {
    double time; /* ms */
    unsigned char byte;
} t_jmidifile_byte;

/* Registers the class (once). */
TESSEL_API void jmidifile_initclass(void);

TESSEL_END_DECLS

#endif
