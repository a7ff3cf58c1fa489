// What the queue, the clocks and the scheduler ask of other subsystems: the
// event contexts and event numbers of the object model, the MIDI system's
// input, the application's preferences and the runtime's lock-free rings. Each
// subsystem installs its part at its start-up, before other threads run; a
// part not installed is skipped (the empty symbol's binding is still
// cleared where an event number would advance).
#pragma once

#include <cstdint>

namespace tessel::kernel {

// The fields of a MIDI input port that the scheduler's packet delivery
// writes (the MIDI system keeps them in its port record).
struct MidiPortState {
    int16_t channelOffset;
    int32_t status;
    int32_t channel;
    int32_t inSysex;
    int32_t count;
    const uint8_t *bytes;
};

// What the scheduler hands to the MIDI system's delivery: a real-time byte
// (0xF8 and up), a whole packet, or the packet again while a system-exclusive
// message is open.
enum MidiInputKind : int32_t { kMidiRealtimeByte = 1, kMidiPacket = 2, kMidiSysex = 3 };

struct SchedulerServices {
    // Event contexts: begin one of a kind for an object (returns what end
    // needs to restore the previous one), and replace the current context's
    // object when it is `from`.
    void *(*beginEvent)(int32_t kind, void *object) = nullptr;
    void (*endEvent)(void *token) = nullptr;
    void (*replaceEventObject)(void *from, void *to) = nullptr;
    // Advances the calling thread's event number (and clears the empty
    // symbol's binding, as that does).
    void (*advanceEventNumber)() = nullptr;

    // MIDI input: whether input ports exist, whether the input ring holds
    // unread entries, taking one packet, the port's fields, delivery of an
    // event of a MidiInputKind, and the channel-message parse.
    bool (*midiHasInputPorts)() = nullptr;
    bool (*midiInputWaiting)() = nullptr;
    bool (*midiTakePacket)(void **port, const uint8_t **bytes, double *time, int32_t *count) = nullptr;
    MidiPortState *(*midiPortState)(void *port) = nullptr;
    void (*midiDeliver)(int32_t kind, void *scheduler, void *port, const uint8_t *bytes, int32_t count) = nullptr;
    void (*midiParseChannel)(void *scheduler, MidiPortState *state, void *port, const uint8_t *bytes) = nullptr;

    // The application's "disableschedstop" preference, which turns off the
    // Ctrl-and-period test.
    bool (*schedulerStopTestDisabled)() = nullptr;

    // The runtime's lock-free rings (one thread pushes, one pops) that hold
    // a schedule queue's values: made for a capacity and element size, push
    // and pop answer 0 when done. Without them no schedule queue is made.
    void *(*newRing)(int32_t capacity, int32_t elementSize) = nullptr;
    int32_t (*ringPush)(void *ring, const void *element) = nullptr;
    int32_t (*ringPop)(void *ring, void *element) = nullptr;
    void (*freeRing)(void *ring) = nullptr;
};

SchedulerServices &schedulerServices();

} // namespace tessel::kernel
