// Inside view of the MIDI port system: the port-system object with its two
// port lists, its drivers and its input ring, and the operations the other
// MIDI files share (visible positions, lookups by letter and offset, menus,
// renumbering, output). Port records are read without a lock by the input
// path and by MIDI objects; the lists' lock guards only their membership.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "tessel/builtins/midi.h"

namespace tessel::midi {

// One direction's ports, in creation order.
class PortList {
public:
    void append(t_sysmidiport *p);
    // A copy of the members, to walk without holding the lock.
    std::vector<t_sysmidiport *> snapshot() const;
    size_t size() const;
    // Takes the first marked port out of the list; null when none.
    t_sysmidiport *takeFirstMarked();
    template <class Pred> t_sysmidiport *findFirst(Pred pred) const {
        std::lock_guard<std::mutex> g(lock_);
        for (t_sysmidiport *p : ports_)
            if (pred(p)) return p;
        return nullptr;
    }

private:
    mutable std::mutex lock_;
    std::vector<t_sysmidiport *> ports_;
};

// The input ring: packets laid end to end from the write position, never
// split at the wrap (a packet may run into the spare bytes past the
// capacity). Positions are atomics so the system timer can ask whether
// input waits without the lock.
struct InputRing {
    static constexpr int32_t kCapacity = 150000;
    static constexpr int32_t kSpare = 300;
    std::mutex lock;
    std::atomic<int32_t> read{0};
    std::atomic<int32_t> write{0};
    int32_t wrap = kCapacity;
    unsigned char *buffer = nullptr; // kCapacity + kSpare bytes
};

} // namespace tessel::midi

struct _sysmidi {
    t_object ob;
    int16_t inchannels;  // 16 x the input ports, set when start-up ends
    int16_t outchannels; // 16 x the output ports
    tessel::midi::InputRing ring;
    std::vector<t_object *> drivers; // main thread only, in admission order
    tessel::midi::PortList inports;
    tessel::midi::PortList outports;
    bool portsOpened;
};

namespace tessel::midi {

// The port system's object, or null before it is made.
t_sysmidi *portSystem();
PortList *portList(int32_t isinput);
bool hasDrivers();
t_mididriver *asDriver(t_object *o);

// Positions among the visible (unmarked) ports.
t_sysmidiport *visiblePort(int32_t position, int32_t isinput);
// The port's visible position, -1 when it is not visible; with a null
// port, the number of visible ports.
int32_t visibleIndex(t_sysmidiport *port, int32_t isinput);
t_sysmidiport *abbrevToPort(int32_t abbrev, int32_t isinput);
t_sysmidiport *offsetToPort(int32_t offset, int32_t isinput);
int32_t idToOffset(int32_t id);
// The first visible port whose name contains the text (any when empty).
t_sysmidiport *fragmentToPort(const char *text, int32_t isinput);

struct Resolved {
    int32_t id;
    int16_t abbrev;
    bool found;
};
// A port name or letter as a MIDI object's argument resolves it.
Resolved resolvePort(t_symbol *s, int32_t isinput);

// The name, with " (disabled)" when the port is off.
t_symbol *portDisplayName(t_sysmidiport *port);
// The items of a port menu: "-", then (unless flags bit 0) "All Devices by
// Channel" and "-", then the visible ports; "!" marks the checked one. The
// block of symbols is the caller's (sysmem_freeptr); none when no ports.
void portMenuItems(int32_t flags, t_sysmidiport *current, int32_t isinput, int32_t *count, t_symbol ***items);
// Shows a port menu at the mouse; 1 with *port set when a choice was made.
int32_t portPopup(t_object *x, int32_t flags, t_sysmidiport **port, int32_t isinput);

void autoSetup();
void portSend(t_sysmidiport *port, int32_t kind, t_atom_long b1, t_atom_long b2, t_atom_long b3);
// Sends "openports" to every driver once per run.
void openPorts();
// Calls the driver's "portenable" with the port and its previous value.
void tellPortEnable(t_sysmidiport *port, int32_t previous);

// Input (input_queue.cpp): the ring made, its services installed; queued
// packets of a port dropped before it is freed.
void ringInit(InputRing &ring);
void ringPurgePort(t_sysmidiport *port);
// Takes one packet, copying its bytes out (room for SYSMIDI_PACKET_MAX):
// 0, or -1 when none waits.
int32_t dequeue(t_sysmidiport **port, unsigned char *data, double *time, int32_t *length);
// Makes the relays of the raw or the channel input classes.
void makeRawRelays();
void makeChannelRelays();

// Setup files (setup_files.cpp).
void saveSetup(t_object *driver);
void readSetup(t_object *driver);

// Every live MIDI object of the given direction's families hears of a
// deleted port, wherever it is (midi_object.cpp).
void tellMidiObjectsOfDeletion(t_symbol *selector, t_sysmidiport *port);

// The setup window follows the table (setup_window.cpp).
void setupWindowRedraw();
void setupWindowPortDeleted(t_symbol *selector, t_sysmidiport *port);

// Built-in drivers (loopback_driver.cpp, juce_driver.cpp).
void loopbackDriverInitClass();
void juceDriverInitClass();

} // namespace tessel::midi
