// The MIDI channel output classes: "noteout", "polyout", "ctlout",
// "bendout", "touchout" and "pgmout". Each builds one kind of channel
// message from the number it receives and the data byte it keeps, and
// hands it to its port's driver on the calling thread. The channel counts
// across devices: unless a port was named, the channel chooses the port.
#include <algorithm>
#include <cstring>

#include "builtins/midi/midi_object.h"
#include "builtins/objects/builtin_class.h"
#include "builtins/midi/port_system.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"

namespace tessel::midi {

namespace {

constexpr int32_t kChannelsPerPort = 16;

// One row describes one class, and every handler below serves all of the rows by reading its own
// through the object's kind. The last field, cls, starts null and is filled at registration, so it
// also tells whether the class exists yet.
struct ChannelOutClass {
    const char *name;
    uint8_t statusBase;
    uint8_t order;  // 0: the value is data byte 1; 1: the stored byte is
    uint8_t length; // bytes per message
    bool threeInlets;
    int32_t valueOffset; // pgmout takes programs from 1
    const char *inlets[3];
    t_class *cls;
};

// The initclass functions at the end of the file pick rows by position, so the order here must
// match them. The names matter as well: outKindNamed finds the row for a new object by comparing
// them.
ChannelOutClass channelOutClasses[] = {
    {"noteout", 0x90, 0, 3, true, 0, {" Pitch", " Velocity (0 for Note-off)", " MIDI Channel"}, nullptr},
    {"polyout", 0xA0, 1, 3, true, 0, {" Key Pressure", " Key Number", " MIDI Channel"}, nullptr},
    {"ctlout", 0xB0, 1, 3, true, 0, {" Controller Value", " Controller Number", " MIDI Channel"}, nullptr},
    {"bendout", 0xE0, 1, 3, false, 0, {" Pitch Bend Amount", " MIDI Channel", nullptr}, nullptr},
    {"touchout", 0xD0, 0, 2, false, 0, {" After Touch", " MIDI Channel", nullptr}, nullptr},
    {"pgmout", 0xC0, 0, 2, false, -1, {" Program Change", " MIDI Channel", nullptr}, nullptr},
};

struct ChannelOut {
    MidiObject m;
    // Channel 18 of a "noteout" gives 0x90 + 17 % 16 = 0x91, the second channel of its port. The
    // port itself is kept apart, in m.bind.
    uint16_t status;  // status base + ((channel - 1) mod 16)
    int16_t stored;   // the other data byte, 0 to 127
    int16_t channel;  // 1 to 16 x the output ports
    const ChannelOutClass *kind;
};

t_atom_long clampDataByte(t_atom_long v) { return std::clamp<t_atom_long>(v, 0, 127); }

const ChannelOutClass *outKindNamed(t_symbol *s) {
    for (ChannelOutClass &k : channelOutClasses)
        if (std::strcmp(k.name, s->s_name) == 0) return &k;
    return nullptr;
}

t_sysmidiport *portForChannel(int32_t channel) {
    // The integer division rounds down to the first channel of a block of 16, counted from 0:
    // channels 1 to 16 give offset 0, and 17 to 32 give 16. The channel must be at least 1.
    return offsetToPort((channel - 1) / kChannelsPerPort * kChannelsPerPort, 0);
}

void setChannel(ChannelOut *x, t_atom_long c) {
    int32_t total = kChannelsPerPort * sysmidi_numoutports();
    // Out-of-range channels are pulled to the nearest end instead of being refused. With two
    // output ports the total is 32, so 0 becomes 1 and 40 becomes 32.
    int32_t channel = c < 2 ? 1 : c < total ? int32_t(c) : total;
    x->channel = int16_t(channel);
    x->status = uint16_t(x->kind->statusBase + (channel - 1) % kChannelsPerPort);
    // A new channel can move the object to another port, but only when no port was named and no
    // plug is bound. With a named port the channel changes nothing but the status byte.
    if (!x->m.bind.portFixed && !x->m.bind.plug) x->m.bind.port = portForChannel(channel);
}

// midiobjectParseArgs calls this once it has sorted the arguments. The first number is the
// channel, except for "ctlout" and "polyout", where it is the stored data byte and the channel
// comes second.
MidiObject *channelOutMake(t_symbol *classname, const ParsedArgs &a) {
    const ChannelOutClass *k = outKindNamed(classname);
    if (!k || !k->cls) return nullptr;
    auto *x = static_cast<ChannelOut *>(object_alloc(k->cls));
    if (!x) return nullptr;
    x->kind = k;
    int32_t channel = a.number1;
    if (std::strcmp(k->name, "ctlout") == 0) {
        // Zero is a valid controller number, so the count tells a typed 0 from no argument at all:
        // "ctlout 0" stores 0, while a bare "ctlout" stores 1.
        x->stored = int16_t(a.number1 != 0 || a.count != 0 ? clampDataByte(a.number1) : 1);
        channel = a.number2;
    } else if (std::strcmp(k->name, "polyout") == 0) {
        x->stored = int16_t(clampDataByte(a.number1));
        channel = a.number2;
    }
    midiobjectBegin(&x->m, Family::ChannelOutput, a.abbrev);
    if (!x->m.bind.plug) {
        x->m.bind.portFixed = a.found ? 1 : 0;
        if (a.found) x->m.bind.port = sysmidi_idtoport(a.id, 0);
    }
    if (k->threeInlets) {
        // Inlets are created from right to left, so the higher number has to come first.
        intin(x, 2);
        intin(x, 1);
    } else {
        intin(x, 1);
    }
    // This comes last because setChannel reads the kind, portFixed and plug. Called before
    // portFixed is set, it would choose a port by channel even though one had been named.
    setChannel(x, channel);
    return &x->m;
}

void *channelOutNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    return midiobjectParseArgs(channelOutMake, 0, s, argc, argv);
}

void channelOutFree(ChannelOut *x) { midiobjectEnd(&x->m); }

void *channelOutInt(ChannelOut *x, t_atom_long v) {
    if (!x->m.bind.enabled) return nullptr;
    t_sysmidiport *port = midiobjectPort(&x->m);
    // The offset is added before clamping, so the result stays a valid data byte. For "pgmout", 1
    // becomes 0, 128 becomes 127, and 0 becomes -1 and is then raised to 0.
    v = clampDataByte(v + x->kind->valueOffset);
    // Without a port, the one for the current channel is looked up again and kept, so an object
    // made before its port existed can start sending later. A plug-bound object is left out of
    // this, and its value is dropped.
    if (!port && !x->m.bind.plug) port = x->m.bind.port = portForChannel(x->channel);
    if (!port) return nullptr;
    // The order field decides which side the value goes on. A "noteout" storing velocity 100 that
    // receives 60 passes on 0x90, 60, 100; a "ctlout" storing controller 7 that receives 100
    // passes on 0xB0, 7, 100.
    if (x->kind->order == 0) portSend(port, x->kind->length, x->status, v, x->stored);
    else portSend(port, x->kind->length, x->status, x->stored, v);
    return nullptr;
}

void *channelOutFloat(ChannelOut *x, double f) { return channelOutInt(x, tessel::builtins::truncateThrough32(f)); }

void *channelOutIn1(ChannelOut *x, t_atom_long v) {
    // The same message means two things: with three inlets the middle one sets the stored byte,
    // and with two inlets "in1" is already the channel. Neither sends anything; only a number in
    // the left inlet does.
    if (x->kind->threeInlets) x->stored = int16_t(clampDataByte(v));
    else setChannel(x, v);
    return nullptr;
}

void *channelOutIn2(ChannelOut *x, t_atom_long v) {
    setChannel(x, v);
    return nullptr;
}

void *channelOutAssist(ChannelOut *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    const char *text = direction == 1 && index >= 0 && index < 3 ? x->kind->inlets[index] : nullptr;
    midiAssistText(s, text);
    return nullptr;
}

void channelOutInitClass(ChannelOutClass &k) {
    // A filled cls means the class is registered, so a second call does nothing.
    if (k.cls) return;
    using M = method;
    t_class *c = class_new(k.name, M(channelOutNew), M(channelOutFree), int32_t(sizeof(ChannelOut)), nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(channelOutInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(channelOutFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(channelOutIn1), "in1", ATOMTYPE_LONG, 0);
    if (k.threeInlets) class_addmethod(c, M(channelOutIn2), "in2", ATOMTYPE_LONG, 0);
    midiobjectAddCommon(c, Family::ChannelOutput);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(channelOutAssist), "assist", ATOMTYPE_CANT, 0);
    // channelOutMake refuses a row without a class, so this is set before the class is registered
    // under "box".
    k.cls = c;
    class_register(gensym("box"), c);
}

// ---- midiout ----

t_class *midioutClass = nullptr;

// "midiout" has no row in the table and keeps nothing beyond the common part, so its object is a
// bare MidiObject.
MidiObject *midioutMake(t_symbol *, const ParsedArgs &a) {
    auto *x = static_cast<MidiObject *>(object_alloc(midioutClass));
    if (!x) return nullptr;
    midiobjectBegin(x, Family::RawOutput, a.abbrev);
    // A name no port has still resolves to the first port's id.
    if (!x->bind.plug) x->bind.port = a.id != 0 ? sysmidi_idtoport(a.id, 0) : offsetToPort(0, 0);
    return x;
}

void midioutFree(MidiObject *x) { midiobjectEnd(x); }

void *midioutNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    return midiobjectParseArgs(midioutMake, 0, s, argc, argv);
}

// The value goes to the driver as it came, not masked to a byte.
void *midioutInt(MidiObject *x, t_atom_long v) {
    if (!x->bind.enabled) return nullptr;
    if (t_sysmidiport *port = midiobjectPort(x)) portSend(port, SYSMIDI_SEND_ONE, v, 0, 0);
    return nullptr;
}

void *midioutFloat(MidiObject *x, double f) { return midioutInt(x, tessel::builtins::truncateThrough32(f)); }

void *midioutList(MidiObject *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Only integer atoms are sent, in list order; floats and symbols are passed over. Each goes
    // through midioutInt, so the enabled flag and the port are checked anew for every item.
    for (t_atom_long i = 0; i < argc; ++i)
        if (atom_gettype(argv + i) == ATOMTYPE_LONG) midioutInt(x, atom_getlong(argv + i));
    return nullptr;
}

void *midioutInfo(MidiObject *) {
    if (hasDrivers()) sysmidi_listports();
    return nullptr;
}

void *midioutAssist(MidiObject *, void *, t_atom_long direction, t_atom_long, char *s) {
    midiAssistText(s, direction == 1 ? " Raw MIDI Messages" : nullptr);
    return nullptr;
}

} // namespace

} // namespace tessel::midi

using namespace tessel::midi;

void noteout_initclass(void) { channelOutInitClass(channelOutClasses[0]); }
void polyout_initclass(void) { channelOutInitClass(channelOutClasses[1]); }
void ctlout_initclass(void) { channelOutInitClass(channelOutClasses[2]); }
void bendout_initclass(void) { channelOutInitClass(channelOutClasses[3]); }
void touchout_initclass(void) { channelOutInitClass(channelOutClasses[4]); }
void pgmout_initclass(void) { channelOutInitClass(channelOutClasses[5]); }

void midiout_initclass(void) {
    if (midioutClass) return;
    using M = method;
    t_class *c = class_new("midiout", M(midioutNew), M(midioutFree), int32_t(sizeof(MidiObject)), nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(midioutInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(midioutFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(midioutList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(midioutInfo), "info", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midioutAssist), "assist", ATOMTYPE_CANT, 0);
    midiobjectAddCommon(c, Family::RawOutput);
    midioutClass = c;
    class_register(gensym("box"), c);
}
