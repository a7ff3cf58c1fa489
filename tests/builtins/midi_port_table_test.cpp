// The MIDI port table and the port-system object: making and finding ports,
// resolving names and letters, renumbering, menus, deletion, the listing,
// and the "sysmidi" messages.
#include <gtest/gtest.h>

#include "builtins/midi/port_system.h"
#include "builtins/midi_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel;
using namespace tessel::test;

namespace {

class MidiPortTable : public MidiFixture {};

// The null result pointer drops whatever the call returns, so the tests judge a message by the
// port table, the driver's log or the console.
void smMessage(const char *selector, std::initializer_list<t_atom> args) {
    std::vector<t_atom> a(args);
    object_method_typed(sysmidi_get(), gensym(selector), t_atom_long(a.size()), a.data(), nullptr);
}

TEST_F(MidiPortTable, UniqueIdsCountUpByOne) {
    // Every call uses up an id, so the test compares with the first one it got and not with a
    // fixed number.
    int32_t a = sysmidi_uniqueid();
    EXPECT_EQ(sysmidi_uniqueid(), a + 1);
    EXPECT_EQ(sysmidi_uniqueid(), a + 2);
}

TEST_F(MidiPortTable, PortsAreFoundByIdNameDataAndPositionInTheirOwnDirection) {
    // The same name is used once in each direction, so a lookup that ignored the direction could
    // return the wrong port.
    t_sysmidiport *in = addPort("Keys", true);
    t_sysmidiport *out = addPort("Keys", false);
    // The address of the local variable serves as a key that no other port can hold. The test
    // compares it and does not read through it.
    in->data1 = &in;
    EXPECT_EQ(sysmidi_idtoport(in->id, 1), in);
    EXPECT_EQ(sysmidi_idtoport(in->id, 0), nullptr);
    EXPECT_EQ(sysmidi_nametoport(gensym("Keys"), 1), in);
    EXPECT_EQ(sysmidi_nametoport(gensym("Keys"), 0), out);
    EXPECT_EQ(sysmidi_data1toport(&in, 1), in);
    EXPECT_EQ(sysmidi_data1toport(&in, 0), nullptr);
    // The lookups above hold whatever other ports exist. Positions and counts hold just when the
    // tables contain nothing but the ports made here, hence the skip at this point.
    if (!tablesAreOurs()) GTEST_SKIP() << "the system has MIDI ports of its own";
    EXPECT_EQ(sysmidi_indextoname(0, 1), gensym("Keys"));
    EXPECT_EQ(sysmidi_indextoname(1, 1), nullptr);
    EXPECT_EQ(sysmidi_numinports(), 1);
    EXPECT_EQ(sysmidi_numoutports(), 1);
}

TEST_F(MidiPortTable, CreationFlagsSetEnabledDynamicAndSaved) {
    // The enabled flag is left out of the set, so the port must start disabled even though the
    // other two flags are given.
    t_sysmidiport *p = addPort("Flags", true, SYSMIDI_PORT_DYNAMIC | SYSMIDI_PORT_SAVED);
    EXPECT_EQ(p->enabled, 0);
    EXPECT_EQ(p->dynamic, 1);
    EXPECT_EQ(p->saved, 1);
    EXPECT_EQ(p->abbrev, 0);
    EXPECT_EQ(p->offset, 0);
    EXPECT_EQ(p->data2, 0);
}

// One row of the name lookup: the text asked for, and the port, letter number and found flag that
// must come back.
struct ResolveCase {
    const char *text;
    const char *expectPort; // null: the first port, not found
    int abbrev;
    bool found;
};

TEST_F(MidiPortTable, NamesResolveBeforeLettersAndUnknownNamesGiveTheFirstPort) {
    if (!tablesAreOurs()) GTEST_SKIP() << "the system has MIDI ports of its own";
    // Keys has to be made first, because the unresolved rows expect the id of the first port.
    t_sysmidiport *keys = addPort("Keys", true);
    t_sysmidiport *b = addPort("b", true);
    t_sysmidiport *pads = addPort("Pads", true);
    keys->abbrev = 2; // the letter b belongs to Keys, the name b to the second port
    pads->abbrev = 3;
    // Letter numbers count from a = 1, so "c" reaches Pads through 3. "b" matches the second port
    // by name and reports abbrev 0, although Keys holds the letter b as 2. The capital "C" is no
    // letter here and falls back to Keys with found false.
    const ResolveCase cases[] = {
        {"Keys", "Keys", 2, true}, {"b", "b", 0, true},         {"c", "Pads", 3, true},
        {"C", nullptr, 0, false},  {"Nothing", nullptr, 0, false},
    };
    for (const ResolveCase &c : cases) {
        midi::Resolved r = midi::resolvePort(gensym(c.text), 1);
        EXPECT_EQ(r.found, c.found) << c.text;
        EXPECT_EQ(r.abbrev, c.abbrev) << c.text;
        // Even a failed lookup gives a usable id, so callers have to read found to tell a match
        // from the fallback.
        t_sysmidiport *want = c.expectPort ? sysmidi_nametoport(gensym(c.expectPort), 1) : keys;
        EXPECT_EQ(r.id, want->id) << c.text;
    }
    (void)b;
}

TEST_F(MidiPortTable, WithoutPortsANameResolvesToMinusOne) {
    if (!tablesAreOurs()) GTEST_SKIP() << "the system has MIDI ports of its own";
    // There is no first port to fall back on, so the id is -1 and not that of some port.
    midi::Resolved r = midi::resolvePort(gensym("Keys"), 0);
    EXPECT_EQ(r.id, -1);
    EXPECT_FALSE(r.found);
}

TEST_F(MidiPortTable, AutosetupGivesLettersAndOffsetsByPosition) {
    if (!tablesAreOurs()) GTEST_SKIP() << "the system has MIDI ports of its own";
    // A braced list is evaluated from left to right, so the array index equals the position in the
    // table.
    t_sysmidiport *p[3] = {addPort("One", true), addPort("Two", true), addPort("Three", true)};
    // Two ports start with the same letter number, so the test passes only if autosetup replaces
    // existing values.
    p[0]->abbrev = p[1]->abbrev = 5;
    smMessage("autosetup", {});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[i]->abbrev, i + 1);
        // Each port gets a block of 16 channels: the third one ends with letter number 3 and
        // offset 32.
        EXPECT_EQ(p[i]->offset, 16 * i);
    }
}

