// "seq" and "follow": recording with arrival times, playing back at a
// chosen speed or by ticks, the text and MIDI file forms, and following a
// performer through a score.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "builtins/midi_support.h"
#include "kernel/scheduler.h"
#include "kernel/systimer_state.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel;
using namespace tessel::test;

namespace {

// Times in these tests are milliseconds after base_. at() moves the scheduler to such a time, and
// msg() delivers a message at the time last set, so a test first calls at() and then msg().
class MidiSeq : public MidiFixture {
protected:
    void SetUp() override {
        MidiFixture::SetUp();
        // The base lies ten seconds ahead of the scheduler's present time, so that the running
        // system clock does not overtake the test times.
        base_ = kernel::systimerSchedulerTime() + 10000;
        at(0);
    }
    // Runs the scheduler up to base + ms.
    void at(double ms) {
        // Stored before the pass, because msg() schedules its clock for this value.
        now_ = ms;
        kernel::schedPoll(true, base_ + ms);
    }
    // Sends a message inside a scheduler pass at the current test time, so
    // that what the object reads as "now" is that time exactly: between
    // passes the scheduler's time runs on with the system clock, and a slow
    // or loaded machine would shift recorded and scheduled times.
    void msg(t_object *x, const char *selector, std::initializer_list<t_atom> args = {}) {
        // The message is parked in the fixture because the clock callback receives just the
        // object. It must be in place before the pass below runs.
        pending_ = {x, gensym(selector), std::vector<t_atom>(args)};
        pendingFor_ = this;
        t_clock *c = clock_new(x, reinterpret_cast<method>(&MidiSeq::deliverPending));
        // The clock is due exactly at the end of the pass that follows, so it fires in that pass
        // and the object reads base_ + now_.
        clock_fset(c, base_ + now_);
        at(now_);
        // The clock is freed before the assertion, which may return early and would otherwise
        // leave it behind.
        object_free(c);
        ASSERT_EQ(pending_.x, nullptr) << selector << " was not delivered in the pass";
    }
    struct Message {
        t_object *x = nullptr;
        t_symbol *selector = nullptr;
        std::vector<t_atom> args;
    };
    static void deliverPending(t_object *) {
        // The message is moved out and the slot cleared before it is sent. The empty slot is what
        // tells msg() that the delivery took place.
        Message m = std::move(pendingFor_->pending_);
        pendingFor_->pending_ = {};
        typedmess(m.x, m.selector, int16_t(m.args.size()), m.args.data());
    }
    // The static callback finds the fixture through this pointer, which msg() sets anew for each
    // message.
    static inline MidiSeq *pendingFor_ = nullptr;
    Message pending_;
    double now_ = 0;
    void bytes(t_object *x, std::initializer_list<int> values) {
        // Each byte gets a pass of its own, but all of them at the same test time, so they are
        // recorded with one arrival time.
        for (int v : values) msg(x, "int", {L(v)});
    }
    // A seq holding the events given as (time, bytes).
    t_object *recorded(std::initializer_list<std::pair<double, std::vector<int>>> events) {
        // Recording starts at time 0, so the given times are also the elapsed times stored in the
        // events. They must be in ascending order. The test time stays at the last event, so
        // playback tests move on to a round time such as 100 first.
        t_object *x = make("seq");
        at(0);
        msg(x, "record");
        for (auto &[t, b] : events) {
            at(t);
            for (int v : b) msg(x, "int", {L(v)});
        }
        msg(x, "stop");
        return x;
    }
    // Writes x's events as a MIDI file and expects a seq that reads it
    // back to print each of the lines.
    void expectPrintedAfterMidiFile(t_object *x, const char *name, std::initializer_list<const char *> lines) {
        // The folder has to outlive the read below, which is why both halves of the round trip are
        // in one helper.
        TempFolder folder("midiseq");
        std::string stem = folder.file(name);
        msg(x, "write", {S(stem.c_str())});
        // A second, empty seq does the reading, so the printed lines can come from the file alone.
        // The file is written without a suffix and read back with ".mid".
        t_object *y = make("seq");
        msg(y, "read", {S((stem + ".mid").c_str())});
        ConsoleCapture console;
        msg(y, "print");
        for (const char *line : lines) EXPECT_TRUE(console.contains(line)) << line;
    }
    double base_ = 0;
};

TEST_F(MidiSeq, RecordedBytesFormEventsAtTheirElapsedTime) {
    // 254 arrives just before the note-off. It must neither become an event nor disturb the three
    // bytes after it.
    t_object *x = recorded({{10, {144, 60, 100}}, {25, {254, 128, 60, 0}}});
    ConsoleCapture console;
    msg(x, "print");
    EXPECT_TRUE(console.contains("midiseq:"));
    EXPECT_TRUE(console.contains("(10) 144 60 100"));
    EXPECT_TRUE(console.contains("(25) 128 60 0")); // active sensing is never recorded
}

TEST_F(MidiSeq, BangPlaysEachEventAtItsTimeThenBangs) {
    t_object *x = recorded({{10, {144, 60, 100}}, {30, {128, 60, 0}}});
    OutletRecorder r(x);
    // Playback starts at 100, so the events recorded at 10 and 30 are due at 110 and 130. The
    // checks at 105 and 129 show that nothing comes early.
    at(100);
    msg(x, "bang");
    at(105);
    EXPECT_TRUE(r.sent().empty());
    at(110);
    EXPECT_EQ(r.ints(0), (std::vector<long>{144, 60, 100}));
    at(129);
    EXPECT_EQ(r.ints(0).size(), 3u);
    at(130);
    EXPECT_EQ(r.ints(0), (std::vector<long>{144, 60, 100, 128, 60, 0}));
    ASSERT_FALSE(r.sent().empty());
    // The bang leaves the second outlet in the same pass as the last event, after its bytes.
    EXPECT_EQ(r.sent().back(), (Sent{1, "bang", {}}));
}

TEST_F(MidiSeq, StartWithHalfTheRateDoublesEveryDelay) {
    t_object *x = recorded({{10, {192, 1}}, {30, {192, 2}}});
    OutletRecorder r(x);
    at(100);
    // 512 is half the normal rate, so the delays double: 10 becomes 20 and 30 becomes 60, which
    // puts the events at 120 and 160.
    msg(x, "start", {L(512)});
    at(119);
    EXPECT_TRUE(r.sent().empty());
    at(120);
    EXPECT_EQ(r.ints(0), (std::vector<long>{192, 1}));
    at(159);
    EXPECT_EQ(r.ints(0).size(), 2u);
    at(160);
    EXPECT_EQ(r.ints(0).size(), 4u);
}

TEST_F(MidiSeq, StartOnAnEmptySequencePlaysNothing) {
    t_object *x = make("seq");
    OutletRecorder r(x);
    msg(x, "start");
    at(1000);
    // The recorder covers both outlets, so an empty sequence does not send the closing bang
    // either.
    EXPECT_TRUE(r.sent().empty());
}

TEST_F(MidiSeq, TicksDriveThePlaybackAfterTheFirst) {
    // The second event lies two ticks of 20.83 ms after the first, which is 48 ticks a second.
    t_object *x = recorded({{0, {192, 1}}, {20.83333333 * 2, {192, 2}}});
    OutletRecorder r(x);
    // A start value of -1 hands the timing to the "tick" messages; no event plays until they come.
    msg(x, "start", {L(-1)});
    at(200);
    msg(x, "tick"); // only sets the reference
    EXPECT_TRUE(r.sent().empty());
    // The second tick, about one tick length after the reference, releases the event at time 0.
    at(220.8);
    msg(x, "tick");
    EXPECT_EQ(r.ints(0), (std::vector<long>{192, 1}));
    at(241.6);
    msg(x, "tick");
    at(262.5);
    msg(x, "tick");
    // The second event may be scheduled between ticks, so the test lets time run on to 300 and
    // checks what was sent, not the exact moment.
    at(300);
    EXPECT_EQ(r.ints(0), (std::vector<long>{192, 1, 192, 2}));
}

TEST_F(MidiSeq, FloatsAreRecordedThroughThirtyTwoBits) {
    t_object *x = make("seq");
    msg(x, "record");
    for (double f : {144.0, 60.9, 1e20}) msg(x, "float", {F(f)});
    msg(x, "stop");
    ConsoleCapture console;
    msg(x, "print");
    // 1e20 is out of the 32-bit range: the lowest 32-bit value, byte 0.
    EXPECT_TRUE(console.contains("(0) 144 60 0"));
}

TEST_F(MidiSeq, StopInsideASystemExclusiveRecordingEndsIt) {
    t_object *x = make("seq");
    msg(x, "record");
    // 240 opens a system exclusive message, and no 247 follows to close it.
    bytes(x, {240, 1, 2});
    ConsoleCapture console;
    // Stop reports the open message and closes it with a 247 of its own, which the print below
    // shows after 1 and 2.
    msg(x, "stop");
    EXPECT_TRUE(console.contains("incomplete sysex"));
    ConsoleCapture printed;
    msg(x, "print");
    EXPECT_TRUE(printed.contains("(0) -> sysex start"));
    EXPECT_TRUE(printed.contains(" -> 1 2 247 "));
}

TEST_F(MidiSeq, DelayWarnsOnAnEmptySequenceAndBeforeTimeZero) {
    t_object *empty = make("seq");
    ConsoleCapture console;
    msg(empty, "delay", {L(10)});
    EXPECT_TRUE(console.contains("empty"));
    t_object *x = recorded({{10, {192, 1}}});
    // An offset of -20 would move the event from 10 to -10, so it is refused and the event stays
    // at 10. The next delay shows this: 10 + 5 gives 15, where a time held at 0 would give 5.
    msg(x, "delay", {L(-20)});
    EXPECT_TRUE(console.contains("cannot offset before time 0"));
    msg(x, "delay", {L(5)});
    ConsoleCapture printed;
    msg(x, "print");
    EXPECT_TRUE(printed.contains("(15) -> unknown event c0") || printed.contains("(15) 192 1"));
}

TEST_F(MidiSeq, TimesScaledBeyondTheIntegersSaturateInPrintAndText) {
    TempFolder folder("midiseq");
    t_object *x = recorded({{10, {144, 60, 100}}});
    // The factor turns the time 10 into 1e301, far beyond a 64-bit integer. Both the console and
    // the text file must show the largest such integer and not a wrapped one.
    msg(x, "hook", {F(1e300)});
    ConsoleCapture console;
    msg(x, "print");
    EXPECT_TRUE(console.contains("(9223372036854775807) 144 60 100"));
    std::string file = folder.file("far.txt");
    msg(x, "write", {S(file.c_str())});
    // Binary mode keeps the line ends as they were written, so the \r\n can be compared on every
    // platform.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "9223372036854775807 144 60 100;\r\n");
}

TEST_F(MidiSeq, PrintShowsSixteenEventsAndThenDots) {
    t_object *x = make("seq");
    msg(x, "record");
    for (int i = 0; i < 20; ++i) bytes(x, {192, i});
    msg(x, "stop");
    ConsoleCapture console;
    msg(x, "print");
    std::vector<std::string> texts = console.texts();
    // 18 lines are the heading, 16 of the 20 events, and the dots.
    ASSERT_EQ(texts.size(), 18u);
    EXPECT_EQ(texts.front(), "midiseq:");
    EXPECT_EQ(texts.back(), "...");
}

TEST_F(MidiSeq, TextFilesRoundTripAndATruncatedLineIsReported) {
    TempFolder folder("midiseq");
    t_object *x = recorded({{0, {144, 60, 100}}, {12, {128, 60, 0}}});
    std::string file = folder.file("take.txt");
    msg(x, "write", {S(file.c_str())});
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "0 144 60 100;\r\n12 128 60 0;\r\n");

