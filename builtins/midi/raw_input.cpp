// The MIDI raw input classes: "midiin" (every packet but real-time bytes),
// "sysexin" (the packets of system-exclusive messages) and "rtin"
// (real-time bytes). Each listens to one input port and sends the bytes
// of what its relay delivers one integer at a time, status bytes included.
#include <cstring>

#include "builtins/midi/midi_object.h"
#include "builtins/midi/port_system.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"

namespace tessel::midi {

namespace {

// One row of the table below: the name doubles as the lookup key for new objects, and cls stays
// null until rawInInitClass has built that class.
struct RawInClass {
    const char *name;
    const char *outletText;
    t_class *cls;
};

// The order is fixed by the init functions at the end, which pick their rows by index: midiin is
// 0, sysexin 1, rtin 2.
RawInClass rawInClasses[] = {
    {"midiin", " Raw MIDI Messages", nullptr},
    {"sysexin", " System-Exclusive Messages", nullptr},
    {"rtin", " Incoming MIDI Clock Messages", nullptr},
};

// The MidiObject has to stay first, because rawInMake hands the new object back as &x->m while the
// methods here receive it as a RawIn.
struct RawIn {
    MidiObject m;
    t_outlet *out;
    t_through *relay;
    const RawInClass *kind;
};

// The rows are static, so the pointer returned can be kept in an object for its whole life.
const RawInClass *rawKindNamed(t_symbol *s) {
    for (RawInClass &k : rawInClasses)
        if (std::strcmp(k.name, s->s_name) == 0) return &k;
    return nullptr;
}

MidiObject *rawInMake(t_symbol *classname, const ParsedArgs &a) {
    const RawInClass *k = rawKindNamed(classname);
    if (!k || !k->cls) return nullptr;
    auto *x = static_cast<RawIn *>(object_alloc(k->cls));
    if (!x) return nullptr;
    x->kind = k;
    midiobjectBegin(&x->m, Family::RawInput, a.abbrev);
    // A port already bound by name wins, then an id that was found, then the number: number 2 asks
    // for the port at offset 32.
    if (x->m.bind.plug) midiobjectPort(&x->m);
    else if (a.found) x->m.bind.port = sysmidi_idtoport(a.id, 1);
    else x->m.bind.port = offsetToPort(16 * a.number1, 1);
    x->out = outlet_new_sym(x, gensym("int"));
    // Joined last, when the kind, the port and the outlet are in place, since deliveries can
    // arrive from here on.
    x->relay = midiJoinRelay("##midiin_", classname, &x->m.ob);
    return &x->m;
}

void *rawInNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    return midiobjectParseArgs(rawInMake, 1, s, argc, argv);
}

// Leaving the relay comes first, so that no delivery reaches an object already being taken down.
void rawInFree(RawIn *x) {
    midiLeaveRelay(x->relay, &x->m.ob);
    midiobjectEnd(&x->m);
}

void *rawInBytes(RawIn *x, t_sysmidiport *p, const unsigned char *data, t_atom_long length) {
    if (!x->m.bind.enabled) return nullptr;
    // The port is looked up again for each delivery and compared by identity, so packets of other
    // ports on the same relay are dropped.
    t_sysmidiport *mine = midiobjectPort(&x->m);
    if (!mine || p != mine || !data) return nullptr;
    // The bytes are unsigned, so a status byte such as 0x90 leaves as 144 and not as a negative
    // number.
    for (t_atom_long i = 0; i < length; ++i) outlet_int(x->out, data[i]);
    return nullptr;
}

// The relay's delivery: (port, the bytes' block, the length).
void *rawInInput(RawIn *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 3) return nullptr;
    eventcontext_begin(EVENTCONTEXT_CLASS_MIDI, EVENTCONTEXT_VARIANT_NONE, 0, &x->m.ob);
    // An atom of another type becomes a null pointer, which rawInBytes turns away.
    auto *p = atom_gettype(argv) == ATOMTYPE_OBJ ? reinterpret_cast<t_sysmidiport *>(atom_getobj(argv)) : nullptr;
    auto *data =
        atom_gettype(argv + 1) == ATOMTYPE_OBJ ? reinterpret_cast<const unsigned char *>(atom_getobj(argv + 1)) : nullptr;
    rawInBytes(x, p, data, atom_getlong(argv + 2));
    eventcontext_end();
    return nullptr;
}

void *rawInAssist(RawIn *x, void *, t_atom_long direction, t_atom_long, char *s) {
    midiAssistText(s, direction == 1 ? " port Message Sets MIDI Input Port/Device" : x->kind->outletText);
    return nullptr;
}

void rawInInitClass(RawInClass &k) {
    if (k.cls) return;
    using M = method;
    makeRawRelays();
    t_class *c =
        class_new(k.name, M(rawInNew), M(rawInFree), int32_t(sizeof(RawIn)), nullptr, ATOMTYPE_GIMME, 0);
    midiobjectAddCommon(c, Family::RawInput);
    class_addmethod(c, M(rawInInput), "input", ATOMTYPE_GIMME, 0);
    // Takes the same delivery as "input", but as plain pointers without atoms around them.
    class_addmethod(c, M(rawInBytes), "input1", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(rawInAssist), "assist", ATOMTYPE_CANT, 0);
    k.cls = c;
    class_register(gensym("box"), c);
}

} // namespace

} // namespace tessel::midi

void midiin_initclass(void) { tessel::midi::rawInInitClass(tessel::midi::rawInClasses[0]); }
void sysexin_initclass(void) { tessel::midi::rawInInitClass(tessel::midi::rawInClasses[1]); }
void rtin_initclass(void) { tessel::midi::rawInInitClass(tessel::midi::rawInClasses[2]); }