TEST_F(MidiPortTable, ADisabledPortShowsItInItsDisplayName) {
    t_sysmidiport *p = addPort("Keys", true, 0);
    EXPECT_STREQ(midi::portDisplayName(p)->s_name, "Keys (disabled)");
    p->enabled = 1;
    EXPECT_STREQ(midi::portDisplayName(p)->s_name, "Keys");
    // The display name is cut to 511 characters and the suffix survives: " (disabled)" takes 11,
    // which leaves 500 of the 600 x's.
    std::string longName(600, 'x');
    t_sysmidiport *q = addPort(longName.c_str(), true, 0);
    std::string shown = midi::portDisplayName(q)->s_name;
    EXPECT_EQ(shown.size(), 511u);
    EXPECT_EQ(shown.substr(shown.size() - 11), " (disabled)");
}

TEST_F(MidiPortTable, MenusListVisiblePortsAndMarkTheCurrentOne) {
    if (!tablesAreOurs()) GTEST_SKIP() << "the system has MIDI ports of its own";
    t_sysmidiport *a = addPort("A", true);
    t_sysmidiport *b = addPort("B", true);
    int32_t n = 0;
    t_symbol **items = nullptr;
    // The menu array is allocated for the caller, who frees it with sysmem_freeptr before asking
    // for the next one. The symbols in it are not freed.
    midi::portMenuItems(0, b, 1, &n, &items);
    // Form 0 puts three fixed rows before the two ports, and "!" marks the current one. Form 1,
    // used below, has one row before the ports, so B is at index 1.
    ASSERT_EQ(n, 5);
    const char *want[] = {"-", "All Devices by Channel", "-", "A", "!B"};
    for (int i = 0; i < n; ++i) EXPECT_STREQ(items[i]->s_name, want[i]);
    sysmem_freeptr(items);
    // From here the two ways of counting differ. By table position A is still 0, but among visible
    // ports B is 0 and A has no index, -1. A null port gives 1, just past the last visible one.
    a->marked = 1; // hidden from menus at once, still counted by position
    midi::portMenuItems(1, nullptr, 1, &n, &items);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(items[1]->s_name, "B");
    sysmem_freeptr(items);
    EXPECT_EQ(sysmidi_indextoname(0, 1), gensym("A"));
    EXPECT_EQ(midi::visiblePort(0, 1), b);
    EXPECT_EQ(midi::visibleIndex(b, 1), 0);
    EXPECT_EQ(midi::visibleIndex(a, 1), -1);
    EXPECT_EQ(midi::visibleIndex(nullptr, 1), 1);
    a->marked = 0;
}

