// Inside view of "seq", the MIDI sequence recorder and player, whose record
// and methods the score follower ("follow") reuses: its record begins with
// a Seq, and it registers the Seq methods it shares.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"
#include "tessel/media/midifile.h"

namespace tessel::midi {

struct Seq {
    t_object ob;
    t_outlet *byteOut; // the bytes played ("follow": its internal outlet)
    t_outlet *bangOut; // end of the sequence ("follow": none)
    int32_t tickCount; // ticks since the last start
    int32_t lastTick;  // ms of the scheduler, truncated
    double tickMode;   // 0 the internal clock, -1 driven by "tick"
    t_clock *clock;    // the play clock
    double recordStart;
    t_symbol *fileName;
    uint8_t playing, recording, following, inSysex, requestKind;
    t_object *events; // the event list ("jmidifile"), or null
    int32_t next;     // the event to play next
    double rate;      // multiplies time differences into clock delays
    double current;   // the sequence time playback has reached, ms
    double appendOffset;
};

// The object's scheduler time now, ms.
double seqNow(Seq *x);
int32_t seqNumEvents(Seq *x);
bool seqGetEvent(Seq *x, int32_t index, t_jmidifile_event *e);
// Gives the event list one byte at a sequence time.
void seqAddByte(Seq *x, double time, int32_t byte);
// Ends a system-exclusive message left open.
void seqCloseSysex(Seq *x);
// Sets up the fields every Seq-based object starts with (the event list
// made, no file name, flags off, the clock made).
void seqInitRecord(Seq *x);
// Clears and frees the event list and the clock.
void seqFreeRecord(Seq *x);
// Reads a file by name silently (no message when it is missing); false when
// it could not be read.
bool seqReadNamed(Seq *x, t_symbol *name, bool quiet);

// The methods "follow" shares.
void *seqInt(Seq *x, t_atom_long b);
void *seqFloat(Seq *x, double f);
void *seqStart(Seq *x, t_atom_long n);
void *seqBang(Seq *x);
void *seqStop(Seq *x);
void *seqDelay(Seq *x, t_atom_long ms);
void *seqRecord(Seq *x);
void *seqAppend(Seq *x);
void *seqRead(Seq *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *seqWrite(Seq *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *seqPrint(Seq *x);
void *seqDump(Seq *x);
void *seqPlayStep(Seq *x);

} // namespace tessel::midi
