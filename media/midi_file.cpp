// The MIDI file object: a time-ordered list of MIDI messages over the
// toolkit's MIDI message sequence (times in seconds), read from and written
// to Standard MIDI Files with the toolkit's MIDI file classes, and filled
// one byte at a time by a recorder. Files pass through the path layer as
// bytes; the toolkit only parses and builds them in memory.
//
// seq and follow keep their events in one, found by class name "jmidifile".
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <memory>
#include <vector>

#include "object/liveness.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/midifile.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

namespace {

constexpr int kTicksPerQuarter = 960;
constexpr double kMsPerQuarterAt120 = 500.0;
constexpr size_t kFirstBufferSize = 64;
constexpr unsigned char kSysexStart = 0xF0, kSysexEnd = 0xF7, kFirstRealtime = 0xF8;
constexpr t_fourcc kMidiFileType = ('M' << 24) | ('i' << 16) | ('d' << 8) | 'i';

struct MidiFileState {
    juce::MidiMessageSequence main;
    juce::MidiMessageSequence recorded;
    std::unique_ptr<juce::MidiFile> kept; // the last file read as it was, when it had several tracks
    std::vector<unsigned char> assembly;
    int running = 0; // running status, 0 for none
    bool inSysex = false;
};

struct JMidiFile {
    t_object ob;
    MidiFileState *state;
};

t_class *midifileClass = nullptr;

// The length of a message from its status byte; 0 for system exclusive,
// which ends at its end byte.
int messageLength(int status) {
    if (status < 0x80) return -1;
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0)) return 3;
    if (status < 0xE0) return 2;
    switch (status) {
    case 0xF0: return 0;
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;
    }
}

bool readWholeFile(const char *name, t_pathid path, juce::MemoryBlock &out) {
    t_sysfile *f = nullptr;
    if (path_opensysfile(name, path, &f, PATH_READ_PERM) != 0 || !f) return false;
    uint64_t length = 0;
    bool ok = sysfile_geteof(f, &length) == 0;
    if (ok && length > 0) {
        out.setSize(size_t(length));
        uint64_t count = length;
        ok = sysfile_read(f, &count, out.getData()) == 0 && count == length;
    }
    sysfile_close(f);
    return ok;
}

bool writeWholeFile(const char *name, t_pathid path, const juce::MemoryBlock &data) {
    t_sysfile *f = nullptr;
    if (path_createsysfile(name, path, kMidiFileType, &f) != 0 || !f) return false;
    uint64_t count = data.getSize();
    bool ok = sysfile_write(f, &count, data.getData()) == 0 && count == data.getSize();
    ok = sysfile_seteof(f, data.getSize()) == 0 && ok;
    sysfile_close(f);
    return ok;
}

void *midifileNew() {
    auto *x = static_cast<JMidiFile *>(object_alloc(midifileClass));
    if (!x) return nullptr;
    x->state = new MidiFileState;
    x->state->assembly.reserve(kFirstBufferSize);
    return x;
}

void midifileFree(JMidiFile *x) {
    delete x->state;
    x->state = nullptr;
}

void *midifileRead(JMidiFile *x, const char *name, t_pathid path) {
    juce::MemoryBlock bytes;
    if (!name || !readWholeFile(name, path, bytes)) return reinterpret_cast<void *>(-1);
    juce::MemoryInputStream in(bytes, false);
    auto file = std::make_unique<juce::MidiFile>();
    if (!file->readFrom(in)) return reinterpret_cast<void *>(-1);
    std::unique_ptr<juce::MidiFile> asRead;
    if (file->getNumTracks() > 1) asRead = std::make_unique<juce::MidiFile>(*file);
    file->convertTimestampTicksToSeconds();
    juce::MidiMessageSequence merged;
    for (int t = 0; t < file->getNumTracks(); ++t)
        if (const juce::MidiMessageSequence *track = file->getTrack(t))
            for (int i = 0; i < track->getNumEvents(); ++i) {
                const juce::MidiMessage &m = track->getEventPointer(i)->message;
                if (!m.isMetaEvent()) merged.addEvent(m);
            }
    merged.sort();
    MidiFileState &s = *x->state;
    s.main.swapWith(merged);
    s.kept = std::move(asRead);
    return nullptr;
}

void *midifileWrite(JMidiFile *x, const char *name, t_pathid path, void *keepTracks) {
    if (!name) return reinterpret_cast<void *>(-1);
    MidiFileState &s = *x->state;
    juce::MidiFile out;
    if (keepTracks && s.kept) {
        // The kept file's own tracks, tick times and tempo map.
        out = *s.kept;
    } else {
        out.setTicksPerQuarterNote(kTicksPerQuarter);
        juce::MidiMessageSequence track;
        for (int i = 0; i < s.main.getNumEvents(); ++i) {
            juce::MidiMessage m = s.main.getEventPointer(i)->message;
            // A recorded system reset is the lone byte 0xFF, which a file
            // reads as the start of a meta event that takes the events after
            // it for its type and length. It is left out, as playback and the
            // text form leave it out.
            if (m.isMetaEvent()) continue;
            m.setTimeStamp(m.getTimeStamp() * 1000.0 * kTicksPerQuarter / kMsPerQuarterAt120);
            track.addEvent(m);
        }
        track.updateMatchedPairs();
        out.addTrack(track);
    }
    juce::MemoryOutputStream stream;
    if (!out.writeTo(stream)) return reinterpret_cast<void *>(-1);
    stream.flush();
    return writeWholeFile(name, path, stream.getMemoryBlock()) ? nullptr : reinterpret_cast<void *>(-1);
}