TEST_F(MidiPortTable, ListingShowsEachPortOnOneLine) {
    if (!tablesAreOurs()) GTEST_SKIP() << "the system has MIDI ports of its own";
    t_sysmidiport *p = addPort("Keys", true);
    p->abbrev = 1;
    ConsoleCapture console;
    sysmidi_listports();
    char line[200];
    // The refnum and the id are handed out at run time, so the expected line is built from the
    // port. Positions are shown from 1, and letter number 1 is shown as a.
    std::snprintf(line, sizeof line, " 1 -- Keys (midi_loopback) a %d %d 0", p->refnum, p->id);
    EXPECT_TRUE(console.contains("input ports"));
    EXPECT_TRUE(console.contains(line)) << line;
    EXPECT_TRUE(console.contains("output ports"));
}

TEST_F(MidiPortTable, SettingMessagesChangeTheNamedOrPositionedPort) {
    if (!tablesAreOurs()) GTEST_SKIP() << "the system has MIDI ports of its own";
    t_sysmidiport *in = addPort("Keys", true);
    t_sysmidiport *out = addPort("Synth", false);
    // "portabbrev" and "portoffset" find the port by name, "abbrev" and "offset" by its position
    // from 0 in the list that the first word selects.
    smMessage("portabbrev", {S("innum"), S("Keys"), L(3)});
    smMessage("portoffset", {S("outnum"), S("Synth"), L(32)});
    smMessage("abbrev", {S("anything"), L(0), L(4)}); // not "innum": the output list
    smMessage("offset", {S("innum"), L(0), L(48)});
    EXPECT_EQ(in->abbrev, 3);
    EXPECT_EQ(in->offset, 48);
    EXPECT_EQ(out->abbrev, 4);
    EXPECT_EQ(out->offset, 32);
    smMessage("portabbrev", {S("innum"), S("Nobody"), L(9)}); // no such port: nothing
}

TEST_F(MidiPortTable, PortEnableSetsTheFlagAndTellsTheDriverThePreviousValue) {
    // The port starts disabled, so that the message makes a real change from 0 to 1.
    t_sysmidiport *out = addPort("Synth", false, 0);
    smMessage("portenable", {S("Synth"), L(5), L(1)});
    EXPECT_EQ(out->enabled, 1);
    midi::LoopbackLog log = midi::loopbackLog(driver());
    ASSERT_EQ(log.enabled.size(), 1u);
    EXPECT_EQ(log.enabled[0], out);
    // The port in the log already carries the new flag, so the old value, 0, has to reach the
    // driver separately.
    EXPECT_EQ(log.previous[0], 0);
}

TEST_F(MidiPortTable, CreationRequestsGoToTheNamedDriverInAnyCase) {
    // The driver registered as midi_loopback is found although the name is given in capitals. A
    // port made on request is marked dynamic.
    smMessage("createinport", {S("Made"), S("MIDI_LOOPBACK")});
    t_sysmidiport *p = sysmidi_nametoport(gensym("Made"), 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->dynamic, 1);
    EXPECT_EQ(p->driver, driver());
    // An output port of the same name is another matter.
    smMessage("createoutport", {S("Made"), S("midi_loopback")});
    EXPECT_NE(sysmidi_nametoport(gensym("Made"), 0), nullptr);
}