    t_object *y = make("seq");
    msg(y, "read", {S(file.c_str())});
    ConsoleCapture console;
    msg(y, "print");
    EXPECT_TRUE(console.contains("(12) 128 60 0"));

    std::ofstream bad(folder.file("bad.txt"), std::ios::binary);
    // The second line breaks off: a note-on needs two data bytes after 144, and here there is one
    // number, not even a whole one.
    bad << "0 144 60 100;\r\n5 144 2.5;\r\n";
    // Closing flushes the text to the disk; without it the read could find an empty file.
    bad.close();
    ConsoleCapture errors;
    msg(y, "read", {S(folder.file("bad.txt").c_str())});
    EXPECT_TRUE(errors.contains("bad MIDI file (truncated)"));
}

TEST_F(MidiSeq, MidiFilesRoundTripAndANameGetsItsSuffix) {
    t_object *x = recorded({{0, {144, 60, 100}}, {500, {128, 60, 0}}});
    expectPrintedAfterMidiFile(x, "song", {"(0) 144 60 100", "(500) 128 60 0"});
}

TEST_F(MidiSeq, ARecordedSystemResetLeavesTheMidiFileReadable) {
    // In a MIDI file the byte 255 opens a meta event, so a reset stored as it is would make a
    // reader take the bytes after it for part of one. The notes at 500 and 750 show that reading
    // stays in step. The reset itself is not looked for.
    t_object *x = recorded({{0, {144, 60, 100}}, {250, {255}}, {500, {128, 60, 0}}, {750, {144, 62, 90}}});
    expectPrintedAfterMidiFile(x, "reset", {"(0) 144 60 100", "(500) 128 60 0", "(750) 144 62 90"});
}

