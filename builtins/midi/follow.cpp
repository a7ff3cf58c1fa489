// "follow": a score follower. It holds a score (a "seq" sequence) and
// matches each pitch played into it against the next notes, tolerating
// skipped and wrong notes; the number of the note reached goes out of the
// left outlet. Playing the score, or stepping through it with "next",
// sends its note-on pitches out of the right outlet: the played bytes go
// through an internal outlet into the object's own byte parser.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "builtins/midi/seq.h"
#include "tessel/builtins/midi.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::midi {

namespace {

// Size of the memory for skipped notes, both in the object and in the working arrays of followInt,
// which are copied over it whole and so must be equally long.
constexpr int32_t kSlots = 16;
constexpr int16_t kDefaultLookahead = 2;
constexpr int16_t kDefaultWindowMs = 150;
constexpr int32_t kRecordedVelocity = 60;

// A score note that a match passed over, kept so that it can still be recognised when it is played
// late. Pitch 0 marks a free slot, so a skipped note of pitch 0 is not remembered.
struct SkippedNote {
    int64_t time; // whole ms
    int16_t pitch; // 0: empty
};

// The Seq must stay the first member: the class registers seq's own handlers, such as seqStart and
// seqRead, directly, and they receive a pointer to this struct as if it were a Seq.
struct Follow {
    Seq seq; // its byte outlet is the internal outlet; it has no bang outlet
    t_outlet *noteOut;
    int16_t lookahead;
    int16_t window;
    // Number of the note expected next, counting from 0, and -1 before following begins. Matching
    // the first note therefore raises it to 1, and 1 is sent out.
    int64_t noteNumber;
    double noteTime;
    double lastMatch;
    t_object *internal; // holds the internal outlet and the inlet it feeds
    t_outlet *pitchOut;
    SkippedNote slots[kSlots];
    int32_t parsedPitch;
    uint8_t octave;
    uint8_t parseState; // 0 idle, 1 after a note-on status, 2 after its pitch
};

t_class *followClass = nullptr;
t_class *internalClass = nullptr;

bool isNote(const t_jmidifile_event &e) {
    // A note-on with velocity 0 is a note-off in MIDI, so it does not count as a note of the
    // score.
    return e.count == 3 && e.bytes[0] >= 0x90 && e.bytes[0] <= 0x9F && e.bytes[2] != 0;
}

bool pitchMatches(const Follow *x, int32_t expected, t_atom_long played) {
    if (played == expected) return true;
    // With the "-o" option an expected 60 also accepts 48 and 72, but no octave further away.
    return x->octave && (played == expected + 12 || played == expected - 12);
}

void emptySlots(Follow *x) {
    for (SkippedNote &s : x->slots) s = {0, 0};
}

// Moves to the next note-on, stepping over all other events, and counts one note however many
// events were passed. Past the last event it only posts a message, so the count stops there.
void advance(Follow *x) {
    Seq *s = &x->seq;
    if (s->next >= seqNumEvents(s)) {
        object_post(&s->ob, "still end of score");
        return;
    }
    ++x->noteNumber;
    ++s->next;
    t_jmidifile_event e{};
    while (seqGetEvent(s, s->next, &e)) {
        x->noteTime = e.time;
        if (isNote(e)) break;
        ++s->next;
    }
}

void *followFollow(Follow *x, t_atom_long skip) {
    Seq *s = &x->seq;
    seqCloseSysex(s);
    s->recording = s->following = s->playing = 0;
    emptySlots(x);
    // advance adds one to both the index and the number, so starting each at -1 makes the first
    // call examine event 0 and count it as note 0. An argument of 3 then advances three times more
    // and reports 3.
    s->next = -1;
    s->following = 1;
    x->noteNumber = -1;
    x->lastMatch = 0;
    x->noteTime = 0;
    advance(x);
    for (t_atom_long i = 0; i < skip; ++i) advance(x);
    outlet_int(x->noteOut, x->noteNumber);
    return nullptr;
}

void *followNext(Follow *x) {
    Seq *s = &x->seq;
    emptySlots(x);
    if (!s->following) {
        object_error(&s->ob, "next: need to turn on follow");
        return nullptr;
    }
    t_jmidifile_event e{};
    if (!seqGetEvent(s, s->next, &e)) {
        object_post(&s->ob, "end of score");
    } else {
        if (!isNote(e)) object_error(&s->ob, "follow_next");
        unsigned char bytes[3] = {};
        int32_t n = e.count < 3 ? e.count : 3;
        std::memcpy(bytes, e.bytes, size_t(n));
        // These bytes come back through the internal inlet to followIn1, which sends the pitch out
        // on the right. That happens before the note number leaves the left outlet.
        for (int32_t i = 0; i < n; ++i) outlet_int(s->byteOut, bytes[i]);
        advance(x);
    }
    x->lastMatch = 0;
    outlet_int(x->noteOut, x->noteNumber);
    return nullptr;
}

// A pitch that matches a note skipped earlier is that late note.
bool absorbedAsLateNote(Follow *x, t_atom_long a) {
    for (SkippedNote &slot : x->slots) {
        if (!slot.pitch) continue;
        // Times here are positions in the score, not clock time. With the last match at 1000 and a
        // window of 150, a note skipped at 850 is forgotten and one at 851 can still be matched.
        if (double(slot.time) <= x->lastMatch - x->window) {
            slot = {0, 0};
            continue;
        }
        // Each slot absorbs one played note and is then freed. The position in the score does not
        // move, and nothing is sent out.
        if (pitchMatches(x, slot.pitch, a)) {
            slot = {0, 0};
            return true;
        }
    }
    return false;
}

void *followInt(Follow *x, t_atom_long a) {
    Seq *s = &x->seq;
    if (s->recording) {
        // While recording, a bare pitch is fed to the sequence as a complete three-byte note-on
        // with a fixed velocity.
        for (t_atom_long b : {t_atom_long(0x90), a & 127, t_atom_long(kRecordedVelocity)}) seqInt(s, b);
        return nullptr;
    }
    if (!s->following) return nullptr;
    // Late notes are tested before the search, which would otherwise take the pitch for a later
    // note of the score and jump ahead.
    if (absorbedAsLateNote(x, a)) return nullptr;

    // The search moves the real position through advance, so the starting point is kept for
    // undoing a failed search and for numbering the notes passed.
    int32_t rememberedIndex = s->next;
    int64_t rememberedNumber = x->noteNumber;
    double rememberedTime = x->noteTime;
    SkippedNote skipped[kSlots] = {};
    int32_t skippedCount = 0;
    bool limitSet = false;
    double limit = 0;
    bool matched = false;
    double matchedTime = 0;
    t_jmidifile_event e{};
    while (seqGetEvent(s, s->next, &e)) {
        if (!isNote(e)) object_error(&s->ob, "follow_check");
        int32_t pitch = e.count >= 2 ? e.bytes[1] : -1;
        if (pitchMatches(x, pitch, a)) {
            matched = true;
            matchedTime = e.time;
            break;
        }
        // The first lookahead misses are free; the next one sets a time limit. With the defaults
        // of 2 and 150 and notes every 100 ms from 0, the third miss, at 200, sets the limit to
        // 350. The note at 300 is still tried, but 400 lies past the limit and ends the search.
        if (++skippedCount > x->lookahead && !limitSet) {
            limitSet = true;
            limit = e.time + x->window;
        }
        // The array is used as a ring, so a seventeenth skipped note overwrites the first.
        skipped[(skippedCount - 1) % kSlots] = {int64_t(e.time), int16_t(pitch)};
        advance(x);
        if (limitSet && x->noteTime > limit) break;
    }
    // A wrong note leaves the position where it was and sends nothing. The restored time is cut to
    // whole milliseconds.
    if (!matched) {
        s->next = rememberedIndex;
        x->noteNumber = rememberedNumber;
        x->noteTime = double(int64_t(rememberedTime));
        return nullptr;
    }
    x->lastMatch = matchedTime;
    SkippedNote fresh[kSlots] = {};
    int32_t n = 0;
    for (int32_t i = 0; i < skippedCount && i < kSlots; ++i) fresh[n++] = skipped[i];
    // Newly skipped notes take the slots first, and older ones are kept only while there is room.
    for (const SkippedNote &old : x->slots)
        if (old.pitch && n < kSlots) fresh[n++] = old;
    std::memcpy(x->slots, fresh, sizeof fresh);
    advance(x);
    // Skipped notes are reported too, so the numbers leave no gap. If note 4 was expected and note
    // 5 was matched, the position is now 6, and 5 and then 6 are sent.
    for (int64_t k = rememberedNumber + 1; k <= x->noteNumber; ++k) outlet_int(x->noteOut, k);
    return nullptr;
}

// Bytes of the score as played, from the internal outlet.
void *followIn1(Follow *x, t_atom_long b) {
    if (b >= 128) {
        x->parseState = b >= 0x90 && b <= 0x9F ? 1 : 0;
        return nullptr;
    }
    if (x->parseState == 1) {
        x->parsedPitch = int32_t(b);
        x->parseState = 2;
    } else if (x->parseState == 2) {
        outlet_int(x->pitchOut, x->parsedPitch & 127);
        // Returning to state 1 rather than 0 handles running status: 0x90, 60, 100, 64, 90 sends
        // 60 and then 64.
        x->parseState = 1;
    }
    return nullptr;
}

// The arguments are an optional "-o", the score's file name, the lookahead and the window. They
// are read by position, so a lookahead can only follow a file name; a bad one is reported and
// still uses up its place.
void *followNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Follow *>(object_alloc(followClass));
    if (!x) return nullptr;
    Seq *s = &x->seq;
    x->internal = static_cast<t_object *>(object_alloc(internalClass));
    // The byte outlet belongs to the hidden holder, not to the box, so the box shows only its two
    // real outlets.
    s->byteOut = x->internal ? outlet_new_sym(x->internal, gensym("int")) : nullptr;
    s->bangOut = nullptr;
    seqInitRecord(s);
    x->octave = 0;
    t_atom_long i = 0;
    if (i < argc && atom_gettype(argv + i) == ATOMTYPE_SYM && std::strcmp(atom_getsym(argv + i)->s_name, "-o") == 0) {
        x->octave = 1;
        ++i;
    }
    if (i < argc) {
        if (atom_gettype(argv + i) == ATOMTYPE_SYM) {
            s->fileName = atom_getsym(argv + i);
            if (!seqReadNamed(s, s->fileName, true)) object_error(&s->ob, "couldn't read %s", s->fileName->s_name);
        } else {
            object_error(&s->ob, "bad filename");
        }
        ++i;
    }
    x->lookahead = kDefaultLookahead;
    x->window = kDefaultWindowMs;
    if (i < argc) {
        if (atom_gettype(argv + i) == ATOMTYPE_LONG) x->lookahead = int16_t(std::max<t_atom_long>(atom_getlong(argv + i), 0));
        else object_error(&s->ob, "third arg needs an integer");
        ++i;
    }
    if (i < argc) {
        if (atom_gettype(argv + i) == ATOMTYPE_LONG) x->window = int16_t(atom_getlong(argv + i));
        else object_error(&s->ob, "fourth arg needs an integer");
    }
    x->parseState = 0;
    x->parsedPitch = 0;
    x->noteNumber = -1;
    // Outlets are created from right to left, so the pitch outlet comes first to end up on the
    // right.
    x->pitchOut = outlet_new_sym(x, gensym("int"));
    x->noteOut = outlet_new_sym(x, gensym("int"));
    emptySlots(x);
    if (x->internal && s->byteOut) {
        // This closes the loop: an integer arriving at the holder's inlet is delivered to this
        // object as "in1", which followIn1 handles.
        t_inlet *in = inlet_new_sym(x->internal, x, gensym("int"), gensym("in1"));
        if (in) outlet_add(s->byteOut, in);
    }
    return x;
}

