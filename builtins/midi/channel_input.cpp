// The MIDI channel input classes: "notein", "polyin", "ctlin", "bendin",
// "touchin" and "pgmin". Each receives one kind of channel message from
// its channel relay, listens to one port or to all (channels numbered
// across devices by the ports' offsets) and to one channel or all, and
// sends the numbers right to left: channel, then the middle value, then
// the main one.
#include <cstring>

#include "builtins/midi/midi_object.h"
#include "builtins/midi/port_system.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"

namespace tessel::midi {

namespace {

constexpr int32_t kAnyFilter = -1;
constexpr int32_t kChannelsPerPort = 16;

struct ChannelInClass {
    const char *name;
    bool twoData;      // notein, polyin, ctlin
    bool filterable;   // polyin, ctlin: the first data byte can be fixed
    int32_t plusOne;   // pgmin reports programs from 1
    const char *outlets[3];
    const char *fixedMiddle; // the middle outlet's text when the number is fixed
    t_class *cls;
};

ChannelInClass channelInClasses[] = {
    {"notein", true, false, 0, {" Pitch", " Velocity", " MIDI Channel"}, nullptr, nullptr},
    {"polyin", true, true, 0, {" Key Pressure", " Key Number", " MIDI Channel"}, " MIDI Channel", nullptr},
    {"ctlin", true, true, 0, {" Controller Value", " Controller Number", " MIDI Channel"}, " MIDI Channel", nullptr},
    {"bendin", false, false, 0, {" Pitch Bend Amount", " MIDI Channel", nullptr}, nullptr, nullptr},
    {"touchin", false, false, 0, {" After Touch", " MIDI Channel", nullptr}, nullptr, nullptr},
    {"pgmin", false, false, 1, {" Program Change", " MIDI Channel", nullptr}, nullptr, nullptr},
};

struct ChannelIn {
    MidiObject m;
    int32_t channel; // 0: any
    t_outlet *left;
    t_outlet *middle;
    t_outlet *channelOut; // only without a fixed channel
    uint8_t mode;         // 1: the first data byte is the filterable number
    int32_t filter;       // the number to pass, or kAnyFilter
    t_through *relay;
    const ChannelInClass *kind;
};

const ChannelInClass *kindNamed(t_symbol *s) {
    for (ChannelInClass &k : channelInClasses)
        if (std::strcmp(k.name, s->s_name) == 0) return &k;
    return nullptr;
}

int32_t totalInputChannels() { return kChannelsPerPort * sysmidi_numinports(); }

// Whether a message on channel c passes a fixed channel. Bound to a port,
// c counts from that port's first channel and the fixed channel is taken
// modulo 16; without a port both count across all devices. One test for
// every class and filter, so a fixed number on a port past the first and
// a channel past 16 without a port both pass as they should.
bool channelPasses(const ChannelIn *x, int32_t c) {
    if (x->m.bind.port) return (c - 1) == (x->channel - 1) % kChannelsPerPort;
    return c == x->channel;
}

MidiObject *channelInMake(t_symbol *classname, const ParsedArgs &a) {
    const ChannelInClass *k = kindNamed(classname);
    if (!k || !k->cls) return nullptr;
    auto *x = static_cast<ChannelIn *>(object_alloc(k->cls));
    if (!x) return nullptr;
    x->kind = k;
    x->filter = kAnyFilter;
    x->mode = k->filterable ? 1 : 0;
    int32_t channel = a.number1;
    if (k->filterable) {
        int32_t n = a.number1;
        if (n == 128) x->filter = 0;
        else if (n == 0 && a.count == 0) x->filter = kAnyFilter;
        else if (n < 0 || n > 127) x->filter = kAnyFilter;
        else x->filter = n;
        channel = a.number2;
    }
    midiobjectBegin(&x->m, Family::ChannelInput, a.abbrev);
    if (!x->m.bind.plug && a.found) {
        x->m.bind.port = sysmidi_idtoport(a.id, 1);
        if (channel <= 0 || channel > totalInputChannels()) channel = 0;
        else channel = (channel - 1) % kChannelsPerPort + 1 + idToOffset(a.id);
    }
    x->channel = channel;
    t_symbol *intType = gensym("int");
    if (x->channel <= 0 || x->channel > totalInputChannels()) x->channelOut = outlet_new_sym(x, intType);
    if (!k->filterable || x->filter == kAnyFilter) {
        if (k->twoData) x->middle = outlet_new_sym(x, intType);
    }
    x->left = outlet_new_sym(x, intType);
    x->relay = midiJoinRelay("##stdin_", classname, &x->m.ob);
    return &x->m;
}

void *channelInNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    return midiobjectParseArgs(channelInMake, 1, s, argc, argv);
}

void channelInFree(ChannelIn *x) {
    midiLeaveRelay(x->relay, &x->m.ob);
    midiobjectEnd(&x->m);
}

// Steps every handler begins with; false when the message is not for it.
bool takesMessage(ChannelIn *x, t_sysmidiport *p, t_atom_long *c) {
    if (!x->m.bind.enabled) return false;
    t_sysmidiport *mine = midiobjectPort(&x->m);
    if (!mine) return true;
    if (p != mine) return false;
    *c -= mine->offset;
    return true;
}

void *channelInTwo(ChannelIn *x, t_sysmidiport *p, t_atom_long d1, t_atom_long d2, t_atom_long c) {
    if (!takesMessage(x, p, &c)) return nullptr;
    if (x->filter == kAnyFilter) {
        if (x->channelOut) outlet_int(x->channelOut, c);
        else if (!channelPasses(x, int32_t(c))) return nullptr;
        t_atom_long middle = x->mode ? d1 : d2, left = x->mode ? d2 : d1;
        if (x->middle) outlet_int(x->middle, middle);
        outlet_int(x->left, left);
        return nullptr;
    }
    if (d1 != x->filter) return nullptr;
    if (x->channelOut) outlet_int(x->channelOut, c);
    else if (!channelPasses(x, int32_t(c))) return nullptr;
    outlet_int(x->left, d2);
    return nullptr;
}

void *channelInOne(ChannelIn *x, t_sysmidiport *p, t_atom_long d, t_atom_long c) {
    if (!takesMessage(x, p, &c)) return nullptr;
    if (x->channelOut) outlet_int(x->channelOut, c);
    else if (!channelPasses(x, int32_t(c))) return nullptr;
    outlet_int(x->left, d + x->kind->plusOne);
    return nullptr;
}

// The relay's delivery: (port, data 1[, data 2], channel).
void *channelInInput(ChannelIn *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 3) return nullptr;
    eventcontext_begin(EVENTCONTEXT_CLASS_MIDI, EVENTCONTEXT_VARIANT_NONE, 0, &x->m.ob);
    auto *p = atom_gettype(argv) == ATOMTYPE_OBJ ? reinterpret_cast<t_sysmidiport *>(atom_getobj(argv)) : nullptr;
    if (argc == 3) channelInOne(x, p, atom_getlong(argv + 1), atom_getlong(argv + 2));
    else channelInTwo(x, p, atom_getlong(argv + 1), atom_getlong(argv + 2), atom_getlong(argv + 3));
    eventcontext_end();
    return nullptr;
}