TEST_F(MidiSeq, AMissingFileIsReported) {
    t_object *x = make("seq");
    ConsoleCapture console;
    msg(x, "read", {S("no_such_sequence.mid")});
    EXPECT_TRUE(console.contains("could not locate no_such_sequence.mid"));
}

// ---- follow ----

class MidiFollow : public MidiSeq {
protected:
    // A score of note-ons made by recording pitches 10 ms apart.
    t_object *score(std::initializer_list<int> pitches, std::initializer_list<t_atom> args = {}) {
        // The optional arguments go to the object when it is made, such as the "-o" flag. A single
        // number per note is enough for a follow object to record a note-on.
        t_object *x = make("follow", args);
        at(0);
        msg(x, "record");
        double t = 0;
        for (int p : pitches) {
            at(t);
            msg(x, "int", {L(p)});
            t += 10;
        }
        msg(x, "stop");
        return x;
    }
};

TEST_F(MidiFollow, NextNeedsFollowingOn) {
    t_object *x = score({60});
    ConsoleCapture console;
    msg(x, "next");
    EXPECT_TRUE(console.contains("next: need to turn on follow"));
}

TEST_F(MidiFollow, PlayedPitchesAdvanceThroughTheScore) {
    t_object *x = score({60, 62, 64, 65});
    OutletRecorder r(x);
    // Turning on follow at 0 reports the position at once, so the left outlet starts with a 0
    // before any note is played.
    msg(x, "follow", {L(0)});
    EXPECT_EQ(r.ints(0), (std::vector<long>{0}));
    msg(x, "int", {L(64)}); // the third note first
    // The third note is a match although two were skipped, and the positions passed on the way are
    // sent as well: 1, 2 and 3.
    EXPECT_EQ(r.ints(0), (std::vector<long>{0, 1, 2, 3}));
    msg(x, "int", {L(60)}); // a late first note: absorbed
    EXPECT_EQ(r.ints(0).size(), 4u);
    msg(x, "int", {L(70)}); // nowhere near: unchanged
    EXPECT_EQ(r.ints(0).size(), 4u);
    msg(x, "int", {L(65)});
    EXPECT_EQ(r.ints(0), (std::vector<long>{0, 1, 2, 3, 4}));
}

