// "seq": records the MIDI bytes arriving at its inlet with their arrival
// times, plays them back out of its left outlet at the recorded times (at a
// chosen speed, or driven by clock ticks), and reads and writes sequences
// as Standard MIDI Files or as text. The events live in an event list of
// the MIDI file class. Playback and input run on the object's scheduler;
// file work runs on the main thread.
#include "builtins/midi/seq.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/objects/builtin_class.h"
#include "tessel/builtins/midi.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/runtime/toolfile.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::midi {

namespace {

// Four characters packed with the first in the top byte, so 'Midi' is 0x4D696469. These codes
// decide whether a file goes to the MIDI reader or the text reader.
constexpr t_fourcc kMidiType = ('M' << 24) | ('i' << 16) | ('d' << 8) | 'i';
constexpr t_fourcc kTextType = ('T' << 24) | ('E' << 16) | ('X' << 8) | 'T';
constexpr int32_t kActiveSensing = 254;
// Compared with the first byte of an event or with a byte of input. An event starting with 255
// stays in the list, but playback sends none of its bytes and the text writer leaves it out.
constexpr int32_t kSysexStart = 240, kSysexEnd = 247, kMetaEvent = 255;
// The unit of the "start" argument: 1024 gives a rate of 1, 2048 gives 0.5 (twice as fast) and 512
// gives 2.
constexpr double kRecordedSpeed = 1024.0;
// A 24th of a quarter note at 120 beats per minute: ticks at this spacing
// play at the recorded speed.
constexpr double kTickMs = 20.83333333;
// Limits on the measured spacing of ticks. Divided by kTickMs they hold the rate between about
// 0.096 and 60, so two ticks in the same millisecond or a long pause can't give an extreme one.
constexpr double kShortestTick = 2.0, kLongestTick = 1249.9999998;
constexpr int32_t kPrintedEvents = 16;
// The slack is checked before each number is added; a byte needs at most six characters: three
// digits, a space, a newline and the closing zero.
constexpr size_t kDumpFirstSize = 4096, kDumpSlack = 64;

t_class *seqClass = nullptr;

t_symbol *midifileClassName() { return gensym("jmidifile"); }

// Gives null when the event list class can't be found, so x->events may be null and its users test
// for that.
t_object *newEventList() {
    if (!class_findbyname(gensym("nobox"), midifileClassName())) return nullptr;
    return static_cast<t_object *>(object_new(gensym("nobox"), midifileClassName()));
}

void clearEvents(Seq *x) {
    if (x->events) object_method(x->events, gensym("clear"));
}

// Looks at the last dot and accepts just these four spellings: "a.txt" is text, while "a.Txt" and
// "a.txt.bak" are written as MIDI files.
bool textSuffix(const std::string &name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot);
    return ext == ".txt" || ext == ".text" || ext == ".TXT" || ext == ".TEXT";
}

// ---- reading ----

bool readMidiFile(Seq *x, const char *name, t_pathid path) {
    // The file is read into a new list that replaces the old one after success, so a failed read
    // leaves the present sequence as it was.
    t_object *fresh = newEventList();
    if (!fresh) return false;
    if (object_method(fresh, gensym("read"), name, reinterpret_cast<void *>(intptr_t(path)))) {
        freeobject(fresh);
        object_error(&x->ob, "%s: can't open", name);
        return false;
    }
    if (x->events) freeobject(x->events);
    x->events = fresh;
    return true;
}

// The end of a line can come as an atom of its own type or as a plain symbol, and both are
// accepted.
bool isSemicolon(const t_atom &a) {
    return a.a_type == ATOMTYPE_SEMI || (a.a_type == ATOMTYPE_SYM && std::strcmp(a.a_w.w_sym->s_name, ";") == 0);
}

