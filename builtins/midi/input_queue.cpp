// MIDI input: the byte ring drivers write packets into from their own
// threads, the dequeue the scheduler pass calls, and the relays that carry
// each packet as "input" messages to the MIDI input objects on their own
// schedulers. Packets are written whole from the write position; the ring
// lock is held for every read or write of packet bytes and positions, and
// a dequeue copies the bytes out before releasing it, so a writer may reuse
// the space at once.
//
// A packet is the port address, flags, length, optional time stamp and the
// bytes; input longer than 280 bytes goes as several packets, and input that
// does not fit is dropped whole. The scheduler pass (kernel/scheduler.cpp,
// through kernel/scheduler_services.h) takes one packet at a time,
// interleaved with due clocks; the kernel parses the status byte into the
// port's parse fields and calls the raw and channel relays, t_through buses
// ("##midiin_midiin##" ... "##stdin_pgmin##") made when the first class of
// their family registers; a relay with no receivers makes no copy. The system
// timer reads the ring positions (atomics) without the lock to wake the pump.
// Deleting a port first blanks its queued packets (a packet naming a freed
// port is skipped), then tells every live MIDI object and every patcher's
// boxes, then frees the record.
#include <algorithm>
#include <cstring>

#include "app/state_messages.h"
#include "builtins/midi/port_system.h"
#include "kernel/outlet.h"
#include "kernel/scheduler_services.h"
#include "object/through.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/through.h"
#include "tessel/runtime/post.h"