// A bad request and the text that the console must then contain.
struct RequestError {
    const char *selector;
    std::vector<t_atom> args;
    const char *error;
};

TEST_F(MidiPortTable, BadRequestsSayWhatIsWrongAndChangeNothing) {
    // Taken is an output port, so the createoutport row below collides with it.
    addPort("Taken", false);
    const RequestError cases[] = {
        {"createinport", {}, "sysmidi: createinport: missing arguments"},
        {"createinport", {L(3)}, "sysmidi: createinport: bad arguments"},
        {"createoutport", {S("Taken"), S("midi_loopback")}, "sysmidi: createoutport: port Taken already exists"},
        {"createinport", {S("New"), S("nodriver")}, "sysmidi: createinport: no driver nodriver"},
        {"deleteinport", {S("Nobody")}, "sysmidi: deleteinport: no port Nobody"},
        {"driver", {L(1)}, "sysmidi_driver: bad message"},
        {"inportinfo", {S("Nobody"), S("reply")}, "sysmidi: inportinfo: no port Nobody"},
    };
    for (const RequestError &c : cases) {
        // A new capture for each row, so that an error printed by an earlier row cannot satisfy a
        // later one.
        ConsoleCapture console;
        std::vector<t_atom> a = c.args;
        // The arguments come from a vector, which smMessage does not accept, so the call is made
        // directly.
        object_method_typed(sysmidi_get(), gensym(c.selector), t_atom_long(a.size()), a.data(), nullptr);
        EXPECT_TRUE(console.contains(c.error)) << c.error;
    }
    // The request that named an unknown driver must not leave a port behind.
    EXPECT_EQ(sysmidi_nametoport(gensym("New"), 1), nullptr);
}

TEST_F(MidiPortTable, DeletionRequestsRemoveThePortThatItsDriverLetsGo) {
    addPort("Gone", true);
    smMessage("deleteinport", {S("Gone")});
    // The port is gone as soon as the message returns; no scheduler pass is needed in between.
    EXPECT_EQ(sysmidi_nametoport(gensym("Gone"), 1), nullptr);
}

TEST_F(MidiPortTable, OpenPortsReachesEachDriverOnce) {
    midi::openPorts();
    midi::openPorts();
    make("notein");
    make("noteout");
    // Neither the repeated call nor the creation of MIDI objects may open the driver again. The
    // bound also allows 0, for a port system that was opened before this driver joined it.
    EXPECT_LE(midi::loopbackLog(driver()).opens, 1);
    EXPECT_TRUE(midi::portSystem()->portsOpened);
}

TEST_F(MidiPortTable, TheSystemsOwnDriverIsAdmittedUnderTheDefaultName) {
    bool found = false;
    for (t_object *d : midi::portSystem()->drivers) {
        // asDriver can give null for an entry of the list, so the result is checked before its
        // name is read.
        t_mididriver *md = midi::asDriver(d);
        if (md && md->d_name == gensym(SYSMIDI_DEFAULT_DRIVER)) found = true;
    }
    EXPECT_TRUE(found);
    // Its ports, however many this machine has, are listed.
    ConsoleCapture console;
    // The object is reached through the binding of the symbol "tessel", the way a named receiver
    // is found, and not through the port system.
    typedmess(static_cast<t_object *>(gensym("tessel")->s_thing), gensym("midilist"), 0, nullptr);
    EXPECT_TRUE(console.contains("input ports"));
    EXPECT_TRUE(console.contains("output ports"));
}

TEST_F(MidiPortTable, SystemSetupSendsTheDriversTheirDialogs) {
    smMessage("systemsetup", {});
    // The loopback driver counts these requests, so the test needs no real dialog.
    EXPECT_EQ(midi::loopbackLog(driver()).setupDialogs, 1);
}

} // namespace
