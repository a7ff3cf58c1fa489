// The MIDI file object: a time-ordered list of MIDI messages over the
// toolkit's MIDI message sequence (times in seconds inside, milliseconds at
// the interface), read from Standard MIDI Files (every track merged, meta
// events dropped), assembled one recorded byte at a time with running
// status, and written back as one merged track or as the file's own tracks
// plus the recording by channel, at 960 ticks per quarter note. Files pass
// through the path layer as bytes; the toolkit parses and builds them in
// memory. One thread at a time; no lock.
//
// seq and follow keep their events in one, found by class name "jmidifile".
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <memory>

#include "kernel/fourcc.h"
#include "media/direct_words.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/midifile.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

namespace tessel::media {

namespace {

constexpr int kTicksPerQuarter = 960;
constexpr double kMsPerTickAt120 = 500.0 / 960.0;
constexpr int32_t kFirstBufferSize = 64;
constexpr uint8_t kSysexStart = 0xF0, kSysexEnd = 0xF7, kSystemReset = 0xFF, kMetaTempo = 0x51;
constexpr size_t kSmallestFile = 17; // the toolkit needs more than 16 bytes
constexpr size_t kLargestFile = 2097152;
constexpr int kChannels = 16;
const t_fourcc kMidiFileType = kernel::fourcc("Midi");

struct MidiFileState {
    std::unique_ptr<juce::MidiMessageSequence> events;
    std::unique_ptr<juce::MidiFile> loaded; // the file last read, in seconds, kept when it had several tracks
    std::unique_ptr<juce::MidiMessageSequence> recording;
    uint8_t *buffer = nullptr; // kernel block of capacity bytes
    int32_t capacity = 0;
    int32_t count = 0;
    uint8_t running = 0;
    double lastTime = 0;
    bool inSysex = false;
};

struct t_jmidifile {
    t_object ob;
    MidiFileState *state;
};

t_class *midifileClass = nullptr;

void *refused() { return wordResult(-1); }

bool readWholeFile(const char *name, t_pathid path, juce::MemoryBlock &out) {
    t_sysfile *f = nullptr;
    if (path_opensysfile(name, path, &f, PATH_READ_PERM) != 0 || !f) return false;
    uint64_t length = 0;
    bool ok = sysfile_geteof(f, &length) == 0 && length >= kSmallestFile;
    if (ok) {
        const uint64_t take = std::min<uint64_t>(length, kLargestFile);
        out.setSize(size_t(take));
        uint64_t count = take;
        ok = sysfile_read(f, &count, out.getData()) == 0 && count == take;
    }
    sysfile_close(f);
    return ok;
}

// False when any step of the write failed: a failed write is reported.
bool writeWholeFile(const char *name, t_pathid path, const juce::MemoryBlock &data) {
    t_sysfile *f = nullptr;
    if (path_createsysfile(name, path, kMidiFileType, &f) != 0 || !f) return false;
    uint64_t count = data.getSize();
    bool ok = sysfile_write(f, &count, data.getData()) == 0 && count == data.getSize();
    ok = sysfile_seteof(f, data.getSize()) == 0 && ok;
    ok = sysfile_close(f) == 0 && ok;
    return ok;
}

bool isEndOfTrack(const juce::MidiMessage &m) { return m.isEndOfTrackMetaEvent(); }

// A recorded system reset is the lone byte 0xFF, which a file would read as
// a meta event that takes the bytes after it for its type and length: it
// stays out of written files.
bool isLoneReset(const juce::MidiMessage &m) { return m.getRawDataSize() == 1 && m.getRawData()[0] == kSystemReset; }

// Seconds to ticks by a tempo list (times in seconds): the tempo in force
// before an event covers the whole gap before it.
void secondsToTicks(juce::MidiMessageSequence &s, const juce::MidiMessageSequence &tempi) {
    double msPerTick = kMsPerTickAt120;
    double previous = 0, ticks = 0;
    for (int i = 0; i < s.getNumEvents(); ++i) {
        juce::MidiMessage &m = s.getEventPointer(i)->message;
        const double c = m.getTimeStamp();
        for (int t = 0; t < tempi.getNumEvents(); ++t) {
            const juce::MidiMessage &tempo = tempi.getEventPointer(t)->message;
            if (!(tempo.getTimeStamp() < c)) break;
            const uint8_t *d = tempo.getMetaEventData();
            const double microseconds = double((uint32_t(d[0]) << 16) | (uint32_t(d[1]) << 8) | d[2]);
            msPerTick = 60000.0 / (60000000.0 / microseconds) / double(kTicksPerQuarter);
        }
        ticks += (c - previous) * 1000.0 / msPerTick;
        m.setTimeStamp(ticks);
        previous = c;
    }
    s.updateMatchedPairs();
}

void addTempi(juce::MidiMessageSequence &tempi, const juce::MidiMessageSequence &from) {
    for (int i = 0; i < from.getNumEvents(); ++i) {
        const juce::MidiMessage &m = from.getEventPointer(i)->message;
        if (m.isMetaEvent() && m.getMetaEventType() == kMetaTempo && m.getMetaEventLength() >= 3) tempi.addEvent(m);
    }
}

// A track's copy in ticks, its closing end-of-track and lone resets out.
juce::MidiMessageSequence trackInTicks(const juce::MidiMessageSequence &track, const juce::MidiMessageSequence &tempi) {
    juce::MidiMessageSequence copy(track);
    for (int i = copy.getNumEvents() - 1; i >= 0; --i)
        if (isLoneReset(copy.getEventPointer(i)->message)) copy.deleteEvent(i, false);
    secondsToTicks(copy, tempi);
    if (copy.getNumEvents() > 0 && isEndOfTrack(copy.getEventPointer(copy.getNumEvents() - 1)->message))
        copy.deleteEvent(copy.getNumEvents() - 1, false);
    return copy;
}

bool holdsChannel(const juce::MidiMessageSequence &s, int channel) {
    for (int i = 0; i < s.getNumEvents(); ++i)
        if (s.getEventPointer(i)->message.isForChannel(channel)) return true;
    return false;
}

// The output tracks of the track mode: the loaded file's tracks, the
// recording's meta events into the first, and its messages by channel into
// the first file track of that channel or a track of their own.
juce::MidiFile tracksWithRecording(const juce::MidiFile *source, const juce::MidiMessageSequence *recording,
                                   juce::MidiMessageSequence tempi) {
    std::vector<juce::MidiMessageSequence> tracks;
    if (source)
        for (int t = 0; t < source->getNumTracks(); ++t) tracks.push_back(trackInTicks(*source->getTrack(t), tempi));
    const size_t fileTracks = tracks.size();
    if (recording) {
        addTempi(tempi, *recording);
        const juce::MidiMessageSequence recorded = trackInTicks(*recording, tempi);
        juce::MidiMessageSequence meta;
        for (int i = 0; i < recorded.getNumEvents(); ++i)
            if (recorded.getEventPointer(i)->message.isMetaEvent()) meta.addEvent(recorded.getEventPointer(i)->message);
        if (meta.getNumEvents() > 0) {
            if (tracks.empty()) tracks.push_back(meta);
            else tracks.front().addSequence(meta, 0.0);
            tracks.front().updateMatchedPairs();
        }
        for (int channel = 1; channel <= kChannels; ++channel) {
            juce::MidiMessageSequence mine;
            recorded.extractMidiChannelMessages(channel, mine, false);
            if (mine.getNumEvents() == 0) continue;
            size_t into = tracks.size();
            for (size_t t = 0; t < fileTracks; ++t)
                if (holdsChannel(tracks[t], channel)) {
                    into = t;
                    break;
                }
            if (into == tracks.size()) tracks.push_back(mine);
            else tracks[into].addSequence(mine, 0.0);
            tracks[into].updateMatchedPairs();
        }
    }
    juce::MidiFile out;
    out.setTicksPerQuarterNote(kTicksPerQuarter);
    for (const juce::MidiMessageSequence &t : tracks) out.addTrack(t);
    return out;
}

void *midifileNew() {
    auto *x = static_cast<t_jmidifile *>(object_alloc(midifileClass));
    if (!x) return nullptr;
    x->state = new MidiFileState;
    return x;
}

void midifileFree(t_jmidifile *x) {
    if (x->state && x->state->buffer) sysmem_freeptr(x->state->buffer);
    delete x->state;
    x->state = nullptr;
}

void *midifileRead(t_jmidifile *x, const char *name, void *pathWord) {
    juce::MemoryBlock bytes;
    if (!name || !name[0] || !readWholeFile(name, t_pathid(wordValue(pathWord)), bytes)) return refused();
    juce::MemoryInputStream in(bytes, false);
    auto file = std::make_unique<juce::MidiFile>();
    if (!file->readFrom(in)) return refused();
    file->convertTimestampTicksToSeconds();
    auto merged = std::make_unique<juce::MidiMessageSequence>();
    for (int t = 0; t < file->getNumTracks(); ++t) merged->addSequence(*file->getTrack(t), 0.0);
    for (int i = merged->getNumEvents() - 1; i >= 0; --i)
        if (merged->getEventPointer(i)->message.isMetaEvent()) merged->deleteEvent(i, false);
    merged->updateMatchedPairs();
    MidiFileState &s = *x->state;
    s.events = std::move(merged);
    if (file->getNumTracks() > 1) s.loaded = std::move(file);
    else s.loaded.reset();
    return nullptr;
}

void *midifileWrite(t_jmidifile *x, const char *name, void *pathWord, void *modeWord) {
    MidiFileState &s = *x->state;
    if (!s.events || !name || !name[0]) return refused();
    const bool trackMode = wordValue(modeWord) != 0;
    juce::MidiFile single;
    const juce::MidiFile *source = trackMode ? s.loaded.get() : &single;
    if (!trackMode) single.addTrack(*s.events);
    juce::MidiMessageSequence tempi;
    if (source)
        for (int t = source->getNumTracks() - 1; t >= 0; --t) addTempi(tempi, *source->getTrack(t));
    juce::MidiFile out;
    if (trackMode) {
        out = tracksWithRecording(source, s.recording.get(), tempi);
    } else {
        out.setTicksPerQuarterNote(kTicksPerQuarter);
        juce::MidiMessageSequence merged;
        for (int t = 0; t < source->getNumTracks(); ++t) merged.addSequence(trackInTicks(*source->getTrack(t), tempi), 0.0);
        merged.updateMatchedPairs();
        out.addTrack(merged);
    }
    juce::MemoryOutputStream stream;
    if (!out.writeTo(stream)) return refused();
    stream.flush();
    return writeWholeFile(name, t_pathid(wordValue(pathWord)), stream.getMemoryBlock()) ? nullptr : refused();
}

void *midifileNumEvents(t_jmidifile *x) {
    return wordResult(x->state->events ? x->state->events->getNumEvents() : 0);
}

void *midifileGetEvent(t_jmidifile *x, void *indexWord, t_jmidifile_event *e) {
    const juce::MidiMessageSequence *events = x->state->events.get();
    const intptr_t i = wordValue(indexWord);
    if (!events || !e || i < 0 || i >= events->getNumEvents()) return refused();
    const juce::MidiMessage &m = events->getEventPointer(int(i))->message;
    e->time = m.getTimeStamp() * 1000.0;
    e->count = m.getRawDataSize();
    e->bytes = m.getRawData();
    return nullptr;
}

void *midifileDelay(t_jmidifile *x, double ms) {
    juce::MidiMessageSequence *events = x->state->events.get();
    if (!events || ms == 0) return refused();
    const double delta = ms / 1000.0;
    const double first = events->getNumEvents() > 0 ? events->getStartTime() : 0.0;
    if (first + delta < 0) return refused();
    events->addTimeToMessages(delta);
    return nullptr;
}

void *midifileScale(t_jmidifile *x, double factor) {
    if (juce::MidiMessageSequence *events = x->state->events.get())
        for (int i = 0; i < events->getNumEvents(); ++i) {
            juce::MidiMessage &m = events->getEventPointer(i)->message;
            m.setTimeStamp(m.getTimeStamp() * factor);
        }
    return nullptr;
}

void *midifileClear(t_jmidifile *x) {
    MidiFileState &s = *x->state;
    if (s.events) s.events->clear();
    if (s.recording) s.recording->clear();
    s.loaded.reset();
    return nullptr;
}

// Room for one more byte; false (the byte dropped) when memory is short.
bool ensureRoom(MidiFileState &s) {
    if (s.count + 1 < s.capacity) return true;
    if (!s.buffer) {
        s.buffer = reinterpret_cast<uint8_t *>(sysmem_newptr(kFirstBufferSize));
        if (!s.buffer) return false;
        s.capacity = kFirstBufferSize;
        s.count = 0;
        s.running = 0;
        return true;
    }
    auto *grown = reinterpret_cast<uint8_t *>(sysmem_resizeptr(s.buffer, uint64_t(s.capacity) * 2));
    if (!grown) return false;
    s.buffer = grown;
    s.capacity *= 2;
    return true;
}

// The bytes the message that starts the buffer needs, or 0 when that is
// not known before its end (system exclusive).
int bytesNeeded(const MidiFileState &s) {
    const bool withStatus = s.buffer[0] >= 0x80;
    const uint8_t status = withStatus ? s.buffer[0] : s.running;
    if (status == kSysexStart) return 0;
    const int length = juce::MidiMessage::getMessageLengthFromFirstByte(status);
    return withStatus ? length : length - 1;
}

void *midifileAddByte(t_jmidifile *x, t_jmidifile_byte *r) {
    if (!r) return nullptr;
    MidiFileState &s = *x->state;
    const uint8_t b = r->byte;
    if (!ensureRoom(s)) return nullptr;
    if (b == kSysexStart) s.inSysex = true;
    if (!s.inSysex && b >= 0x80) {
        s.running = b;
        if (s.count > 0) cpost("jmidifile_addbytes: status byte should be first");
    }
    if (b == kSysexEnd) {
        if (!s.inSysex) cpost("jmidifile_addbytes: end sysex without start");
        s.inSysex = false;
    }
    s.buffer[s.count++] = b;
    s.lastTime = r->time;
    if (s.inSysex) return nullptr;
    const int needed = bytesNeeded(s);
    if (needed > s.count) return nullptr;
    int used = 0;
    juce::MidiMessage m(s.buffer, s.count, used, s.running, r->time / 1000.0, false);
    if (used <= 0) used = s.count;
    if (!s.events) s.events = std::make_unique<juce::MidiMessageSequence>();
    s.events->addEvent(m);
    if (used < s.count) cpost("jmidifile_addbytes: only used %d bytes from %d, something needs to be done\n", used, s.count);
    s.count = 0;
    if (!s.recording) s.recording = std::make_unique<juce::MidiMessageSequence>();
    s.recording->addEvent(m);
    return wordResult(used);
}

} // namespace

} // namespace tessel::media

using namespace tessel::media;

void jmidifile_initclass(void) {
    if (midifileClass) return;
    using M = method;
    t_class *c = class_new("jmidifile", M(midifileNew), M(midifileFree), int32_t(sizeof(t_jmidifile)), nullptr, 0);
    class_addmethod(c, M(midifileRead), "read", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midifileWrite), "write", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midifileNumEvents), "getnumevents", 0);
    class_addmethod(c, M(midifileGetEvent), "getevent", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midifileDelay), "delayevents", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(midifileScale), "scaleevents", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(midifileClear), "clear", 0);
    class_addmethod(c, M(midifileAddByte), "addbyte", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    midifileClass = c;
}
