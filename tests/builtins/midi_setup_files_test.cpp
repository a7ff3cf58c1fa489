// MIDI setup files: the lines written for a driver's saved ports, and the
// settings (and ports made on request) coming back when the file is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "builtins/midi/port_system.h"
#include "builtins/midi_support.h"
#include "support/console_capture.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/symbol.h"

using namespace tessel;
using namespace tessel::test;

namespace {

// Saves and reads back driver settings as text files in the preferences folder, and checks either
// the text or the port fields. The tests make ports on the fixture's loopback driver, call
// midi::saveSetup or plant a file by hand, and then call midi::readSetup. The files outlive a
// single test, so a test that depends on one being absent removes it first.
class MidiSetupFiles : public MidiFixture {
protected:
    // A non-fatal EXPECT is used because gtest's ASSERT macros can only return from a void
    // function.
    std::string filePath(const char *name) {
        t_pathid folder = 0;
        EXPECT_EQ(preferences_path(nullptr, 1, &folder), 0);
        char full[512];
        path_toabsolutesystempath(folder, name, full);
        return full;
    }
    // Binary mode keeps the "\r\n" endings as written, so one expected text serves on every
    // platform. A file that cannot be opened gives an empty string.
    std::string fileText(const char *name) {
        std::ifstream in(filePath(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(MidiSetupFiles, SavedPortsWriteTheirSettingsInListOrder) {
    t_sysmidiport *keys = addPort("Keys", true);
    keys->abbrev = 1;
    t_sysmidiport *synth = addPort("Synth", false, SYSMIDI_PORT_SAVED);
    synth->abbrev = 1;
    // The flags lack SYSMIDI_PORT_SAVED, so this port must leave no line even though it is
    // enabled.
    addPort("Unsaved", true, SYSMIDI_PORT_ENABLED);
    midi::saveSetup(driver());
    // The whole text is compared, so an extra line or a changed order fails too. The ports differ
    // in both direction and state, which is why the portenable pair turns from 1 0 into 0 1.
    EXPECT_EQ(fileText("midi@midi_loopback.txt"), "tessel midi driverselect;\r\n"
                                                  "#SM portabbrev innum Keys 1;\r\n"
                                                  "#SM portoffset innum Keys 0;\r\n"
                                                  "#SM portenable Keys 1 0;\r\n"
                                                  "#SM portabbrev outnum Synth 1;\r\n"
                                                  "#SM portoffset outnum Synth 0;\r\n"
                                                  "#SM portenable Synth 0 1;\r\n");
}

TEST_F(MidiSetupFiles, ReadingRestoresSettingsAndPortsMadeOnRequest) {
    t_sysmidiport *keys = addPort("My Keys", true);
    keys->abbrev = 3;
    keys->offset = 32;
    keys->enabled = 0;
    object_method_typed(sysmidi_get(), gensym("createoutport"), 2, std::vector<t_atom>{S("Made"), S("midi_loopback")}.data(),
                        nullptr);
    t_sysmidiport *made = sysmidi_nametoport(gensym("Made"), 0);
    ASSERT_NE(made, nullptr);
    made->abbrev = 2;
    midi::saveSetup(driver());
    EXPECT_NE(fileText("midi@midi_loopback.txt").find("#SM createoutport Made midi_loopback;"), std::string::npos);

    // The fields are moved away from the saved values, and the made port is deleted, so only the
    // reading can bring 3, 32 and 0 back.
    keys->abbrev = 0;
    keys->offset = 0;
    keys->enabled = 1;
    deletePort(made, false);
    ConsoleCapture console;
    midi::readSetup(driver());
    EXPECT_EQ(keys->abbrev, 3); // the name with a blank came back as one symbol
    EXPECT_EQ(keys->offset, 32);
    EXPECT_EQ(keys->enabled, 0);
    t_sysmidiport *again = sysmidi_nametoport(gensym("Made"), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->abbrev, 2);
    EXPECT_FALSE(console.mentions("doesn't understand"));
}

TEST_F(MidiSetupFiles, OtherDriversPortsStayOutOfTheFile) {
    addPort("Mine", true);
    midi::saveSetup(driver());
    std::string text = fileText("midi@midi_loopback.txt");
    EXPECT_NE(text.find("Mine"), std::string::npos);
    // The table holds the input ports of every driver, so the fixture's own are skipped.
    for (t_sysmidiport *p : midi::portList(1)->snapshot()) {
        if (p->driver == driver()) continue;
        EXPECT_EQ(text.find(p->name->s_name), std::string::npos);
    }
}

TEST_F(MidiSetupFiles, OnlyTheDefaultDriverWithoutAFileReadsTheOlderFile) {
    t_sysmidiport *p = addPort("Fallback", true);
    {
        // The inner scope closes the stream, which flushes the text to disk before readSetup looks
        // for it.
        std::ofstream older(filePath("tesselmidiprefs.txt"), std::ios::binary);
        older << "tessel midi driverselect;\r\n#SM portabbrev innum Fallback 7;\r\n";
    }
    // Earlier tests save under this name; a leftover file would be read in place of showing what
    // happens without one.
    std::remove(filePath("midi@midi_loopback.txt").c_str());
    midi::readSetup(driver()); // another driver: its own file only
    EXPECT_EQ(p->abbrev, 0);
    t_object *standard = nullptr;
    for (t_object *d : midi::portSystem()->drivers)
        if (midi::asDriver(d)->d_name == gensym(SYSMIDI_DEFAULT_DRIVER)) standard = d;
    ASSERT_NE(standard, nullptr);
    std::remove(filePath("midi@" SYSMIDI_DEFAULT_DRIVER ".txt").c_str());
    midi::readSetup(standard);
    // The port belongs to the loopback driver, yet the default driver's reading sets it, as the
    // line finds its port by direction and name.
    EXPECT_EQ(p->abbrev, 7);
    // Left in place, the older file would feed later readings for the default driver.
    std::remove(filePath("tesselmidiprefs.txt").c_str());
}

} // namespace

namespace {

TEST_F(MidiSetupFiles, TheSystemDriversFileIsWrittenWithoutAnError) {
    t_object *standard = nullptr;
    for (t_object *d : midi::portSystem()->drivers)
        if (midi::asDriver(d)->d_name == gensym(SYSMIDI_DEFAULT_DRIVER)) standard = d;
    ASSERT_NE(standard, nullptr);
    ConsoleCapture console;
    midi::saveSetup(standard); // as every quit does
    EXPECT_FALSE(console.mentions("doesn't understand")) << "the driver answers for its own settings";
    // rfind from position 0 can match only at the very start, so this is a starts-with check; an
    // empty file gives npos and fails.
    EXPECT_EQ(fileText("midi@" SYSMIDI_DEFAULT_DRIVER ".txt").rfind("tessel midi driverselect", 0), 0u);
}

} // namespace
