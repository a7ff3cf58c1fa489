// The MIDI file object through its messages: reading (every track merged,
// no meta events, the file kept only when it has several tracks), the byte
// assembler's running status and system exclusive, shifting and scaling,
// and writing at 960 ticks per quarter note as one merged track or as the
// file's tracks with the recording by channel, the tempo map applied.
#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <set>

#include "media/media_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/midifile.h"
#include "tessel/object/object.h"

namespace {

using tessel::test::MediaFolder;
using tessel::test::w;
using tessel::test::word;

// A file of the given tracks (times in ticks, 480 per quarter).
std::string midiFileBytes(const std::vector<juce::MidiMessageSequence> &tracks, int division = 480) {
    // The bytes are copied into the string with their length before the stream goes, so zero bytes
    // inside the file survive.
    juce::MidiFile f;
    f.setTicksPerQuarterNote(division);
    for (const auto &t : tracks) f.addTrack(t);
    juce::MemoryOutputStream out;
    f.writeTo(out);
    return std::string(static_cast<const char *>(out.getData()), out.getDataSize());
}

juce::MidiMessage at(juce::MidiMessage m, double ticks) {
    m.setTimeStamp(ticks);
    return m;
}

juce::MidiFile readBack(const std::string &bytes) {
    // With false the stream reads the caller's bytes without copying them, which holds because the
    // file is parsed before this returns. The result of the parse is not passed on: bytes that
    // cannot be read give a file of no tracks, which the callers' track counts catch.
    juce::MemoryInputStream in(bytes.data(), bytes.size(), false);
    juce::MidiFile f;
    f.readFrom(in);
    return f;
}

// Every test gets a new object, so no list, recording or running status carries over, and a
// scratch folder of its own for the files it reads and writes.
class MidiFileObject : public ::testing::Test {
protected:
    void SetUp() override { x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jmidifile"))); }
    void TearDown() override { object_free(x); }
    intptr_t call(const char *s, void *a = nullptr, void *b = nullptr, void *c = nullptr) {
        return word(object_method(x, gensym(s), a, b, c));
    }
    intptr_t read(const char *name) { return call("read", const_cast<char *>(name), w(dir.id())); }
    intptr_t write(const char *name, int mode) { return call("write", const_cast<char *>(name), w(dir.id()), w(mode)); }
    // Hands over one byte with its time in milliseconds. The tests expect 0 while a message is
    // incomplete, and on its last byte the number of bytes taken in for it.
    intptr_t byte(uint8_t b, double ms = 0) {
        t_jmidifile_byte r{ms, b};
        return call("addbyte", &r);
    }
    // The value goes as a float atom through typedmess, because the direct call above carries only
    // machine words and a double is not one.
    intptr_t typed(const char *s, double v) {
        t_atom a;
        atom_setfloat(&a, v);
        return word(typedmess(x, gensym(s), 1, &a));
    }
    // The record starts zeroed, and a refused index is reported with its number, so a wrong index
    // shows as itself and not only as odd values in the caller.
    t_jmidifile_event event(int i) {
        t_jmidifile_event e{};
        EXPECT_EQ(call("getevent", w(i), &e), 0) << i;
        return e;
    }
    MediaFolder dir{"jmidifile"};
    t_object *x = nullptr;
};

// Each start makes a note of 240 ticks on key 60. Starts {0, 960} give events at ticks 0, 240, 960
// and 1200, so n starts are 2n events.
juce::MidiMessageSequence notes(int channel, std::initializer_list<double> starts) {
    juce::MidiMessageSequence s;
    for (double t : starts) {
        s.addEvent(at(juce::MidiMessage::noteOn(channel, 60, uint8_t(100)), t));
        s.addEvent(at(juce::MidiMessage::noteOff(channel, 60), t + 240));
    }
    s.updateMatchedPairs();
    return s;
}

} // namespace

TEST_F(MidiFileObject, ReadingMergesTracksDropsMetaEventsAndKeepsOnlyFilesOfSeveralTracks) {
    juce::MidiMessageSequence first = notes(1, {0, 960});
    // 500000 microseconds per quarter note is 120 beats a minute, so one tick of 480 lasts 500 /
    // 480 ms.
    first.addEvent(at(juce::MidiMessage::tempoMetaEvent(500000), 0));
    first.addEvent(at(juce::MidiMessage::textMetaEvent(3, "lead"), 0));
    dir.write("one.mid", midiFileBytes({first}));
    ASSERT_EQ(read("one.mid"), 0);
    EXPECT_EQ(call("getnumevents"), 4) << "a tempo, a name and two notes: four events";
    // Event 1 is the first note's end at tick 240: half a quarter note of 500 ms is 250 ms. Were
    // the two meta events kept, index 1 would be one of them.
    EXPECT_EQ(event(1).time, 250.0);
    EXPECT_EQ(event(1).count, 3);
    EXPECT_EQ(event(1).bytes[0], 0x80);
    // This index is past the end and the record is null as well; the call after it passes a real
    // record, so that refusal is due to the index alone.
    EXPECT_EQ(call("getevent", w(4), nullptr), -1);
    t_jmidifile_event e{};
    EXPECT_EQ(call("getevent", w(4), &e), -1) << "an index equal to the count";

    // A format 0 file is not kept: a track-mode write holds only the
    // recording.
    byte(0x90), byte(0x40), byte(0x10, 100);
    ASSERT_EQ(write("tracks0.mid", 1), 0);
    EXPECT_EQ(readBack(dir.read("tracks0.mid")).getNumTracks(), 1);

    // Three tracks are kept.
    dir.write("three.mid", midiFileBytes({notes(1, {0}), notes(2, {480}), notes(3, {960})}));
    ASSERT_EQ(read("three.mid"), 0);
    // One note in each of three tracks, two events a note. The count is of the file just read,
    // without the note recorded before it.
    EXPECT_EQ(call("getnumevents"), 6);
    ASSERT_EQ(write("tracks3.mid", 1), 0);
    EXPECT_EQ(readBack(dir.read("tracks3.mid")).getNumTracks(), 3) << "the recording's channel 1 joins the first track";

    EXPECT_EQ(read("absent.mid"), -1);
    // Forty equal letters have no MIDI file header, so the file is found but cannot be parsed. The
    // six events of the last good read must outlive both failures.
    dir.write("junk.mid", std::string(40, 'j'));
    EXPECT_EQ(read("junk.mid"), -1);
    EXPECT_EQ(call("getnumevents"), 6) << "a failed read changes nothing";
    EXPECT_EQ(call("read", nullptr, w(dir.id())), -1);
}

TEST_F(MidiFileObject, BytesAreAssembledWithRunningStatusAndSystemExclusive) {
    EXPECT_EQ(call("getnumevents"), 0);
    EXPECT_EQ(byte(0x90, 10), 0);
    EXPECT_EQ(byte(0x3C, 11), 0);
    EXPECT_EQ(byte(0x64, 12), 3);
    EXPECT_EQ(byte(0x3E, 20), 0);
    // Running status: the 0x90 of the first note still holds, so two data bytes complete a message
    // and the result is 2, not 3.
    EXPECT_EQ(byte(0x64, 21), 2);
    ASSERT_EQ(call("getnumevents"), 2);
    const t_jmidifile_event e = event(1);
    EXPECT_EQ(e.count, 3);
    // The stored event is complete all the same: the status is put back in front of the two bytes
    // that came.
    EXPECT_EQ(e.bytes[0], 0x90);
    EXPECT_EQ(e.bytes[1], 62);
    // An event takes the time of its last byte, 21, not that of its first, 20.
    EXPECT_EQ(e.time, 21.0);
    EXPECT_EQ(byte(0xF0, 30), 0);
    EXPECT_EQ(byte(0x7E, 30), 0);
    EXPECT_EQ(byte(0xF7, 31), 3);
    EXPECT_EQ(byte(0xC3, 40), 0);
    EXPECT_EQ(byte(0x05, 40), 2) << "program change: two bytes";
    // Two notes, the system exclusive message and the program change.
    EXPECT_EQ(call("getnumevents"), 4);
    // Clearing empties the lists; the running status stays.
    call("clear");
    EXPECT_EQ(call("getnumevents"), 0);
    EXPECT_EQ(byte(0x41, 60), 1) << "a program change by running status: the one byte it used";
    {
        // The block ends this capture before the next one begins, so each sees only its own
        // message.
        tessel::test::DebugOutputCapture debug;
        EXPECT_EQ(byte(0xF7, 50), 1) << "an end without a start is still a message";
        EXPECT_NE(debug.take().find("jmidifile_addbytes: end sysex without start"), std::string::npos);
    }
    tessel::test::DebugOutputCapture debug;
    EXPECT_EQ(byte(0x90, 70), 0);
    EXPECT_EQ(byte(0x3C, 70), 0);
    EXPECT_EQ(byte(0xB0, 71), 3) << "a status byte while one waits is taken in";
    EXPECT_NE(debug.take().find("jmidifile_addbytes: status byte should be first"), std::string::npos);
}

TEST_F(MidiFileObject, DelaysAreRefusedWhenZeroOrBeforeTheStartAndScalingMultiplies) {
    EXPECT_EQ(typed("delayevents", 100), -1) << "no list yet";
    // A note on at 200 ms and its note off at 700 ms.
    byte(0x90, 200), byte(0x3C, 200), byte(0x40, 200);
    byte(0x80, 700), byte(0x3C, 700), byte(0x00, 700);
    EXPECT_EQ(typed("delayevents", 0), -1);
    // This would put the first event at 200 - 500 = -300 ms. The whole shift is refused, not cut
    // short at 0.
    EXPECT_EQ(typed("delayevents", -500), -1);
    EXPECT_EQ(event(0).time, 200.0) << "nothing moved";
    // The first event lands exactly on 0, which is still allowed, and the second on 700 - 200 =
    // 500.
    EXPECT_EQ(typed("delayevents", -200), 0);
    EXPECT_DOUBLE_EQ(event(1).time, 500.0);
    typed("scaleevents", 2);
    EXPECT_DOUBLE_EQ(event(1).time, 1000.0);
}

TEST_F(MidiFileObject, OneMergedTrackUsesTheTempoOfItsListAndTicksOf960) {
    // At 60 beats a minute the event at 1 s; written in track mode 0 the
    // list has no tempo, so 120 beats a minute: tick 1920.
    juce::MidiMessageSequence s;
    s.addEvent(at(juce::MidiMessage::tempoMetaEvent(1000000), 0));
    s.addEvent(at(juce::MidiMessage::noteOn(1, 60, uint8_t(90)), 480));
    s.addEvent(at(juce::MidiMessage::noteOff(1, 60), 960));
    dir.write("slow.mid", midiFileBytes({s}));
    ASSERT_EQ(read("slow.mid"), 0);
    // One quarter note, 480 ticks, lasts 1000000 microseconds at this tempo. Event times are
    // milliseconds, so the tempo has already been applied when the file was read.
    EXPECT_EQ(event(0).time, 1000.0);
    ASSERT_EQ(write("merged.mid", 0), 0);
    const juce::MidiFile back = readBack(dir.read("merged.mid"));
    EXPECT_EQ(back.getTimeFormat(), 960);
    ASSERT_EQ(back.getNumTracks(), 1);
    const juce::MidiMessageSequence *t = back.getTrack(0);
    // 1000 ms at 120 beats a minute is two quarter notes, 2 * 960 = 1920 ticks. The note is the
    // first event, since no tempo event is written before it.
    EXPECT_EQ(t->getEventPointer(0)->message.getTimeStamp(), 1920.0);
    EXPECT_EQ(write("", 0), -1);
}

TEST_F(MidiFileObject, TheTrackModeKeepsTheTempoMapAndRoutesTheRecordingByChannel) {
    // Track 1: tempo 60 and channel 1; track 2: channel 2.
    juce::MidiMessageSequence t1 = notes(1, {480});
    t1.addEvent(at(juce::MidiMessage::tempoMetaEvent(1000000), 0));
    dir.write("two.mid", midiFileBytes({t1, notes(2, {960})}));
    ASSERT_EQ(read("two.mid"), 0);
    // Recorded: channel 2 (joins track 2) and channel 3 (a track of its own).
    byte(0x91, 100), byte(0x40, 100), byte(0x50, 100);
    // The low four bits of a status count channels from 0, so 0x91 is channel 2 and 0x92 is
    // channel 3.
    byte(0x92, 200), byte(0x41, 200), byte(0x50, 200);
    ASSERT_EQ(write("routed.mid", 1), 0);
    const juce::MidiFile back = readBack(dir.read("routed.mid"));
    ASSERT_EQ(back.getNumTracks(), 3);
    // The note of track 1 at 1 s of 60 beats a minute: 960 ticks.
    bool found = false;
    for (int i = 0; i < back.getTrack(0)->getNumEvents(); ++i) {
        const juce::MidiMessage &m = back.getTrack(0)->getEventPointer(i)->message;
        if (m.isNoteOn()) {
            // Tick 480 of 480 per quarter is one quarter note, which is 960 in the new file. Had
            // the tempo map been lost, the same second would come out as 1920.
            EXPECT_EQ(m.getTimeStamp(), 960.0);
            found = true;
        }
    }
    // Without this the loop would pass on a track that holds no note at all.
    EXPECT_TRUE(found);
    // Collects the channels a track uses. Meta events such as the end of track report channel 0
    // and are left out, or each set would hold a 0 too.
    auto channels = [](const juce::MidiMessageSequence *t) {
        std::set<int> c;
        for (int i = 0; i < t->getNumEvents(); ++i)
            if (t->getEventPointer(i)->message.getChannel() > 0) c.insert(t->getEventPointer(i)->message.getChannel());
        return c;
    };
    EXPECT_EQ(channels(back.getTrack(1)), (std::set<int>{2}));
    EXPECT_EQ(channels(back.getTrack(2)), (std::set<int>{3}));
}

TEST_F(MidiFileObject, AFailedWriteIsReportedAndARecordedResetStaysOutOfTheFile) {
    byte(0x90), byte(0x3C), byte(0x40, 5);
    // A system reset is complete in one byte. In a MIDI file 0xFF begins a meta event, so written
    // as it stands it would be misread.
    EXPECT_EQ(byte(0xFF, 6), 1);
    ASSERT_EQ(write("reset.mid", 0), 0);
    const juce::MidiFile back = readBack(dir.read("reset.mid"));
    ASSERT_EQ(back.getNumTracks(), 1);
    for (int i = 0; i < back.getTrack(0)->getNumEvents(); ++i) {
        const juce::MidiMessage &m = back.getTrack(0)->getEventPointer(i)->message;
        EXPECT_TRUE(m.isNoteOn() || m.isEndOfTrackMetaEvent()) << "only the note and the track's end";
    }
    // A folder that is gone: the write cannot be made, and says so.
    std::filesystem::remove_all(dir.folder().path());
    // The path table's identifier is still the one given out at the start; only the folder on disk
    // is gone.
    EXPECT_EQ(write("lost.mid", 0), -1);
}
