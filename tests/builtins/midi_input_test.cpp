// MIDI input end to end through the loopback driver: the ring, the
// scheduler pass, the relays and the channel and raw input objects, with
// the exact numbers each outlet sends.
#include <gtest/gtest.h>

#include "builtins/midi/port_system.h"
#include "builtins/midi_support.h"
#include "runtime/sysmenu_internal.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

using namespace tessel;
using namespace tessel::test;

namespace {

// Puts raw bytes into a port's queue and checks the numbers that MIDI input objects send for them.
// Bytes enter through sysmidi_enqbigpacket() and stay in the ring until deliver() runs the pass
// that parses them and calls the objects; play() covers both steps for the shorter tests. An
// OutletRecorder attached to an object keeps what it sends, in order. Most tests start from
// twoPorts(), whose letters and offsets decide which object hears which port and what channel it
// reports.
class MidiInput : public MidiFixture {
protected:
    // Two input ports, a (offset 0) and b (offset 16).
    void twoPorts() {
        a_ = addPort("PortA", true);
        b_ = addPort("PortB", true);
        a_->abbrev = 1;
        b_->abbrev = 2;
        a_->offset = 0;
        b_->offset = 16;
    }
    t_sysmidiport *a_ = nullptr;
    t_sysmidiport *b_ = nullptr;
};

// One object, one packet and the exact messages that must follow; an empty expected list means the
// object has to ignore the packet.
struct ChannelCase {
    const char *name;
    const char *classname;
    std::vector<t_atom> args;
    bool onPortB;                // the packet arrives on port b, else port a
    std::vector<int> bytes;
    std::vector<Sent> expected;  // in the order sent
};

TEST_F(MidiInput, ChannelObjectsSendTheirNumbersRightToLeft) {
    twoPorts();
    // The reported channel is the port's offset plus the status byte's low four bits plus 1: 0x92
    // on port b gives 16 + 2 + 1 = 19. Each number fixed by an argument loses its outlet, so
    // "ctlin 7" sends only channel and value. In ctlin, 128 stands for controller 0, while 200
    // matches every controller and brings the controller outlet back.
    const ChannelCase cases[] = {
        {"notein on port b reports the channel across devices", "notein", {}, true, {0x92, 60, 100},
         {{2, "int", {19}}, {1, "int", {100}}, {0, "int", {60}}}},
        {"a note-off reports velocity 0", "notein", {}, false, {0x80, 60, 64},
         {{2, "int", {1}}, {1, "int", {0}}, {0, "int", {60}}}},
        {"a note-on of velocity 0 stays 0", "notein", {}, false, {0x90, 61, 0},
         {{2, "int", {1}}, {1, "int", {0}}, {0, "int", {61}}}},
        {"notein b 3 passes channel 3 of port b", "notein", {S("b"), L(3)}, true, {0x92, 62, 90},
         {{1, "int", {90}}, {0, "int", {62}}}},
        {"notein b 3 ignores port a", "notein", {S("b"), L(3)}, false, {0x92, 62, 90}, {}},
        {"ctlin 7 passes controller 7 only", "ctlin", {L(7)}, false, {0xB0, 7, 99},
         {{1, "int", {1}}, {0, "int", {99}}}},
        {"ctlin 7 drops controller 8", "ctlin", {L(7)}, false, {0xB0, 8, 99}, {}},
        {"ctlin 128 listens to controller 0", "ctlin", {L(128)}, false, {0xB0, 0, 5},
         {{1, "int", {1}}, {0, "int", {5}}}},
        {"ctlin 200 listens to every controller", "ctlin", {L(200)}, false, {0xB3, 9, 5},
         {{2, "int", {4}}, {1, "int", {9}}, {0, "int", {5}}}},
        {"ctlin b 7 2 on port b passes", "ctlin", {S("b"), L(7), L(2)}, true, {0xB1, 7, 44},
         {{0, "int", {44}}}},
        {"polyin b 60 1 on port b passes", "polyin", {S("b"), L(60), L(1)}, true, {0xA0, 60, 33},
         {{0, "int", {33}}}},
        {"polyin reports key then pressure", "polyin", {}, false, {0xA0, 60, 33},
         {{2, "int", {1}}, {1, "int", {60}}, {0, "int", {33}}}},
        {"bendin reports the upper seven bits", "bendin", {}, false, {0xE0, 0x10, 0x40},
         {{1, "int", {1}}, {0, "int", {64}}}},
        {"pgmin reports program 0 as 1", "pgmin", {}, false, {0xC0, 0}, {{1, "int", {1}}, {0, "int", {1}}}},
        {"touchin reports the pressure", "touchin", {L(1)}, false, {0xD0, 77}, {{0, "int", {77}}}},
        {"a channel past 16 without a port passes that device's channel", "notein", {L(19)}, true,
         {0x92, 64, 1}, {{1, "int", {1}}, {0, "int", {64}}}},
        {"a channel past 16 without a port ignores the first device", "notein", {L(19)}, false,
         {0x92, 64, 1}, {}},
    };
    for (const ChannelCase &c : cases) {
        // The case is const, but the constructor call takes a pointer to atoms it may change, so
        // it gets a copy.
        std::vector<t_atom> args = c.args;
        auto *x = static_cast<t_object *>(
            object_new_typed(gensym("box"), gensym(c.classname), t_atom_long(args.size()), args.data()));
        ASSERT_NE(x, nullptr) << c.name;
        OutletRecorder rec(x);
        std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
        sysmidi_enqbigpacket(c.onPortB ? b_ : a_, bytes.data(), 0, int32_t(bytes.size()), 1);
        // Nothing reaches the outlets before this pass; the call above only queues the packet.
        deliver();
        EXPECT_EQ(rec.sent(), c.expected) << c.name;
        // Freed within the loop so that the object does not go on listening to the packets of
        // later cases.
        freeobject(x);
    }
}

TEST_F(MidiInput, OutletCountsFollowTheFixedNumbers) {
    twoPorts();
    struct Count {
        const char *classname;
        std::vector<t_atom> args;
        long outlets;
    };
    // A fixed number removes an outlet but a port letter does not: "notein b 3" keeps 2 of its 3
    // outlets, losing only the channel.
    const Count counts[] = {
        {"notein", {}, 3},          {"notein", {S("b"), L(3)}, 2}, {"ctlin", {L(7)}, 2},
        {"ctlin", {}, 3},           {"ctlin", {L(7), L(1)}, 1},   {"polyin", {}, 3},
        {"bendin", {}, 2},          {"bendin", {L(2)}, 1},              {"pgmin", {}, 2},
    };
    for (const Count &c : counts) {
        std::vector<t_atom> args = c.args;
        t_object *x = static_cast<t_object *>(
            object_new_typed(gensym("box"), gensym(c.classname), t_atom_long(args.size()), args.data()));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(outlet_count(x), c.outlets) << c.classname;
        freeobject(x);
    }
}

TEST_F(MidiInput, RunningStatusContinuesTheLastMessage) {
    twoPorts();
    t_object *notes = make("notein");
    t_object *raw = make("midiin");
    OutletRecorder n(notes), r(raw);
    play(a_, {0x93, 60, 100});
    // Without a status byte, 62 and 80 are read under the earlier 0x93, giving another note on
    // channel 4. The raw object shows just the five bytes that were played, with no status filled
    // in.
    play(a_, {62, 80});
    EXPECT_EQ(r.ints(0), (std::vector<long>{0x93, 60, 100, 62, 80}));
    EXPECT_EQ(n.ints(0), (std::vector<long>{60, 62}));
    EXPECT_EQ(n.ints(2), (std::vector<long>{4, 4}));
}

TEST_F(MidiInput, DataBytesBeforeAnyStatusMakeNoMessage) {
    twoPorts();
    t_object *notes = make("notein");
    OutletRecorder n(notes);
    // A new port has no earlier status to continue, so the two data bytes are not turned into a
    // note.
    play(a_, {60, 100});
    EXPECT_TRUE(n.sent().empty());
}

TEST_F(MidiInput, RealTimeBytesReachRtinOnly) {
    twoPorts();
    t_object *rt = make("rtin");
    t_object *raw = make("midiin");
    OutletRecorder r(rt), m(raw);
    // The timing byte takes a path of its own: rtin gets it, and midiin, which passes on other raw
    // bytes, does not.
    play(a_, {0xF8});
    EXPECT_EQ(r.ints(0), (std::vector<long>{0xF8}));
    EXPECT_TRUE(m.sent().empty());
}

TEST_F(MidiInput, SystemExclusiveInThreePacketsReachesSysexinThreeTimes) {
    twoPorts();
    t_object *sx = make("sysexin");
    t_object *raw = make("midiin");
    OutletRecorder s(sx), m(raw);
    play(a_, {0xF0, 1, 2});
    // This packet has neither a start nor an end byte. It counts as system exclusive only because
    // the port's parse state remembers the open message between packets.
    play(a_, {3, 4});
    play(a_, {5, 0xF7});
    EXPECT_EQ(s.ints(0), (std::vector<long>{0xF0, 1, 2, 3, 4, 5, 0xF7}));
    EXPECT_EQ(m.ints(0), (std::vector<long>{0xF0, 1, 2, 3, 4, 5, 0xF7}));
    // The closing 0xF7 has to clear the flag, or the note that follows would be taken for more of
    // the same message.
    EXPECT_EQ(a_->parse.insysex, 0);
    play(a_, {0x90, 1, 2});
    EXPECT_EQ(s.ints(0).size(), 7u); // over: no more deliveries
}

TEST_F(MidiInput, RawObjectsBindByNumberToTheOffset) {
    twoPorts();
    // The number 1 picks port b, the one at offset 16. No argument picks the first port, and so
    // does a name that no port has.
    t_object *second = make("midiin", {L(1)});
    t_object *first = make("midiin");
    t_object *unknown = make("midiin", {S("NoSuchPort")});
    OutletRecorder s(second), f(first), u(unknown);
    play(b_, {0x90, 1, 2});
    EXPECT_EQ(s.ints(0).size(), 3u);
    EXPECT_TRUE(f.sent().empty());
    EXPECT_TRUE(u.sent().empty());
    play(a_, {0xC0, 5});
    EXPECT_EQ(f.ints(0), (std::vector<long>{0xC0, 5}));
    EXPECT_EQ(u.ints(0), (std::vector<long>{0xC0, 5}));
}

TEST_F(MidiInput, EnableZeroStopsOutputUntilEnabledAgain) {
    twoPorts();
    t_object *x = make("notein");
    OutletRecorder r(x);
    object_method_long(x, gensym("enable"), 0, nullptr);
    play(a_, {0x90, 60, 1});
    EXPECT_TRUE(r.sent().empty());
    object_method_long(x, gensym("enable"), 1, nullptr);
    // The note played while disabled is lost, not held back: after enabling, 60 appears once.
    play(a_, {0x90, 60, 1});
    EXPECT_EQ(r.ints(0), (std::vector<long>{60}));
}

TEST_F(MidiInput, PortMessagesAndBareNamesRebind) {
    twoPorts();
    t_object *x = make("midiin", {S("a")});
    OutletRecorder r(x);
    // A message that is just a port letter rebinds the object, so the two bytes from port b now
    // arrive.
    typedmess(x, gensym("b"), 0, nullptr);
    play(b_, {0xC0, 1});
    EXPECT_EQ(r.ints(0).size(), 2u);
    t_atom a = S("PortA");
    typedmess(x, gensym("port"), 1, &a);
    play(b_, {0xC0, 1});
    // The count stays at 2 because the object has moved to PortA and no longer hears port b.
    EXPECT_EQ(r.ints(0).size(), 2u);
    EXPECT_STREQ(object_attr_getsym(x, gensym("name"))->s_name, "PortA");
    object_attr_setsym(x, gensym("name"), gensym("B")); // a fragment of the name
    EXPECT_STREQ(object_attr_getsym(x, gensym("name"))->s_name, "PortB");
}

int32_t chosenCommand = 0;
// Takes the place of the popup menu's tracking and returns a preset command, so no menu has to be
// opened.
int32_t chooseCommand(t_sysmenu *, int, int) { return chosenCommand; }

TEST_F(MidiInput, TheDoubleClickMenuAndTheObjectMenuChooseAPort) {
    twoPorts();
    // Ports of the system itself would shift the menu positions this test relies on.
    if (!tablesAreOurs()) GTEST_SKIP() << "the system has MIDI ports of its own";
    t_object *x = make("notein");
    runtime::setPopupTracker(chooseCommand);
    // Position 1 is all devices and 2 the separator, so PortA is 3 and PortB is 4.
    chosenCommand = 4; // "All Devices by Channel", a separator, then the ports
    object_method(x, gensym("dblclick"));
    EXPECT_STREQ(object_attr_getsym(x, gensym("name"))->s_name, "PortB");
    chosenCommand = 1;
    object_method(x, gensym("dblclick"));
    EXPECT_STREQ(object_attr_getsym(x, gensym("name"))->s_name, ""); // all devices
    // The tracker is shared by the whole process and has to be taken out again for later tests.
    runtime::setPopupTracker(nullptr);

    int32_t count = 0;
    t_symbol **items = nullptr;
    object_method(x, gensym("objectspecific_enumerate"), &count, &items);
    ASSERT_EQ(count, 5);
    EXPECT_STREQ(items[1]->s_name, "!All Devices by Channel");
    // The caller frees the array only; the symbols in it belong to the symbol table.
    sysmem_freeptr(items);
    // The object menu counts from 0 with one entry ahead of "All Devices by Channel", so PortA is
    // 3. For midiin PortB is already 2, as its list has neither the all-devices entry nor the
    // separator.
    object_method(x, gensym("objectspecific_itemchosen"), reinterpret_cast<void *>(3));
    EXPECT_STREQ(object_attr_getsym(x, gensym("name"))->s_name, "PortA");
    t_object *raw = make("midiin");
    object_method(raw, gensym("objectspecific_itemchosen"), reinterpret_cast<void *>(2));
    EXPECT_STREQ(object_attr_getsym(raw, gensym("name"))->s_name, "PortB");
}

TEST_F(MidiInput, ADisabledPortDropsItsInputAtTheDoor) {
    twoPorts();
    a_->enabled = 0;
    unsigned char b[3] = {0x90, 1, 2};
    EXPECT_EQ(sysmidi_enqbigpacket(a_, b, 0, 3, 1), -1);
    // Equal read and write positions mean an empty ring: the packet was refused before it was
    // queued, not dropped during delivery.
    EXPECT_EQ(midi::portSystem()->ring.read.load(), midi::portSystem()->ring.write.load());
}

TEST_F(MidiInput, AFullRingDropsInputAndLongInputIsSplit) {
    twoPorts();
    t_object *sysex = make("sysexin");
    t_object *raw = make("midiin");
    OutletRecorder s(sysex), r(raw);
    std::vector<unsigned char> big(1000, 0x11);
    big.front() = 0xF0;
    big.back() = 0xF7;
    // One call takes the whole message, and sysexin must still get all 1000 bytes in the end.
    EXPECT_EQ(sysmidi_enqbigpacket(a_, big.data(), 0, int32_t(big.size()), 1), 0);
    deliver();
    EXPECT_EQ(s.ints(0).size(), 1000u);
    // Fill the ring without delivering: the packet that does not fit is refused.
    std::vector<unsigned char> chunk(SYSMIDI_PACKET_MAX, 0x22);
    int refused = 0;
    // The ring's size is not assumed: chunks go in until one is refused, and the limit of 1000
    // keeps the loop from running on if that never happens.
    for (int i = 0; i < 1000 && !refused; ++i)
        if (sysmidi_enqbigpacket(a_, chunk.data(), 0, int32_t(chunk.size()), 0) != 0) refused = 1;
    EXPECT_EQ(refused, 1);
    // Removes the system exclusive bytes recorded earlier, so that the check below sees only the
    // queued chunks. These have no status byte, yet midiin passes them on.
    r.clear();
    deliver();
    EXPECT_FALSE(r.sent().empty()); // what was queued is intact
    EXPECT_EQ(midi::portSystem()->ring.read.load(), midi::portSystem()->ring.write.load());
}

TEST_F(MidiInput, DeletingAPortDropsItsQueuedInputAndRebindsItsObjects) {
    twoPorts();
    b_->abbrev = 2;
    t_object *x = make("midiin", {S("b")});
    OutletRecorder r(x);
    unsigned char bytes[3] = {0x90, 1, 2};
    sysmidi_enqbigpacket(b_, bytes, 0, 3, 1);
    // The order is the point here: the packet is queued first, then its port is deleted, and only
    // then does the pass run.
    deletePort(b_, true);
    deliver(); // the queued packet names a freed port: it must not arrive
    EXPECT_TRUE(r.sent().empty());
    EXPECT_STREQ(object_attr_getsym(x, gensym("name"))->s_name, "PortA"); // no letter b left: the first port
    t_sysmidiport *c = addPort("PortC", true);
    c->abbrev = 2;
    t_object *y = make("midiin", {S("b")});
    // PortD gets the same letter only after y is bound, so y starts out on PortC and must move
    // when that port goes.
    t_sysmidiport *d = addPort("PortD", true);
    d->abbrev = 2;
    deletePort(c, true);
    EXPECT_STREQ(object_attr_getsym(y, gensym("name"))->s_name, "PortD"); // whichever port now has letter b
}

TEST_F(MidiInput, APacketStampedInThePastArrivesAtThePassTime) {
    twoPorts();
    t_object *x = make("midiin");
    OutletRecorder r(x);
    unsigned char bytes[2] = {0xC0, 3};
    // The stamp lies well before the current time. One pass must still deliver the packet.
    sysmidi_enqbigpacket(a_, bytes, -2000.0, 2, 0);
    deliver();
    EXPECT_EQ(r.ints(0), (std::vector<long>{0xC0, 3}));
}

TEST_F(MidiInput, ABadArgumentRefusesTheObject) {
    ConsoleCapture console;
    EXPECT_EQ(make("notein", {F(2.5)}), nullptr);
    EXPECT_TRUE(console.contains("notein: bad argument"));
    // A float is a wrong type and refuses the object, while a third integer, beyond controller and
    // channel, does not.
    EXPECT_NE(make("ctlin", {L(1), L(2), L(3)}), nullptr);
}

TEST_F(MidiInput, AssistanceTextsNameTheOutlets) {
    t_object *x = make("ctlin", {L(7)});
    char text[512];
    object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(1), text);
    // The text follows the outlets that are really there: with the controller fixed at 7, outlet 1
    // is the channel. The first number passed to assist selects outlets with 2 and inlets with 1.
    EXPECT_STREQ(text, " MIDI Channel");
    object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, " port Message Sets MIDI Input Port/Device");
}

} // namespace