void *channelInSet(ChannelIn *x, t_atom_long n) {
    x->filter = int32_t(n);
    return nullptr;
}

void *channelInAssist(ChannelIn *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == 1) {
        midiAssistText(s, " port Message Sets MIDI Input Port/Device");
        return nullptr;
    }
    const ChannelInClass *k = x->kind;
    const char *text = index >= 0 && index < 3 ? k->outlets[index] : nullptr;
    if (index == 1 && k->fixedMiddle && x->filter != kAnyFilter && x->channelOut) text = k->fixedMiddle;
    midiAssistText(s, text);
    return nullptr;
}

void channelInInitClass(ChannelInClass &k) {
    if (k.cls) return;
    using M = method;
    makeChannelRelays();
    gensym("input");
    gensym("plugcontext");
    t_class *c = class_new(k.name, M(channelInNew), M(channelInFree), int32_t(sizeof(ChannelIn)), nullptr,
                           ATOMTYPE_GIMME, 0);
    midiobjectAddCommon(c, Family::ChannelInput);
    class_addmethod(c, M(channelInInput), "input", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(channelInOne), "input1", ATOMTYPE_CANT, 0);
    if (k.twoData) class_addmethod(c, M(channelInTwo), "input2", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(channelInAssist), "assist", ATOMTYPE_CANT, 0);
    if (std::strcmp(k.name, "ctlin") == 0) class_addmethod(c, M(channelInSet), "set", ATOMTYPE_LONG, 0);
    k.cls = c;
    class_register(gensym("box"), c);
}

ChannelInClass &kindAt(size_t i) { return channelInClasses[i]; }

} // namespace

} // namespace tessel::midi

using tessel::midi::kindAt;

void notein_initclass(void) { tessel::midi::channelInInitClass(kindAt(0)); }
void polyin_initclass(void) { tessel::midi::channelInInitClass(kindAt(1)); }
void ctlin_initclass(void) { tessel::midi::channelInInitClass(kindAt(2)); }
void bendin_initclass(void) { tessel::midi::channelInInitClass(kindAt(3)); }
void touchin_initclass(void) { tessel::midi::channelInInitClass(kindAt(4)); }
void pgmin_initclass(void) { tessel::midi::channelInInitClass(kindAt(5)); }
