// MIDI output through the loopback driver: the exact bytes the channel
// output objects and "midiout" hand to their port, and how the channel
// chooses the port.
#include <gtest/gtest.h>

#include "builtins/midi/port_system.h"
#include "builtins/midi_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel;
using namespace tessel::test;

namespace {

// Sends messages to MIDI output objects and reads back, from the loopback driver's log, the bytes
// each port was given. SetUp() provides two output ports, lettered a and b, with b starting at
// offset 16, so channels 17 to 32 belong to it. Output needs no delivery pass: sentTo() can be
// read as soon as send() returns. The driver keeps one log for all objects and ports, so loops
// over cases clear it before each case.
class MidiOutput : public MidiFixture {
protected:
    void SetUp() override {
        // The base fixture has to be set up before ports can be added.
        MidiFixture::SetUp();
        a_ = addPort("OutA", false);
        b_ = addPort("OutB", false);
        a_->abbrev = 1;
        b_->abbrev = 2;
        b_->offset = 16;
    }
    // Passes one integer under any selector: "int" is the left inlet, "in1" and "in2" are the ones
    // to its right, and "enable" is an ordinary message.
    void send(t_object *x, const char *selector, t_atom_long v) {
        t_atom a = L(v);
        typedmess(x, gensym(selector), 1, &a);
    }
    t_sysmidiport *a_ = nullptr;
    t_sysmidiport *b_ = nullptr;
};

// The messages go out in the order listed. The left inlet's "int" comes last, because it triggers
// the output using the values stored before it.
struct OutputCase {
    const char *name;
    const char *classname;
    std::vector<t_atom> args;
    std::vector<std::pair<const char *, t_atom_long>> messages;
    bool onPortB;
    std::vector<t_atom_long> bytes;
};

TEST_F(MidiOutput, ChannelObjectsSendTheirMessages) {
    // With ports of the system present, the channel numbers below would no longer lead to these
    // two ports.
    if (!tablesAreOurs()) GTEST_SKIP() << "the system has MIDI ports of its own";
    // Channel 19 is 16 + 3, so it goes to port b with status 0x92. An object given letter b stays
    // there, and channel 20 becomes 0x93. Channel 99 ends up as the last channel of the last port,
    // 0x9F, and 0 counts as 1. Data values are held to 0 to 127: 300 is sent as 127 and -5 as 0.
    // Programs count from 1, though 0 also gives program 0.
    const OutputCase cases[] = {
        {"noteout 19 sends on port b", "noteout", {L(19)}, {{"in1", 100}, {"int", 60}}, true, {0x92, 60, 100}},
        {"noteout b 3", "noteout", {S("b"), L(3)}, {{"in1", 90}, {"int", 61}}, true, {0x92, 61, 90}},
        {"noteout b keeps port b on channel 20", "noteout", {S("b"), L(3)},
         {{"in2", 20}, {"in1", 90}, {"int", 61}}, true, {0x93, 61, 90}},
        {"noteout follows its channel", "noteout", {}, {{"in2", 17}, {"int", 62}}, true, {0x90, 62, 0}},
        {"noteout with velocity 0", "noteout", {}, {{"int", 60}}, false, {0x90, 60, 0}},
        {"pgmout 1 sends program 0", "pgmout", {}, {{"int", 1}}, false, {0xC0, 0}},
        {"pgmout 0 sends program 0 too", "pgmout", {}, {{"int", 0}}, false, {0xC0, 0}},
        {"bendout 64", "bendout", {}, {{"int", 64}}, false, {0xE0, 0, 64}},
        {"touchout 300 sends 127", "touchout", {}, {{"int", 300}}, false, {0xD0, 127}},
        {"ctlout without arguments is controller 1", "ctlout", {}, {{"int", 5}}, false, {0xB0, 1, 5}},
        {"ctlout 7 2", "ctlout", {L(7), L(2)}, {{"int", 64}}, false, {0xB1, 7, 64}},
        {"polyout 60", "polyout", {L(60)}, {{"int", -5}}, false, {0xA0, 60, 0}},
        {"a channel beyond the last device is its last channel", "noteout", {L(99)}, {{"int", 1}}, true,
         {0x9F, 1, 0}},
        {"channel 0 is channel 1", "noteout", {}, {{"in2", 0}, {"int", 1}}, false, {0x90, 1, 0}},
        {"a controller number is clamped", "ctlout", {}, {{"in1", 200}, {"int", 3}}, false, {0xB0, 127, 3}},
    };
    for (const OutputCase &c : cases) {
        std::vector<t_atom> args = c.args;
        auto *x = static_cast<t_object *>(
            object_new_typed(gensym("box"), gensym(c.classname), t_atom_long(args.size()), args.data()));
        ASSERT_NE(x, nullptr) << c.name;
        midi::loopbackClearLog(driver());
        for (auto &[selector, v] : c.messages) send(x, selector, v);
        EXPECT_EQ(sentTo(c.onPortB ? b_ : a_), c.bytes) << c.name;
        // The other port must stay silent, which catches a message that is sent to both.
        EXPECT_TRUE(sentTo(c.onPortB ? a_ : b_).empty()) << c.name;
        freeobject(x);
    }
}

TEST_F(MidiOutput, EachMessageIsOneRequestOfItsLength) {
    t_object *x = make("noteout");
    send(x, "int", 60);
    t_object *p = make("pgmout");
    send(p, "int", 5);
    midi::LoopbackLog log = midi::loopbackLog(driver());
    ASSERT_EQ(log.sends.size(), 2u);
    // The kind equals the number of bytes in the request: 3 for a note, 2 for a program change.
    EXPECT_EQ(log.sends[0].kind, 3);
    EXPECT_EQ(log.sends[1].kind, 2);
}

TEST_F(MidiOutput, MidioutSendsEachIntegerUnmaskedAndSkipsOtherAtoms) {
    t_object *x = make("midiout");
    t_atom list[4] = {L(144), F(2.5), L(60), L(300)};
    // Inside a list the float is skipped, not truncated, and 300 leaves as it is although it does
    // not fit in a byte. Each integer is a request of its own.
    typedmess(x, gensym("list"), 4, list);
    midi::LoopbackLog log = midi::loopbackLog(driver());
    ASSERT_EQ(log.sends.size(), 3u);
    for (const midi::LoopbackSend &s : log.sends) EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(sentTo(a_), (std::vector<t_atom_long>{144, 60, 300}));
}

TEST_F(MidiOutput, FloatsOutsideTheIntegerRangeGoThroughThirtyTwoBits) {
    // As an integer inlet takes them: truncated through a 32-bit integer,
    // so anything out of its range (and NaN) is the lowest 32-bit value.
    const struct {
        const char *classname;
        double value;
        std::vector<t_atom_long> bytes;
    } cases[] = {
        {"midiout", 1e20, {INT32_MIN}},
        {"midiout", -1e20, {INT32_MIN}},
        {"midiout", std::nan(""), {INT32_MIN}},
        {"midiout", 3e9, {INT32_MIN}},
        {"midiout", 200.9, {200}},
        {"noteout", 1e20, {0x90, 0, 0}},
        {"touchout", -1e300, {0xD0, 0}},
    };
    // 3e9 is already above 2147483647 and so ends up at the lowest value too, while 200.9 is
    // simply cut to 200. The channel objects then clamp that negative number, which is why they
    // send 0.
    for (const auto &c : cases) {
        t_object *x = make(c.classname);
        midi::loopbackClearLog(driver());
        t_atom a = F(c.value);
        typedmess(x, gensym("float"), 1, &a);
        EXPECT_EQ(sentTo(a_), c.bytes) << c.classname << " " << c.value;
    }
}

TEST_F(MidiOutput, MidioutWithAnUnknownNameBindsTheFirstPort) {
    t_object *x = make("midiout", {S("NoSuchPort")});
    // An unknown name does not refuse the object; it plays on the first port.
    send(x, "int", 1);
    t_object *y = make("midiout", {S("OutB")});
    send(y, "int", 2);
    EXPECT_EQ(sentTo(a_), (std::vector<t_atom_long>{1}));
    EXPECT_EQ(sentTo(b_), (std::vector<t_atom_long>{2}));
}

TEST_F(MidiOutput, DisabledObjectsSendNothing) {
    t_object *x = make("noteout");
    send(x, "enable", 0);
    send(x, "int", 60);
    EXPECT_TRUE(sentTo(a_).empty());
}

TEST_F(MidiOutput, ANamedPortIsKeptWhenItsPortGoesUntilAnotherHasItsLetter) {
    t_object *x = make("noteout", {S("b")});
    t_sysmidiport *c = addPort("OutC", false);
    // The new port takes letter b while OutB still exists, so another port with that letter is
    // there when OutB is deleted.
    c->abbrev = 2;
    deletePort(b_, false);
    // The port is gone, so the fixture's pointer to it is cleared.
    b_ = nullptr;
    send(x, "int", 60);
    EXPECT_EQ(sentTo(c), (std::vector<t_atom_long>{0x90, 60, 0}));
}

TEST_F(MidiOutput, InfoListsThePorts) {
    t_object *x = make("midiout");
    ConsoleCapture console;
    object_method(x, gensym("info"));
    EXPECT_TRUE(console.contains("output ports"));
}

} // namespace