// Each line is a time followed by its bytes and a semicolon: "500 144 60 100;" gives the event
// list 144, 60 and 100, one by one, at time 500.
bool readTextFile(Seq *x, const char *name, t_pathid path) {
    t_binbuf *b = binbuf_new();
    if (!b) return false;
    if (binbuf_read(b, name, path, 0) != 0) {
        freeobject(reinterpret_cast<t_object *>(b));
        object_error(&x->ob, "%s: read failed", name);
        return false;
    }
    // Cleared after the file has been read into the binbuf, so a file that can't be read costs
    // nothing.
    clearEvents(x);
    object_post(&x->ob, "reading %s", name);
    std::vector<t_atom> atoms;
    t_atom_long type = 0, value = 0;
    t_atom a;
    while (binbuf_getatom(b, &type, &value, &a) == 0) atoms.push_back(a);
    freeobject(reinterpret_cast<t_object *>(b));
    size_t i = 0;
    // Reading stops without a message at a line that does not begin with an integer.
    while (i < atoms.size() && atoms[i].a_type == ATOMTYPE_LONG) {
        auto time = int32_t(atoms[i++].a_w.w_long);
        while (i < atoms.size() && atoms[i].a_type == ATOMTYPE_LONG) seqAddByte(x, time, int32_t(atoms[i++].a_w.w_long));
        if (i >= atoms.size() || !isSemicolon(atoms[i])) {
            object_error(&x->ob, "bad MIDI file (truncated)");
            // Still a success: the events before the break, and the bytes of the unfinished line,
            // have already been added.
            return true;
        }
        ++i;
    }
    return true;
}

bool readFound(Seq *x, const char *name, t_pathid path, t_fourcc type) {
    if (type == kMidiType) return readMidiFile(x, name, path);
    return readTextFile(x, name, path);
}

// ---- writing ----

void writeText(Seq *x, const char *name, t_pathid path) {
    object_post(&x->ob, "writing: %s", name);
    t_binbuf *b = binbuf_new();
    if (!b) return;
    int32_t n = seqNumEvents(x);
    std::vector<t_atom> atoms;
    for (int32_t i = 0; i < n; ++i) {
        t_jmidifile_event e{};
        if (!seqGetEvent(x, i, &e) || e.count <= 0 || e.bytes[0] == kMetaEvent) continue;
        // Room for the time, the bytes and the closing semicolon: a three-byte note message takes
        // five atoms.
        atoms.assign(size_t(e.count) + 2, t_atom{});
        // "hook" may have scaled a time beyond the integers: it saturates.
        atom_setlong(&atoms[0], tessel::builtins::truncateTo64(e.time));
        for (int32_t k = 0; k < e.count; ++k) atom_setlong(&atoms[size_t(k) + 1], e.bytes[k]);
        atoms.back().a_type = ATOMTYPE_SEMI;
        atoms.back().a_w.w_long = 0;
        binbuf_append(b, nullptr, t_atom_long(atoms.size()), atoms.data());
    }
    if (int32_t err = binbuf_write(b, name, path, 0)) object_error(&x->ob, "%s: error %d creating file", name, err);
    freeobject(reinterpret_cast<t_object *>(b));
}

void writeMidi(Seq *x, std::string name, t_pathid path, bool keepTracks) {
    // The length is tested first because size() - 4 would wrap for a shorter name. The comparison
    // is exact, so "a.MID" becomes "a.MID.mid".
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".mid") != 0) name += ".mid";
    if (!x->events ||
        object_method(x->events, gensym("write"), name.c_str(), reinterpret_cast<void *>(intptr_t(path)),
                      reinterpret_cast<void *>(intptr_t(keepTracks ? 1 : 0))))
        object_error(&x->ob, "%s: can't create", name.c_str());
}

bool numberIsSet(const t_atom *a) {
    if (a->a_type == ATOMTYPE_LONG) return a->a_w.w_long != 0;
    if (a->a_type == ATOMTYPE_FLOAT) return a->a_w.w_float != 0;
    return false;
}

