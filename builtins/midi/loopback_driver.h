// Inside view of the loopback MIDI driver ("midi_loopback"): a driver
// without devices. Its output ports record every send; input reaches its
// input ports only through sysmidi_enqbigpacket, as a device's would. It
// makes ports on request (dynamic ports) and lets them be deleted, so the
// whole port system can be driven without hardware.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "tessel/builtins/midi.h"

namespace tessel::midi {

struct LoopbackSend {
    t_sysmidiport *port;
    int32_t kind;
    t_atom_long b1, b2, b3;
};

struct LoopbackLog {
    std::vector<LoopbackSend> sends;
    std::vector<t_sysmidiport *> enabled; // ports told "portenable", in order
    std::vector<int32_t> previous;        // the previous value each was told
    int32_t opens = 0;
    int32_t stops = 0;
    int32_t dequeues = 0;
    int32_t setupDialogs = 0;
};

// A new, unadmitted loopback driver (freed with freeobject).
t_object *loopbackDriverNew();
// Adds a port the way a device driver does at set-up: not dynamic.
t_sysmidiport *loopbackAddPort(t_object *driver, const char *name, int32_t isinput, int32_t flags);
// A copy of what the driver has seen so far, and clearing it.
LoopbackLog loopbackLog(t_object *driver);
void loopbackClearLog(t_object *driver);
// The bytes it sent to a port, in order (one per byte the kind said).
std::vector<t_atom_long> loopbackBytesSent(t_object *driver, t_sysmidiport *port);

} // namespace tessel::midi
