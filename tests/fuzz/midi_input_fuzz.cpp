// Fuzz target: any byte stream as MIDI input. The bytes are cut into
// packets (each led by a length byte), queued on a loopback input port and
// delivered through the scheduler to every kind of input object, and fed
// one at a time to "midiparse". Nothing may crash, read past a packet, or
// send more bytes than arrived; the ring must end empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "builtins/midi/loopback_driver.h"
#include "builtins/midi/port_system.h"
#include "kernel/scheduler.h"
#include "kernel/systimer_state.h"
#include "tessel/builtins/midi.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Counter {
    t_object ob;
};

size_t received = 0;

void *counterAny(Counter *, ...) {
    ++received;
    return nullptr;
}

t_class *counterClass = nullptr;
t_sysmidiport *port = nullptr;
std::vector<t_object *> listeners;
t_object *parser = nullptr;

t_object *listen(const char *classname) {
    auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(classname), 0, nullptr));
    if (!x) std::abort();
    auto *c = static_cast<t_object *>(object_alloc(counterClass));
    for (t_atom_long i = 0; i < outlet_count(x); ++i) outlet_add(outlet_nth(x, i), c);
    listeners.push_back(x);
    return x;
}

void drain() {
    tessel::midi::InputRing &r = tessel::midi::portSystem()->ring;
    for (int i = 0; i < 100000 && r.read.load() != r.write.load(); ++i)
        tessel::kernel::schedPoll(true, tessel::kernel::systimerSchedulerTime());
    if (r.read.load() != r.write.load()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    using M = method;
    counterClass = class_new("midi_fuzz_counter", nullptr, nullptr, int32_t(sizeof(Counter)), nullptr, 0);
    for (const char *s : {"int", "float", "bang"}) class_addmethod(counterClass, M(counterAny), s, ATOMTYPE_CANT, 0);
    class_addmethod(counterClass, M(counterAny), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(counterClass, M(counterAny), "anything", ATOMTYPE_GIMME, 0);
    for (auto init : {notein_initclass, polyin_initclass, ctlin_initclass, bendin_initclass, touchin_initclass,
                      pgmin_initclass, midiin_initclass, sysexin_initclass, rtin_initclass, midiparse_initclass})
        init();
    t_object *driver = tessel::midi::loopbackDriverNew();
    object_method(sysmidi_get(), gensym("adddriver"), gensym("midi_loopback"), driver);
    port = tessel::midi::loopbackAddPort(driver, "fuzz", 1, SYSMIDI_PORT_ENABLED);
    port->offset = 16;
    for (const char *c : {"notein", "polyin", "ctlin", "bendin", "touchin", "pgmin", "midiin", "sysexin", "rtin"})
        listen(c);
    parser = listen("midiparse");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    received = 0;
    size_t at = 0;
    while (at < size) {
        // The length byte: up to 2 x 255 bytes, so packets past the ring's
        // packet size are split too.
        size_t want = size_t(data[at++]) * 2 + 1;
        size_t n = want < size - at ? want : size - at;
        if (n == 0) break;
        sysmidi_enqbigpacket(port, data + at, 0.0, int32_t(n), data[at - 1] & 1);
        at += n;
        if (data[at - 1] == 0xFE) drain(); // sometimes deliver mid-stream
    }
    drain();
    // Each input byte reaches each raw object at most once; each channel
    // message sends at most three numbers to each channel object.
    if (received > size * (3 + 6 * 3)) __builtin_trap();
    for (size_t i = 0; i < size; ++i) {
        t_atom a;
        atom_setlong(&a, data[i]);
        typedmess(parser, gensym("int"), 1, &a);
    }
    return 0;
}