// With a name the file is looked up, and a missing one is reported; without one a dialog asks, and
// cancelling ends the request silently.
void *readOnMain(Seq *x, t_symbol *, int16_t argc, t_atom *argv) {
    char name[MAX_PATH_CHARS] = {};
    t_pathid path = 0;
    t_fourcc type = 0;
    const t_fourcc types[2] = {kMidiType, kTextType};
    if (argc > 0 && atom_gettype(argv) == ATOMTYPE_SYM) {
        std::snprintf(name, sizeof name, "%s", atom_getsym(argv)->s_name);
        if (locatefile_extended(name, &path, &type, types, 2) != 0 || (type != kMidiType && type != kTextType)) {
            object_error(&x->ob, "could not locate %s", atom_getsym(argv)->s_name);
            return nullptr;
        }
    } else if (open_dialog(name, &path, &type, types, 2) != 0) {
        return nullptr;
    }
    // A file chosen in the dialog may carry some other type, and it is then read as text.
    readFound(x, name, path, type == kMidiType ? kMidiType : kTextType);
    return nullptr;
}

void *writeOnMain(Seq *x, t_symbol *, int16_t argc, t_atom *argv) {
    // Index of the argument after the name, if there is one. Both "write song 1" and "write 1"
    // therefore ask to keep the tracks, the second through the dialog.
    int16_t rest = 0;
    std::string name;
    t_pathid path = 0;
    bool text = false;
    if (argc > 0 && atom_gettype(argv) == ATOMTYPE_SYM) {
        name = atom_getsym(argv)->s_name;
        text = textSuffix(name);
        rest = 1;
    } else {
        char chosen[MAX_PATH_CHARS] = {};
        std::snprintf(chosen, sizeof chosen, "%s",
                      x->fileName && *x->fileName->s_name ? x->fileName->s_name : "Untitled.mid");
        t_fourcc type = kMidiType;
        const t_fourcc types[2] = {kMidiType, kTextType};
        saveas_autoextension(1);
        saveas_setselectedtype(kMidiType);
        if (saveasdialog_extended(chosen, &path, &type, types, 2) != 0) return nullptr;
        name = chosen;
        text = type == kTextType;
    }
    if (text) writeText(x, name.c_str(), path);
    else writeMidi(x, name, path, argc > rest && numberIsSet(argv + rest));
    return nullptr;
}

// ---- printing ----

std::string sysexText(const t_jmidifile_event &e, bool *finished) {
    std::string text;
    int32_t shown = 0;
    for (int32_t k = 1; k < e.count; ++k) {
        // The scan goes on past the 16 bytes shown, so a long message still finds its end: with 20
        // bytes, 16 are listed, then "..." and, if 247 was met, "247".
        if (e.bytes[k] == kSysexEnd) *finished = true;
        if (shown < 16) {
            text += std::to_string(e.bytes[k]) + " ";
            ++shown;
        }
    }
    if (e.count - 1 > 16) {
        text += "... ";
        if (*finished) text += "247";
    }
    return text;
}

} // namespace

double seqNow(Seq *x) {
    double t = 0;
    scheduler_gettime(scheduler_fromobject(&x->ob), &t);
    return t;
}

int32_t seqNumEvents(Seq *x) {
    return x->events ? int32_t(intptr_t(object_method(x->events, gensym("getnumevents")))) : 0;
}

// The event list answers null for success, so the result is turned round here. A missing list
// fails in the same way as a bad index.
bool seqGetEvent(Seq *x, int32_t index, t_jmidifile_event *e) {
    return x->events &&
           object_method(x->events, gensym("getevent"), reinterpret_cast<void *>(intptr_t(index)), e) == nullptr;
}

void seqAddByte(Seq *x, double time, int32_t byte) {
    if (!x->events) return;
    // The time is a double, so it travels with the byte in a record passed by address.
    t_jmidifile_byte r{time, static_cast<unsigned char>(byte)};
    object_method(x->events, gensym("addbyte"), &r);
}