TEST_F(MidiFollow, TheOctaveFlagMatchesAnOctaveAway) {
    t_object *x = score({60, 62}, {S("-o")});
    OutletRecorder r(x);
    msg(x, "follow", {L(0)});
    // 72 is 60 + 12, an octave above the first note, and counts as that note because of the flag.
    msg(x, "int", {L(72)});
    EXPECT_EQ(r.ints(0), (std::vector<long>{0, 1}));
}

TEST_F(MidiFollow, RecordingAPitchRecordsANoteOn) {
    t_object *x = score({60});
    ConsoleCapture console;
    msg(x, "print");
    // 144 is a note-on for channel 1; the pitch is 60 and the velocity sent with it is also 60.
    EXPECT_TRUE(console.contains("(0) 144 60 60"));
}

TEST_F(MidiFollow, AnEmptyScoreFollowsFromZeroAndEnds) {
    t_object *x = make("follow");
    OutletRecorder r(x);
    msg(x, "follow", {L(0)});
    EXPECT_EQ(r.ints(0), (std::vector<long>{0}));
    ConsoleCapture console;
    // The score has no notes, so the first step already reaches its end. That is reported on the
    // console and is not an error about following being off.
    msg(x, "next");
    EXPECT_TRUE(console.contains("end of score"));
}

TEST_F(MidiFollow, NextAndStartSendTheScorePitchesOutOfTheRight) {
    t_object *x = score({60, 62});
    OutletRecorder r(x);
    msg(x, "follow", {L(0)});
    msg(x, "next");
    EXPECT_EQ(r.ints(1), (std::vector<long>{60}));
    // Clearing drops the position report and the pitch from "next", so the checks below see just
    // what "start" sends.
    r.clear();
    at(100);
    msg(x, "start");
    at(200);
    at(300);
    // Pitch 60 comes again although "next" had already stepped past it: "start" plays the score
    // from its beginning.
    EXPECT_EQ(r.ints(1), (std::vector<long>{60, 62}));
    EXPECT_EQ(r.ints(0).size(), 0u); // nothing at the end
}

} // namespace
