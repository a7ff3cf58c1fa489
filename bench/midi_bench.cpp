// MIDI input delivery: a packet queued on an input port with
// sysmidi_enqbigpacket, taken out by a scheduler pass and delivered through
// the channel relay to a "notein", whose three outlets each reach one
// receiver. Per packet, with a "midiin" listening on the same port as well,
// and the ring's queue and dequeue alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "builtins/midi/loopback_driver.h"
#include "builtins/midi/port_system.h"
#include "kernel/scheduler.h"
#include "kernel/systimer_state.h"
#include "tessel/builtins/midi.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

// Pushes one three-byte packet through a loopback port in each iteration and counts packets as
// items. The port is made once for the process and shared by the benchmarks. For delivery, a
// Listener hangs one Sink on every outlet of the object under test, and a scheduler pass follows
// each enqueue. The ring benchmark puts a direct dequeue in place of that pass and makes no
// listeners.
struct Sink {
    t_object ob;
    t_atom_long total;
};

void *sinkInt(Sink *x, t_atom_long n) {
    x->total += n;
    return nullptr;
}

t_class *sinkClass() {
    // Made on the first call and then reused. The class is not registered under a name, so sinks
    // are allocated from this pointer.
    static t_class *c = [] {
        t_class *k = class_new("bench_midi_sink", nullptr, nullptr, int32_t(sizeof(Sink)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(sinkInt), "int", ATOMTYPE_LONG, 0);
        return k;
    }();
    return c;
}

t_sysmidiport *benchPort() {
    static t_sysmidiport *port = [] {
        // Both classes must be set up before a Listener asks for them by name, which is why
        // deliverPackets calls benchPort first.
        notein_initclass();
        midiin_initclass();
        t_object *driver = tessel::midi::loopbackDriverNew();
        object_method(sysmidi_get(), gensym("adddriver"), gensym("midi_loopback"), driver);
        return tessel::midi::loopbackAddPort(driver, "bench", 1, SYSMIDI_PORT_ENABLED);
    }();
    return port;
}

struct Listener {
    t_object *object;
    std::vector<t_object *> sinks;
    explicit Listener(const char *classname) {
        object = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(classname), 0, nullptr));
        for (t_atom_long i = 0; object && i < outlet_count(object); ++i) {
            auto *s = static_cast<t_object *>(object_alloc(sinkClass()));
            outlet_add(outlet_nth(object, i), s);
            sinks.push_back(s);
        }
    }
    ~Listener() {
        // The object goes before the sinks, so its outlets are never left pointing at freed
        // receivers. A null object has no sinks, as the constructor's loop is then skipped.
        if (object) freeobject(object);
        for (t_object *s : sinks) freeobject(s);
    }
};

void deliverPackets(benchmark::State &state, bool withRaw) {
    t_sysmidiport *port = benchPort();
    Listener notes("notein");
    std::unique_ptr<Listener> raw = withRaw ? std::make_unique<Listener>("midiin") : nullptr;
    // A note-on for channel 1: key 60, velocity 100.
    const unsigned char packet[3] = {0x90, 60, 100};
    // Read once: every packet carries the same time that the pass after it is given, so none is
    // stamped later than the pass meant to deliver it.
    double now = tessel::kernel::systimerSchedulerTime();
    for (auto _ : state) {
        sysmidi_enqbigpacket(port, packet, now, 3, 0);
        tessel::kernel::schedPoll(true, now);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MidiPacketToNotein(benchmark::State &state) { deliverPackets(state, false); }
BENCHMARK(BM_MidiPacketToNotein);

void BM_MidiPacketToNoteinAndMidiin(benchmark::State &state) { deliverPackets(state, true); }
BENCHMARK(BM_MidiPacketToNoteinAndMidiin);

void BM_MidiRingQueueAndTake(benchmark::State &state) {
    t_sysmidiport *port = benchPort();
    const unsigned char packet[3] = {0x90, 60, 100};
    // Sized for the largest packet, though the ones queued here are three bytes.
    unsigned char out[SYSMIDI_PACKET_MAX];
    t_sysmidiport *p = nullptr;
    double time = 0;
    int32_t length = 0;
    for (auto _ : state) {
        sysmidi_enqbigpacket(port, packet, 1.0, 3, 0);
        benchmark::DoNotOptimize(tessel::midi::dequeue(&p, out, &time, &length));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MidiRingQueueAndTake);

} // namespace