void *seqInt(Seq *x, t_atom_long b) {
    if (!x->recording) return nullptr;
    // Keeps the low eight bits, so 400 is recorded as 144.
    int32_t byte = int32_t(b & 0xFF);
    if (byte == kActiveSensing) return nullptr;
    // inSysex remembers that a message is open, for seqCloseSysex. A stray 247 leaves the flag
    // alone but is still recorded.
    if (byte == kSysexStart) x->inSysex = 1;
    else if (byte == kSysexEnd && x->inSysex) x->inSysex = 0;
    // Time since recording began, moved by the offset "append" set: with a last event at 5000, a
    // byte arriving 250 ms later is stored at 5250.
    seqAddByte(x, seqNow(x) - x->recordStart + x->appendOffset, byte);
    return nullptr;
}

void *seqFloat(Seq *x, double f) {
    // Through the object's own "int", so "follow" follows floats too.
    t_atom a;
    atom_setlong(&a, tessel::builtins::truncateThrough32(f));
    typedmess(&x->ob, gensym("int"), 1, &a);
    return nullptr;
}

// While recording, the missing 247 goes through seqInt so that it is stored with a time; otherwise
// it is sent out. Callers have to do this before they clear the recording flag, or the end byte
// would miss the list.
void seqCloseSysex(Seq *x) {
    if (!x->inSysex) return;
    object_post(&x->ob, "incomplete sysex");
    if (x->recording) seqInt(x, kSysexEnd);
    else if (x->byteOut) outlet_int(x->byteOut, kSysexEnd);
    x->inSysex = 0;
}

// Plays one event and arranges for the next. The play clock calls it, and so does seqTick when
// ticks drive the playback.
void *seqPlayStep(Seq *x) {
    // Stopping does not cancel the clock, so a firing still pending arrives here and ends on this
    // test.
    if (!x->playing || !x->events) return nullptr;
    t_jmidifile_event e{};
    if (!seqGetEvent(x, x->next, &e)) return nullptr;
    // When ticks drive the playback, the event may still lie ahead of the time reached; a later
    // tick tries it again.
    if (x->current < e.time) return nullptr;
    double time = e.time;
    // A copy: what the outlet reaches may change the list.
    std::vector<unsigned char> bytes(e.bytes, e.bytes + std::max(e.count, 0));
    // A meta event sends nothing, but it still takes its place in time.
    if (!bytes.empty() && bytes[0] != kMetaEvent)
        for (unsigned char b : bytes) outlet_int(x->byteOut, b);
    t_jmidifile_event following{};
    // What the outlet reached may have stopped the playback, so the flag is read again before
    // moving on.
    if (!x->playing || !seqGetEvent(x, x->next + 1, &following)) {
        if (x->playing) {
            // Cleared before the bang, so that a bang wired back to "start" can begin a new run
            // without having its flag wiped afterwards.
            x->playing = 0;
            if (x->bangOut) outlet_bang(x->bangOut);
        }
        return nullptr;
    }
    ++x->next;
    double d = following.time - time;
    if (x->tickMode == 0) {
        x->current = following.time;
        // The gap is scaled by the rate: events 500 ms apart at "start 2048" (rate 0.5) follow
        // each other after 250 ms.
        clock_fdelay(x->clock, d * x->rate);
    } else if (x->current >= following.time) {
        // With ticks, the clock is used just for events inside the time already reached, to keep
        // them apart between two ticks. A later event waits for a tick to call the step.
        clock_fdelay(x->clock, d * x->rate);
    }
    return nullptr;
}