void *midifileNumEvents(JMidiFile *x) { return reinterpret_cast<void *>(intptr_t(x->state->main.getNumEvents())); }

void *midifileGetEvent(JMidiFile *x, void *index, t_jmidifile_event *e) {
    auto i = int(intptr_t(index));
    if (!e || i < 0 || i >= x->state->main.getNumEvents()) return reinterpret_cast<void *>(-1);
    const juce::MidiMessage &m = x->state->main.getEventPointer(i)->message;
    e->time = m.getTimeStamp() * 1000.0;
    e->count = m.getRawDataSize();
    e->bytes = m.getRawData();
    return nullptr;
}

void addMessage(MidiFileState &s, const unsigned char *data, size_t n, double ms) {
    juce::MidiMessage m(data, int(n), ms / 1000.0);
    s.main.addEvent(m);
    s.recorded.addEvent(m);
}

void *midifileAddByte(JMidiFile *x, t_jmidifile_byte *r) {
    if (!r) return nullptr;
    MidiFileState &s = *x->state;
    unsigned char b = r->byte;
    // A real-time byte is a message of its own, even inside another.
    if (b >= kFirstRealtime) {
        addMessage(s, &b, 1, r->time);
        return reinterpret_cast<void *>(1);
    }
    if (b == kSysexStart) {
        s.inSysex = true;
        s.assembly.clear();
    } else if (b == kSysexEnd) {
        if (!s.inSysex) {
            error("jmidifile_addbytes: end sysex without start");
            return nullptr;
        }
        s.assembly.push_back(b);
        s.inSysex = false;
        size_t n = s.assembly.size();
        addMessage(s, s.assembly.data(), n, r->time);
        s.assembly.clear();
        return reinterpret_cast<void *>(intptr_t(n));
    } else if (!s.inSysex && b >= 0x80) {
        if (!s.assembly.empty()) {
            error("jmidifile_addbytes: status byte should be first");
            s.assembly.clear();
        }
        s.running = b;
    }
    s.assembly.push_back(b);
    if (s.inSysex) return nullptr;
    // Data bytes after a complete message continue the running status.
    bool withStatus = s.assembly.front() >= 0x80;
    int length = messageLength(s.running);
    if (length <= 0) {
        s.assembly.clear();
        return nullptr;
    }
    size_t have = s.assembly.size() + (withStatus ? 0 : 1);
    if (have < size_t(length)) return nullptr;
    unsigned char message[3];
    message[0] = static_cast<unsigned char>(s.running);
    std::memcpy(message + 1, s.assembly.data() + (withStatus ? 1 : 0), size_t(length - 1));
    addMessage(s, message, size_t(length), r->time);
    s.assembly.clear();
    return reinterpret_cast<void *>(intptr_t(length));
}

void *midifileDelay(JMidiFile *x, double ms) {
    MidiFileState &s = *x->state;
    if (ms == 0 || s.main.getNumEvents() == 0) return reinterpret_cast<void *>(-1);
    double delta = ms / 1000.0;
    if (s.main.getStartTime() + delta < 0) return reinterpret_cast<void *>(-1);
    s.main.addTimeToMessages(delta);
    return nullptr;
}

void *midifileScale(JMidiFile *x, double factor) {
    MidiFileState &s = *x->state;
    for (int i = 0; i < s.main.getNumEvents(); ++i) {
        auto &m = s.main.getEventPointer(i)->message;
        m.setTimeStamp(m.getTimeStamp() * factor);
    }
    return nullptr;
}

void *midifileClear(JMidiFile *x) {
    MidiFileState &s = *x->state;
    s.main.clear();
    s.recorded.clear();
    s.kept.reset();
    s.assembly.clear();
    s.inSysex = false;
    s.running = 0;
    return nullptr;
}

} // namespace

void jmidifile_initclass(void) {
    if (midifileClass) return;
    using M = method;
    t_class *c = class_new("jmidifile", M(midifileNew), M(midifileFree), int32_t(sizeof(JMidiFile)), nullptr, 0);
    class_addmethod(c, M(midifileRead), "read", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midifileWrite), "write", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midifileNumEvents), "getnumevents", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midifileGetEvent), "getevent", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midifileAddByte), "addbyte", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midifileDelay), "delayevents", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(midifileScale), "scaleevents", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(midifileClear), "clear", 0);
    class_register(gensym("nobox"), c);
    midifileClass = c;
}
