// "midiparse" and "midiformat": bytes to numbers and numbers to bytes, the
// midievent messages and the three pitch-bend forms.
#include <gtest/gtest.h>

#include "builtins/midi_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

using namespace tessel;
using namespace tessel::test;

namespace {

// Outlet and inlet numbers in these tests count from the left, starting at 0. The first field of a
// Sent is the outlet that a message left by.
class MidiParseFormat : public MidiFixture {
protected:
    // Each byte goes in as an "int" message of its own, and the object keeps its parsing state
    // between them. A test may therefore split one MIDI message over several feed calls, with a
    // bang or a float in between.
    void feed(t_object *x, std::initializer_list<int> bytes) {
        for (int b : bytes) {
            t_atom a = L(b);
            typedmess(x, gensym("int"), 1, &a);
        }
    }
    // A message into one of midiformat's inlets.
    void into(t_object *x, int inlet, std::initializer_list<t_atom> atoms) {
        // The atoms of an initializer_list are const, while typedmess is given a mutable pointer,
        // hence the copy.
        std::vector<t_atom> a(atoms);
        // The class has no leftmost inlet of its own: inlet 0 is the first made.
        auto *in = static_cast<t_object *>(inlet_nth(x, inlet + 1));
        // A failed ASSERT leaves just this helper: the calling test runs on and then fails on its
        // own expectations too.
        ASSERT_NE(in, nullptr);
        // One atom travels under its own type, so F(1.0) arrives as "float" and L(64) as "int".
        // Two or more atoms arrive as one "list".
        if (a.size() == 1) typedmess(in, gensym(a[0].a_type == ATOMTYPE_FLOAT ? "float" : "int"), 1, a.data());
        else typedmess(in, gensym("list"), int16_t(a.size()), a.data());
    }
};

// The values are the outlet numbers of midiparse from left to right, so the order matters: kNote
// is 0 and kEvent is 7.
enum { kNote, kPoly, kControl, kProgram, kTouch, kBend, kChannel, kEvent };

TEST_F(MidiParseFormat, ParseSendsChannelThenValueThenEventWithRunningStatus) {
    t_object *x = make("midiparse");
    OutletRecorder r(x);
    // 0x90 is a note-on for channel 1. The pair 64, 0 comes without a status byte and must reuse
    // it, which gives a second full set of three messages.
    feed(x, {0x90, 60, 100, 64, 0});
    const std::vector<Sent> want = {
        {kChannel, "int", {1}},   {kNote, "list", {60, 100}}, {kEvent, "midievent", {0x90, 60, 100}},
        {kChannel, "int", {1}},   {kNote, "list", {64, 0}},   {kEvent, "midievent", {0x90, 64, 0}},
    };
    EXPECT_EQ(r.sent(), want);
}

TEST_F(MidiParseFormat, ParseTableOfKinds) {
    struct Case {
        std::vector<int> bytes;
        std::vector<Sent> want;
    };
    // The low four bits of the status plus one give the channel: 0x81 is channel 2, 0xB5 channel
    // 6. A note-off reports velocity 0 at the note outlet, while the midievent keeps its release
    // velocity 40. The last two rows send nothing: data bytes without a status, and a system
    // exclusive start with its data.
    const Case cases[] = {
        {{0x81, 60, 40}, {{kChannel, "int", {2}}, {kNote, "list", {60, 0}}, {kEvent, "midievent", {0x81, 60, 40}}}},
        {{0xA0, 1, 2}, {{kChannel, "int", {1}}, {kPoly, "list", {1, 2}}, {kEvent, "midievent", {0xA0, 1, 2}}}},
        {{0xB5, 7, 9}, {{kChannel, "int", {6}}, {kControl, "list", {7, 9}}, {kEvent, "midievent", {0xB5, 7, 9}}}},
        {{0xC0, 4}, {{kChannel, "int", {1}}, {kProgram, "int", {4}}, {kEvent, "midievent", {0xC0, 4}}}},
        {{0xD0, 4}, {{kChannel, "int", {1}}, {kTouch, "int", {4}}, {kEvent, "midievent", {0xD0, 4}}}},
        {{0xE0, 0, 64}, {{kChannel, "int", {1}}, {kBend, "int", {64}}, {kEvent, "midievent", {0xE0, 0, 64}}}},
        {{60, 100}, {}},
        {{0xF0, 1, 2}, {}},
    };
    for (const Case &c : cases) {
        // A new object for each row keeps the running status of one row from completing the bare
        // 60, 100 of a later one.
        t_object *x = make("midiparse");
        OutletRecorder r(x);
        for (int b : c.bytes) feed(x, {b});
        EXPECT_EQ(r.sent(), c.want) << c.bytes[0];
    }
}

TEST_F(MidiParseFormat, BangForgetsTheRunningStatus) {
    t_object *x = make("midiparse");
    OutletRecorder r(x);
    feed(x, {0x90, 60});
    typedmess(x, gensym("bang"), 0, nullptr);
    // These are all data bytes. Had the bang kept the half-finished message, 100 would complete
    // the note 60 100; had it kept just the status, 100 61 would make a note.
    feed(x, {100, 61, 62});
    EXPECT_TRUE(r.sent().empty());
}

TEST_F(MidiParseFormat, ParseTakesFloatsThroughThirtyTwoBits) {
    t_object *x = make("midiparse");
    OutletRecorder r(x);
    feed(x, {0x90});
    for (double f : {60.7, 1e20}) {
        t_atom a = F(f);
        typedmess(x, gensym("float"), 1, &a);
    }
    // 1e20 is out of the 32-bit range: the lowest 32-bit value, whose low
    // seven bits are 0.
    EXPECT_EQ(r.sent()[1], (Sent{kNote, "list", {60, 0}}));
}

TEST_F(MidiParseFormat, ParsePitchBendForms) {
    struct Case {
        t_atom_long hires;
        int low, high;
        double value;
        const char *selector;
    };
    // The 14-bit value is high * 128 + low, with its centre at 64 * 128 = 8192. The bytes 127, 127
    // make 16383, so hires 2 gives 16383 - 8192 = 8191 and hires 1 gives that divided by 8192.
    // With hires 0 the high byte stands alone: 5, 100 gives 100.
    const Case cases[] = {
        {1, 0, 64, 0.0, "float"},   {1, 127, 127, 8191.0 / 8192.0, "float"}, {2, 0, 0, -8192, "int"},
        {2, 127, 127, 8191, "int"}, {0, 5, 100, 100, "int"},
    };
    for (const Case &c : cases) {
        t_object *x = make("midiparse");
        object_attr_setlong(x, gensym("hires"), c.hires);
        OutletRecorder r(x);
        feed(x, {0xE0, c.low, c.high});
        // The bend lies between the channel and the event, so index 1 needs all three messages to
        // be there.
        ASSERT_EQ(r.sent().size(), 3u);
        EXPECT_EQ(r.sent()[1], (Sent{kBend, c.selector, {c.value}})) << c.hires;
    }
}

TEST_F(MidiParseFormat, FormatBuildsNotesAndOtherKinds) {
    t_object *x = make("midiformat");
    OutletRecorder r(x);
    // Velocity 0 with a third number becomes a real note-off, 0x80 60 40, with 40 as release
    // velocity. Without the third number it stays a note-on of velocity 0, 0x90 60 0.
    into(x, 0, {L(60), L(0), L(40)});
    into(x, 0, {L(60), L(0)});
    into(x, 3, {L(5)});
    EXPECT_EQ(r.ints(0), (std::vector<long>{0x80, 60, 40, 0x90, 60, 0, 0xC0, 5}));
    ASSERT_FALSE(r.sent().empty());
    EXPECT_EQ(r.sent()[0], (Sent{1, "midievent", {0x80, 60, 40}})); // the event goes first
}

TEST_F(MidiParseFormat, FormatChannelArgumentAndInlet) {
    t_object *x = make("midiformat", {L(2)});
    OutletRecorder r(x);
    into(x, 0, {L(60), L(90)});
    // The last inlet just stores the channel and sends no bytes. Channel 16 then turns the
    // controller status into 0xB0 + 15 = 0xBF.
    into(x, 6, {L(16)});
    into(x, 2, {L(7), L(1)});
    EXPECT_EQ(r.ints(0), (std::vector<long>{0x91, 60, 90, 0xBF, 7, 1}));
}

TEST_F(MidiParseFormat, FormatPitchBendForms) {
    struct Case {
        t_atom_long hires;
        t_atom value;
        int low, high;
    };
    // Values out of range are held at the nearest end: -3 gives 0, 0 and 9000 gives 127, 127. With
    // hires 2, 8191 + 8192 = 16383 splits into 127 and 127; with hires 1, 0.0 is the centre, 8192,
    // or 0, 64. 1e20 ends at the bottom and not the top, because it first becomes the lowest
    // 32-bit value.
    const Case cases[] = {
        {0, L(64), 0, 64},       {0, L(127), 126, 127},   {0, L(-3), 0, 0},
        {2, L(-8192), 0, 0},     {2, L(8191), 127, 127},  {2, L(9000), 127, 127},
        {1, F(1.0), 127, 127},  {1, F(-1.0), 0, 0},     {1, F(0.0), 0, 64},
        {0, F(64.7), 0, 64},    {0, F(1e20), 0, 0},
    };
    for (const Case &c : cases) {
        t_object *x = make("midiformat");
        object_attr_setlong(x, gensym("hires"), c.hires);
        OutletRecorder r(x);
        into(x, 5, {c.value});
        EXPECT_EQ(r.ints(0), (std::vector<long>{0xE0, c.low, c.high})) << c.hires;
    }
}

TEST_F(MidiParseFormat, FormatIgnoresNumbersOutsideThePitchBendInlet) {
    t_object *x = make("midiformat");
    OutletRecorder r(x);
    t_atom a = L(5);
    // This goes to the object itself and not to one of the inlets that into() looks up.
    typedmess(x, gensym("int"), 1, &a);
    EXPECT_TRUE(r.sent().empty());
}

} // namespace