void *seqStart(Seq *x, t_atom_long n) {
    x->tickMode = n < 0 ? -1 : 0;
    // A negative argument chooses ticks. Zero, which is neither negative nor at least 1, plays at
    // the recorded speed.
    x->rate = n >= 1 ? kRecordedSpeed / double(n) : 1.0;
    seqCloseSysex(x);
    x->recording = x->following = x->playing = 0;
    t_jmidifile_event first{};
    // An empty sequence leaves the object stopped and sends no bang.
    if (seqNumEvents(x) < 1 || !seqGetEvent(x, 0, &first)) return nullptr;
    x->playing = 1;
    x->next = 0;
    x->tickCount = 0;
    // Set to the first event's own time so that seqPlayStep finds it due when the clock fires.
    x->current = first.time;
    if (x->tickMode == 0) clock_fdelay(x->clock, first.time * x->rate);
    return nullptr;
}

void *seqBang(Seq *x) { return seqStart(x, t_atom_long(kRecordedSpeed)); }

void *seqTick(Seq *x) {
    int32_t previous = x->lastTick;
    // Kept up to date even when nothing plays, so that the next interval is measured from the tick
    // just before it.
    x->lastTick = int32_t(seqNow(x));
    if (!x->playing || x->tickMode != -1) return nullptr;
    // The first tick after a start does not move the playback; from the second on, each tick adds
    // a 24th of a quarter note.
    if (++x->tickCount == 1) return nullptr;
    double interval = std::clamp(double(x->lastTick - previous), kShortestTick, kLongestTick);
    x->current += kTickMs;
    // Ticks 42 ms apart give a rate of about 2.02, so gaps inside a tick are stretched to match
    // the slower beat.
    x->rate = interval / kTickMs;
    return seqPlayStep(x);
}

void *seqStop(Seq *x) {
    seqCloseSysex(x);
    x->recording = x->following = x->playing = 0;
    return nullptr;
}

void *seqDelay(Seq *x, t_atom_long ms) {
    if (seqNumEvents(x) == 0) {
        object_warn(&x->ob, "empty");
        return nullptr;
    }
    if (ms == 0) return nullptr;
    t_atom a;
    atom_setfloat(&a, double(ms));
    if (typedmess(x->events, gensym("delayevents"), 1, &a)) object_warn(&x->ob, "cannot offset before time 0");
    return nullptr;
}

void *seqHook(Seq *x, double f) {
    if (x->events) {
        t_atom a;
        atom_setfloat(&a, f);
        typedmess(x->events, gensym("scaleevents"), 1, &a);
    }
    // The position is scaled with the events, or playback would lose its place: with a factor of
    // 2, position 1000 and an event at 1200 become 2000 and 2400.
    x->current *= f;
    return nullptr;
}

void *seqRecord(Seq *x) {
    clearEvents(x);
    x->recording = 1;
    x->playing = 0;
    x->recordStart = seqNow(x);
    // An open message needs no closing byte here, since its earlier bytes went with the cleared
    // list.
    x->inSysex = 0;
    x->appendOffset = 0;
    return nullptr;
}

void *seqAppend(Seq *x) {
    // Comes before the last event is read, so that a closing 247 is already in the list when the
    // offset is taken from it.
    seqCloseSysex(x);
    x->recording = x->following = x->playing = 0;
    t_jmidifile_event last{};
    int32_t n = seqNumEvents(x);
    x->appendOffset = n > 0 && seqGetEvent(x, n - 1, &last) ? last.time : 0;
    x->recording = 1;
    x->recordStart = seqNow(x);
    x->inSysex = 0;
    return nullptr;
}

void *seqClear(Seq *x) {
    clearEvents(x);
    return nullptr;
}

void *seqRead(Seq *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // The main-thread functions take a 16-bit count, so a longer list is cut to 32767 arguments
    // instead of wrapping to a negative count.
    auto n = int16_t(std::min<t_atom_long>(argc, INT16_MAX));
    if (systhread_ismainthread()) readOnMain(x, s, n, argv);
    else defer(x, reinterpret_cast<method>(readOnMain), s, n, argv);
    return nullptr;
}