void followFree(Follow *x) {
    seqFreeRecord(&x->seq);
    // The holder's inlet and outlet go with it.
    if (x->internal) freeobject(x->internal);
    x->internal = nullptr;
}

void *followAssist(Follow *, void *, t_atom_long direction, t_atom_long index, char *s) {
    const char *text = direction == 1 ? " MIDI Pitch Input, Many Other Messages"
                       : index == 0   ? " Number of Note In Score"
                                      : " MIDI Pitch Output";
    if (s) std::snprintf(s, 512, "%s", text);
    return nullptr;
}

} // namespace

} // namespace tessel::midi

using namespace tessel::midi;

void follow_initclass(void) {
    if (followClass) return;
    using M = method;
    // The holder of the internal outlet and inlet: never made by name.
    internalClass = class_new("follow_internal", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
    t_class *c = class_new("follow", M(followNew), M(followFree), int32_t(sizeof(Follow)), nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(followInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(seqFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(followFollow), "follow", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(followNext), "next", 0);
    class_addmethod(c, M(followIn1), "in1", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(seqStart), "start", ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, M(seqDelay), "delay", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(seqStop), "stop", 0);
    class_addmethod(c, M(seqRecord), "record", 0);
    class_addmethod(c, M(seqAppend), "append", 0);
    class_addmethod(c, M(seqBang), "bang", 0);
    class_addmethod(c, M(seqRead), "read", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(seqWrite), "write", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(seqDump), "dump", 0);
    class_addmethod(c, M(seqPrint), "print", 0);
    class_addmethod(c, M(followAssist), "assist", ATOMTYPE_CANT, 0);
    // followNew allocates from this variable, so it is set before the class is registered.
    followClass = c;
    class_register(gensym("box"), c);
}
