// What the application's messages ask of the MIDI system above it: the
// MIDI Setup window ("midisetup") and the list of ports on the console
// ("midilist"). The MIDI system installs these before the first start-up
// step; main thread only. With nothing installed neither message does
// anything.
#pragma once

namespace tessel::app {

struct MidiSetup {
    void (*openWindow)() = nullptr;
    void (*listPorts)() = nullptr;
};

// Installs the functions (copied); null uninstalls them.
void installMidiSetup(const MidiSetup *functions);

void openMidiSetupWindow();
void listMidiPorts();

} // namespace tessel::app