void *seqWrite(Seq *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    auto n = int16_t(std::min<t_atom_long>(argc, INT16_MAX));
    if (systhread_ismainthread()) writeOnMain(x, s, n, argv);
    else defer(x, reinterpret_cast<method>(writeOnMain), s, n, argv);
    return nullptr;
}

void *seqPrint(Seq *x) {
    int32_t n = seqNumEvents(x);
    if (n == 0) {
        object_post(&x->ob, "no sequence");
        return nullptr;
    }
    object_post(&x->ob, "midiseq:");
    // Carried from one event to the next: an event starting with 247 counts as part of a message
    // still open, and otherwise as a stray end marker.
    bool sysexFinished = true;
    for (int32_t i = 0; i < n && i < kPrintedEvents; ++i) {
        t_jmidifile_event e{};
        if (!seqGetEvent(x, i, &e)) continue;
        long t = long(tessel::builtins::truncateTo64(e.time));
        if (e.count <= 0) {
            object_post(&x->ob, "(%ld)-> empty", t);
            continue;
        }
        int32_t first = e.bytes[0];
        if (first == kSysexStart || (first == kSysexEnd && !sysexFinished)) {
            sysexFinished = false;
            object_post(&x->ob, "(%ld) -> sysex start", t);
            object_post(&x->ob, " -> %s", sysexText(e, &sysexFinished).c_str());
        } else if (first == kSysexEnd) {
            object_post(&x->ob, "(%ld) -> erroneous sysex end marker", t);
        } else if (first == kMetaEvent) {
            object_post(&x->ob, "(%ld) -> meta event", t);
        } else if (e.count == 3) {
            object_post(&x->ob, "(%ld) %d %d %d", t, e.bytes[0], e.bytes[1], e.bytes[2]);
        } else if (e.count == 2) {
            object_post(&x->ob, "(%ld) %d %d", t, e.bytes[0], e.bytes[1]);
        } else {
            // Also takes one-byte events, so a lone 248 is shown as f8.
            object_post(&x->ob, "(%ld) -> unknown event %02x", t, first);
        }
    }
    if (n > kPrintedEvents) object_post(&x->ob, "...");
    return nullptr;
}