namespace tessel::midi {

namespace {

// Packet header: the port's address, the flags, the data length, and the
// time stamp when the flags say one follows. Host byte order, unaligned.
constexpr int32_t kPortBytes = 8;
constexpr int32_t kHeaderUntimed = kPortBytes + 1 + 4;
constexpr int32_t kHeaderTimed = kHeaderUntimed + 8;
constexpr unsigned char kFlagNow = 0x80;
static_assert(kHeaderTimed + SYSMIDI_PACKET_MAX <= InputRing::kSpare + 1,
              "a packet starting just before the wrap must end inside the spare bytes");
static_assert(sizeof(void *) == kPortBytes);

// The kernel's delivery writes the parse fields of a port through its own
// view of them.
static_assert(sizeof(t_sysmidiport_parse) == sizeof(kernel::MidiPortState));
static_assert(offsetof(t_sysmidiport_parse, msgtype) == offsetof(kernel::MidiPortState, status));
static_assert(offsetof(t_sysmidiport_parse, insysex) == offsetof(kernel::MidiPortState, inSysex));
static_assert(offsetof(t_sysmidiport_parse, data) == offsetof(kernel::MidiPortState, bytes));


t_through *rawRelays[4] = {};      // by kernel::MidiInputKind
t_through *channelRelays[8] = {};  // by message type (7: none)
t_symbol *inputSymbol = nullptr;

// Whether a packet of `size` bytes fits at the write position without
// reaching unread bytes, and where the next write then starts. Equal
// positions mean an empty ring, so a write never makes them meet.
bool ringFits(int32_t read, int32_t write, int32_t size, int32_t wrap, int32_t *next) {
    int32_t end = write + size;
    if (write >= read) {
        if (end < wrap) {
            *next = end;
            return true;
        }
        *next = 0;
        return read > 0;
    }
    *next = end;
    return end < read;
}

void writePacket(unsigned char *at, t_sysmidiport *port, const unsigned char *data, int32_t n, double time, bool now) {
    std::memcpy(at, &port, kPortBytes);
    at[kPortBytes] = now ? kFlagNow : 0;
    uint32_t length = uint32_t(n);
    std::memcpy(at + kPortBytes + 1, &length, 4);
    int32_t header = kHeaderUntimed;
    if (!now) {
        std::memcpy(at + kHeaderUntimed, &time, 8);
        header = kHeaderTimed;
    }
    std::memcpy(at + header, data, size_t(n));
}

struct PacketView {
    t_sysmidiport *port;
    bool now;
    double time;
    int32_t length;
    int32_t dataAt; // offset of the bytes
    int32_t next;   // read position after the packet
};

PacketView readHeader(const InputRing &r, int32_t at) {
    PacketView v{};
    const unsigned char *p = r.buffer + at;
    std::memcpy(&v.port, p, kPortBytes);
    v.now = (p[kPortBytes] & kFlagNow) != 0;
    uint32_t length = 0;
    std::memcpy(&length, p + kPortBytes + 1, 4);
    v.length = int32_t(length);
    v.dataAt = at + (v.now ? kHeaderUntimed : kHeaderTimed);
    if (!v.now) std::memcpy(&v.time, p + kHeaderUntimed, 8);
    int32_t end = v.dataAt + v.length;
    v.next = end >= r.wrap ? 0 : end;
    return v;
}

bool relayHasReceivers(t_through *x) {
    if (!x) return false;
    // An unlocked look: a receiver joining meanwhile misses this packet,
    // as it would had it joined a moment later.
    auto *o = static_cast<t_outlet *>(x->ob.o_outlet);
    return (o && __atomic_load_n(&o->connections, __ATOMIC_ACQUIRE)) || __atomic_load_n(&x->peers, __ATOMIC_ACQUIRE);
}

void freeBlock(void *block) { sysmem_freeptr(block); }

t_object *senderScheduler(void *scheduler) { return static_cast<t_object *>(scheduler); }

void rawRelay(int32_t kind, void *scheduler, void *port, const uint8_t *bytes, int32_t length) {
    if (kind < kernel::kMidiRealtimeByte || kind > kernel::kMidiSysex) return;
    t_through *relay = rawRelays[kind];
    if (!relayHasReceivers(relay)) return;
    void *block = nullptr;
    if (length > 0) {
        block = sysmem_newptr(uint64_t(length));
        if (block) std::memcpy(block, bytes, size_t(length));
    }
    t_atom a[3];
    atom_setobj(a, static_cast<t_object *>(port));
    atom_setobj(a + 1, static_cast<t_object *>(block));
    atom_setlong(a + 2, block ? length : 0);
    through_send(relay, senderScheduler(scheduler), nullptr, 0, inputSymbol, 3, a, block ? freeBlock : nullptr,
                 block);
}

// Data bytes the message of each type needs (7: system messages, none).
constexpr int32_t kDataBytes[8] = {2, 2, 2, 2, 1, 1, 2, 0};

void channelRelay(void *scheduler, kernel::MidiPortState *state, void *port, const uint8_t *data) {
    int32_t type = state->status;
    if (type < 0 || type > 6) return;
    t_through *relay = channelRelays[type];
    if (!relayHasReceivers(relay)) return;
    // Only the bytes of this packet count: a message cut short delivers
    // nothing rather than reading past the packet.
    int32_t have = int32_t(state->count - (data - state->bytes));
    if (have < kDataBytes[type]) return;
    t_atom a[4];
    atom_setobj(a, static_cast<t_object *>(port));
    int16_t n = 0;
    int32_t channel = state->channel + 1;
    switch (type) {
    case 0: // note-off: a note of velocity 0, whatever its release velocity
        atom_setlong(a + 1, data[0]);
        atom_setlong(a + 2, 0);
        atom_setlong(a + 3, channel);
        n = 4;
        break;
    case 1:
    case 2:
    case 3:
        atom_setlong(a + 1, data[0]);
        atom_setlong(a + 2, data[1]);
        atom_setlong(a + 3, channel);
        n = 4;
        break;
    case 4:
    case 5:
        atom_setlong(a + 1, data[0]);
        atom_setlong(a + 2, channel);
        n = 3;
        break;
    case 6: // pitch bend: the most significant seven bits
        atom_setlong(a + 1, data[1]);
        atom_setlong(a + 2, channel);
        n = 3;
        break;
    }
    through_send(relay, senderScheduler(scheduler), nullptr, 0, inputSymbol, n, a, nullptr, nullptr);
}

kernel::MidiPortState *portState(void *port) {
    auto *p = static_cast<t_sysmidiport *>(port);
    if (!p) return nullptr;
    p->parse.offset = p->offset;
    return reinterpret_cast<kernel::MidiPortState *>(&p->parse);
}

bool hasInput() { return hasDrivers(); }

bool inputWaiting() {
    t_sysmidi *sm = portSystem();
    return sm && sm->ring.read.load(std::memory_order_relaxed) != sm->ring.write.load(std::memory_order_relaxed);
}

// The scheduler thread's copy of the packet it is delivering.
thread_local unsigned char takenBytes[SYSMIDI_PACKET_MAX];

bool takePacket(void **port, const uint8_t **bytes, double *time, int32_t *count) {
    t_sysmidiport *p = nullptr;
    if (dequeue(&p, takenBytes, time, count) != 0) return false;
    *port = p;
    *bytes = takenBytes;
    return true;
}

t_through *makeRelay(const char *name) {
    t_through *x = through_new(gensym(name));
    return x;
}

} // namespace

void ringInit(InputRing &ring) {
    ring.buffer = reinterpret_cast<unsigned char *>(sysmem_newptrclear(InputRing::kCapacity + InputRing::kSpare));
    ring.wrap = InputRing::kCapacity;
    inputSymbol = gensym("input");
    kernel::SchedulerServices &svc = kernel::schedulerServices();
    svc.midiHasInputPorts = hasInput;
    svc.midiInputWaiting = inputWaiting;
    svc.midiTakePacket = takePacket;
    svc.midiPortState = portState;
    svc.midiDeliver = rawRelay;
    svc.midiParseChannel = channelRelay;
}

void ringPurgePort(t_sysmidiport *port) {
    t_sysmidi *sm = portSystem();
    if (!sm || !sm->ring.buffer) return;
    InputRing &r = sm->ring;
    std::lock_guard<std::mutex> g(r.lock);
    int32_t at = r.read.load(std::memory_order_relaxed);
    int32_t end = r.write.load(std::memory_order_relaxed);
    t_sysmidiport *none = nullptr;
    while (at != end) {
        PacketView v = readHeader(r, at);
        if (v.port == port) std::memcpy(r.buffer + at, &none, kPortBytes);
        at = v.next;
    }
}

int32_t dequeue(t_sysmidiport **port, unsigned char *data, double *time, int32_t *length) {
    t_sysmidi *sm = portSystem();
    if (!sm || !sm->ring.buffer) return -1;
    InputRing &r = sm->ring;
    std::lock_guard<std::mutex> g(r.lock);
    for (;;) {
        int32_t at = r.read.load(std::memory_order_relaxed);
        if (at == r.write.load(std::memory_order_relaxed)) return -1;
        PacketView v = readHeader(r, at);
        r.read.store(v.next, std::memory_order_relaxed);
        // A packet of a port deleted since it was queued.
        if (!v.port) continue;
        std::memcpy(data, r.buffer + v.dataAt, size_t(v.length));
        *port = v.port;
        *length = v.length;
        if (v.now) clock_getftime(time);
        else *time = v.time;
        if (app::debugSwitch()) post("got data %ld bytes port %ld", long(v.length), long(intptr_t(v.port)));
        t_mididriver *d = asDriver(v.port->driver);
        if (d && d->d_dequeue) d->d_dequeue(v.port->driver, v.port);
        return 0;
    }
}

void makeRawRelays() {
    if (rawRelays[kernel::kMidiPacket]) return;
    rawRelays[kernel::kMidiPacket] = makeRelay("##midiin_midiin##");
    rawRelays[kernel::kMidiSysex] = makeRelay("##midiin_sysexin##");
    rawRelays[kernel::kMidiRealtimeByte] = makeRelay("##midiin_rtin##");
}

void makeChannelRelays() {
    if (channelRelays[1]) return;
    channelRelays[0] = channelRelays[1] = makeRelay("##stdin_notein##");
    channelRelays[2] = makeRelay("##stdin_polyin##");
    channelRelays[3] = makeRelay("##stdin_ctlin##");
    channelRelays[4] = makeRelay("##stdin_pgmin##");
    channelRelays[5] = makeRelay("##stdin_touchin##");
    channelRelays[6] = makeRelay("##stdin_bendin##");
}

} // namespace tessel::midi

