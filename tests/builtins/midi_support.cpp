// Shared helpers of the MIDI tests (see midi_support.h).
#include "builtins/midi_support.h"

#include <ostream>

#include "builtins/midi/port_system.h"
#include "kernel/scheduler.h"
#include "kernel/systimer_state.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/midifile.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

#include "tests/support/atom_makers.h"

namespace tessel::test {

namespace {

// Records what outlets send and runs the MIDI fixture around one loopback driver. An
// OutletRecorder hangs a small tap object on each outlet, and the taps' methods turn every message
// into a Sent in one shared list. The fixture admits the driver at the first SetUp, keeps it for
// the whole process and clears its ports before and after each test. Input bytes travel through
// the port system's ring and reach objects when deliver() polls the scheduler.
struct Tap {
    // Must stay the first member: the same address is used as a t_object by the kernel and as a
    // Tap by the methods below.
    t_object ob;
    int outlet;
    // Borrowed from the OutletRecorder, which frees its taps before it deletes the list.
    std::vector<Sent> *sink;
};

t_class *tapClass = nullptr;

// Numbers are all stored as doubles, so int 5 and float 5.0 differ only in their selector.
void record(Tap *t, const char *selector, t_atom_long argc, t_atom *argv) {
    Sent s{t->outlet, selector, {}};
    for (t_atom_long i = 0; i < argc; ++i) s.values.push_back(atom_getfloat(argv + i));
    t->sink->push_back(s);
}

void *tapInt(Tap *t, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    record(t, "int", 1, &a);
    return nullptr;
}
void *tapFloat(Tap *t, double v) {
    t_atom a;
    atom_setfloat(&a, v);
    record(t, "float", 1, &a);
    return nullptr;
}
void *tapBang(Tap *t) {
    record(t, "bang", 0, nullptr);
    return nullptr;
}
void *tapList(Tap *t, t_symbol *, t_atom_long argc, t_atom *argv) {
    record(t, "list", argc, argv);
    return nullptr;
}
void *tapAnything(Tap *t, t_symbol *s, t_atom_long argc, t_atom *argv) {
    record(t, s->s_name, argc, argv);
    return nullptr;
}

t_class *taps() {
    if (tapClass) return tapClass;
    using M = method;
    t_class *c = class_new("midi_test_tap", nullptr, nullptr, int32_t(sizeof(Tap)), nullptr, 0);
    // The cast to method hides each signature from the compiler, so the type list given here has
    // to match the function's parameters by hand.
    class_addmethod(c, M(tapInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(tapFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(tapBang), "bang", 0);
    class_addmethod(c, M(tapList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(tapAnything), "anything", ATOMTYPE_GIMME, 0);
    tapClass = c;
    return c;
}

t_object *theDriver = nullptr;

// Marks only the loopback driver's ports, then has the table drop the marked ones in a single
// sweep after the loop.
void removeAllPorts(int32_t isinput) {
    midi::PortList *l = midi::portList(isinput);
    if (!l) return;
    for (t_sysmidiport *p : l->snapshot())
        if (p->driver == theDriver) p->marked = 1;
    sysmidi_deletemarked(isinput);
}

} // namespace

std::ostream &operator<<(std::ostream &os, const Sent &s) {
    os << "{" << s.outlet << " " << s.selector;
    for (double v : s.values) os << " " << v;
    return os << "}";
}

OutletRecorder::OutletRecorder(t_object *x) : target_(x), sent_(new std::vector<Sent>) {
    t_atom_long n = outlet_count(x);
    for (t_atom_long i = 0; i < n; ++i) {
        auto *t = static_cast<Tap *>(object_alloc(taps()));
        t->outlet = int(i);
        t->sink = sent_;
        // Tap i goes on outlet i, and the destructor relies on that match between index and
        // outlet.
        outlet_add(outlet_nth(x, i), t);
        taps_.push_back(&t->ob);
    }
}

// Looks the outlets up through target_, so the recorder has to go before the object it listens to.
// Objects from make() meet this, since TearDown frees them after the test body's locals are gone.
OutletRecorder::~OutletRecorder() {
    for (size_t i = 0; i < taps_.size(); ++i) {
        if (t_outlet *o = outlet_nth(target_, t_atom_long(i))) outlet_rm(o, taps_[i]);
        freeobject(taps_[i]);
    }
    delete sent_;
}

// Floats and lists are passed over: after int 5 and float 2.5 from outlet 0 and int 7 from outlet
// 1, ints(0) gives just 5.
std::vector<long> OutletRecorder::ints(int outlet) const {
    std::vector<long> out;
    for (const Sent &s : *sent_)
        if (s.outlet == outlet && s.selector == "int") out.push_back(long(s.values[0]));
    return out;
}

// SetUp calls this for every test, so each init function runs many times in one process and must
// tolerate that.
void registerMidiClasses() {
    for (auto init : {notein_initclass, polyin_initclass, ctlin_initclass, bendin_initclass, touchin_initclass,
                      pgmin_initclass, midiin_initclass, sysexin_initclass, rtin_initclass, noteout_initclass,
                      polyout_initclass, ctlout_initclass, bendout_initclass, touchout_initclass, pgmout_initclass,
                      midiout_initclass, midiparse_initclass, midiformat_initclass, seq_initclass, follow_initclass,
                      jmidifile_initclass})
        init();
}

void MidiFixture::SetUp() {
    registerMidiClasses();
    if (!theDriver) {
        theDriver = midi::loopbackDriverNew();
        object_method(sysmidi_get(), gensym("adddriver"), gensym("midi_loopback"), theDriver);
    }
    removeAllPorts(1);
    removeAllPorts(0);
    // Cleared last, so that nothing the removals may have logged is left for the test to see.
    midi::loopbackClearLog(theDriver);
}

void MidiFixture::TearDown() {
    for (t_object *x : made_) freeobject(x);
    made_.clear();
    removeAllPorts(1);
    removeAllPorts(0);
}

t_sysmidiport *MidiFixture::addPort(const char *name, bool input, int32_t flags) {
    return midi::loopbackAddPort(theDriver, name, input ? 1 : 0, flags);
}

// The sweep covers one direction only, so input must agree with the table that holds the port.
void MidiFixture::deletePort(t_sysmidiport *p, bool input) {
    p->marked = 1;
    sysmidi_deletemarked(input ? 1 : 0);
}

bool MidiFixture::tablesAreOurs() const {
    for (int32_t dir = 0; dir < 2; ++dir)
        for (t_sysmidiport *p : midi::portList(dir)->snapshot())
            if (p->driver != theDriver) return false;
    return true;
}

t_object *MidiFixture::make(const char *classname, std::initializer_list<t_atom> args) {
    std::vector<t_atom> a(args);
    auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(classname), t_atom_long(a.size()),
                                                       a.empty() ? nullptr : a.data()));
    // TearDown frees whatever is listed here, so a test must not free the object itself. A failed
    // creation is returned as null and not listed.
    if (x) made_.push_back(x);
    return x;
}

void MidiFixture::play(t_sysmidiport *port, std::initializer_list<int> bytes) {
    std::vector<unsigned char> b;
    for (int v : bytes) b.push_back(static_cast<unsigned char>(v));
    sysmidi_enqbigpacket(port, b.data(), 0, int32_t(b.size()), 1);
    deliver();
}

// Polls until the read and write positions meet, meaning the ring is empty; with nothing queued no
// pass runs at all. The limit of 100 passes keeps a ring that never drains from hanging the test.
void MidiFixture::deliver() {
    for (int i = 0; i < 100 && midi::portSystem()->ring.read != midi::portSystem()->ring.write; ++i)
        kernel::schedPoll(true, kernel::systimerSchedulerTime());
}

std::vector<t_atom_long> MidiFixture::sentTo(t_sysmidiport *port) const {
    return midi::loopbackBytesSent(theDriver, port);
}

t_object *MidiFixture::driver() const { return theDriver; }

} // namespace tessel::test