// Shows a file's raw bytes as decimal numbers, eight to a line, in a text editor. The sequence is
// not touched; a MIDI file starts with 77 84 104 100.
void *seqDump(Seq *x) {
    char name[MAX_PATH_CHARS] = {};
    if (x->fileName) std::snprintf(name, sizeof name, "%s", x->fileName->s_name);
    t_pathid path = 0;
    t_fourcc type = 0;
    if (open_dialog(name, &path, &type, &kMidiType, 1) != 0) return nullptr;
    t_toolfile *f = toolfile_new(name, path, 0);
    if (!f) {
        object_error(&x->ob, "%s: can't open", name);
        return nullptr;
    }
    size_t room = kDumpFirstSize, used = 0;
    auto *text = reinterpret_cast<char *>(sysmem_newptr(room));
    int32_t count = 0;
    for (int32_t b = toolfile_getc(f); b >= 0 && text; b = toolfile_getc(f)) {
        // The room doubles while at least one number still fits, so the print below is not cut
        // short.
        if (room - used < kDumpSlack) {
            room *= 2;
            text = reinterpret_cast<char *>(sysmem_resizeptr(text, room));
            // A failed resize leaves text null; the file is still freed below before the method
            // returns.
            if (!text) break;
        }
        used += size_t(std::snprintf(text + used, room - used, "%d ", b));
        if (++count % 8 == 0) text[used++] = '\n';
        text[used] = 0;
    }
    freeobject(reinterpret_cast<t_object *>(f));
    if (!text) return nullptr;
    text[used] = 0;
    if (auto *editor = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jed"), nullptr)))
        object_method(editor, gensym("inserttext"), text, gensym("utf-8"));
    sysmem_freeptr(text);
    return nullptr;
}

void seqInitRecord(Seq *x) {
    x->clock = clock_new(x, reinterpret_cast<method>(seqPlayStep));
    x->playing = x->recording = x->following = x->inSysex = x->requestKind = 0;
    x->fileName = nullptr;
    x->rate = 1.0;
    x->events = newEventList();
}

// The pointers are set to null once freed, so a second call finds nothing to free.
void seqFreeRecord(Seq *x) {
    clearEvents(x);
    if (x->clock) freeobject(reinterpret_cast<t_object *>(x->clock));
    x->clock = nullptr;
    if (x->events) freeobject(x->events);
    x->events = nullptr;
}

bool seqReadNamed(Seq *x, t_symbol *s, bool quiet) {
    char name[MAX_PATH_CHARS] = {};
    // The lookup gets a copy in a buffer of its own, because the symbol's text is shared by
    // everything that uses that name.
    std::snprintf(name, sizeof name, "%s", s->s_name);
    t_pathid path = 0;
    t_fourcc type = 0;
    const t_fourcc types[2] = {kMidiType, kTextType};
    if (locatefile_extended(name, &path, &type, types, 2) != 0 || (type != kMidiType && type != kTextType)) {
        // quiet holds back this message alone; a file that is found but can't be read is still
        // reported by its reader.
        if (!quiet) object_error(&x->ob, "could not locate %s", s->s_name);
        return false;
    }
    return readFound(x, name, path, type);
}

namespace {

void *seqNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Seq *>(object_alloc(seqClass));
    if (!x) return nullptr;
    // Outlets are made from right to left, so the bang outlet comes first and the bytes leave by
    // the left one, index 0 in seqAssist.
    x->bangOut = outlet_new_sym(x, gensym("bang"));
    x->byteOut = outlet_new_sym(x, gensym("int"));
    seqInitRecord(x);
    if (argc > 0 && atom_gettype(argv) == ATOMTYPE_SYM) {
        x->fileName = atom_getsym(argv);
        // The result is ignored: a file that can't be read leaves an object that still works.
        seqReadNamed(x, x->fileName, true);
    }
    return x;
}

void seqFree(Seq *x) { seqFreeRecord(x); }

void *seqAssist(Seq *, void *, t_atom_long direction, t_atom_long index, char *s) {
    const char *text = direction == 1 ? " MIDI Data In, Many Other Messages"
                       : index == 0   ? " MIDI Data Out When Playing"
                                      : " bang When Sequence Done";
    // The caller's buffer has to hold 512 characters.
    if (s) std::snprintf(s, 512, "%s", text);
    return nullptr;
}

} // namespace

} // namespace tessel::midi

using namespace tessel::midi;

void seq_initclass(void) {
    if (seqClass) return;
    using M = method;
    t_class *c = class_new("seq", M(seqNew), M(seqFree), int32_t(sizeof(Seq)), nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(seqInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(seqFloat), "float", ATOMTYPE_FLOAT, 0);
    // Without an argument "start" receives 0, which seqStart plays at the recorded speed.
    class_addmethod(c, M(seqStart), "start", ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, M(seqBang), "bang", 0);
    class_addmethod(c, M(seqTick), "tick", 0);
    class_addmethod(c, M(seqStop), "stop", 0);
    class_addmethod(c, M(seqDelay), "delay", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(seqHook), "hook", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(seqRecord), "record", 0);
    class_addmethod(c, M(seqAppend), "append", 0);
    class_addmethod(c, M(seqClear), "clear", 0);
    class_addmethod(c, M(seqRead), "read", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(seqWrite), "write", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(seqPrint), "print", 0);
    class_addmethod(c, M(seqDump), "dump", 0);
    class_addmethod(c, M(seqAssist), "assist", ATOMTYPE_CANT, 0);
    seqClass = c;
    class_register(gensym("box"), c);
}