using namespace tessel::midi;

int32_t sysmidi_enqbigpacket(t_sysmidiport *port, const unsigned char *data, double time, int32_t length,
                             int32_t now) {
    t_sysmidi *sm = portSystem();
    if (!sm || !sm->ring.buffer || !port || !data || length <= 0 || !port->enabled) return -1;
    InputRing &r = sm->ring;
    int32_t header = now ? kHeaderUntimed : kHeaderTimed;
    std::lock_guard<std::mutex> g(r.lock);
    // Long input goes as several packets, all or none of them.
    int32_t read = r.read.load(std::memory_order_relaxed);
    int32_t write = r.write.load(std::memory_order_relaxed);
    int32_t probe = write;
    for (int32_t done = 0; done < length; done += SYSMIDI_PACKET_MAX) {
        int32_t n = std::min<int32_t>(SYSMIDI_PACKET_MAX, length - done);
        int32_t next = 0;
        if (!ringFits(read, probe, header + n, r.wrap, &next)) return -1;
        probe = next;
    }
    for (int32_t done = 0; done < length; done += SYSMIDI_PACKET_MAX) {
        int32_t n = std::min<int32_t>(SYSMIDI_PACKET_MAX, length - done);
        writePacket(r.buffer + write, port, data + done, n, time, now != 0);
        int32_t end = write + header + n;
        write = end >= r.wrap ? 0 : end;
    }
    r.write.store(write, std::memory_order_release);
    return 0;
}
