#include "app/midi_setup.h"
#include "kernel/main_thread.h"

namespace tessel::app {
namespace {

MidiSetup installed;

} // namespace

void installMidiSetup(const MidiSetup *functions) {
    TESSEL_ASSERT_MAIN_THREAD();
    installed = functions ? *functions : MidiSetup{};
}

void openMidiSetupWindow() {
    if (installed.openWindow) installed.openWindow();
}

void listMidiPorts() {
    if (installed.listPorts) installed.listPorts();
}

} // namespace tessel::app
