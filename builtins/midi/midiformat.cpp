// "midiformat": builds MIDI channel messages from numbers arriving at one
// inlet per kind of message and sends their bytes out of its left outlet
// (as "midiout" takes them), after a "midievent" message out of its right
// outlet. Its rightmost inlet sets the channel of every kind.
#include <algorithm>
#include <cmath>

#include "builtins/midi/midi_object.h"
#include "builtins/objects/builtin_class.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/class.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/object/object.h"

namespace tessel::midi {

namespace {

// The message kinds, in the order the record keeps their status bytes.
enum FormatKind { kNoteOff, kKeyPressure, kNoteOn, kControl, kProgram, kChannelPressure, kPitchBend, kFormatKinds };
// Indexed by FormatKind, so the entries must stay in the enum's order: note-on (0x90) comes after
// key pressure (0xA0) here. The low four bits are zero, leaving room for the channel that
// setChannel adds.
constexpr uint8_t kStatusBase[kFormatKinds] = {0x80, 0xA0, 0x90, 0xB0, 0xC0, 0xD0, 0xE0};
constexpr int32_t kBendInlet = 5;
// The largest value two 7-bit data bytes can carry: 127 * 128 + 127.
constexpr int32_t kBendMax = 16383;

// The in1 to in7 handlers turn their input into data bytes and pass them to send, which takes the
// status byte from the array here. The channel exists only inside those status bytes, so
// setChannel must run before anything is sent.
struct MidiFormat {
    t_object ob;
    t_outlet *bytes; // left
    t_outlet *event; // right
    int32_t status[kFormatKinds];
    char hires;
    int32_t inletnum; // the proxy's inlet number during a delivery
    // Owned by the object and deleted in midiformatFree.
    t_proxy *bendProxy;
};

t_class *midiformatClass = nullptr;

// Rewrites all seven status bytes at once. Channels count from 1 and wrap after 16: 3 gives offset
// 2, so note-on becomes 0x92, and 17 gives offset 0 again. Zero and negative numbers are raised to
// 1 first, which keeps the remainder from going negative and spoiling the status.
void setChannel(MidiFormat *x, t_atom_long n) {
    int32_t offset = int32_t((std::max<t_atom_long>(n, 1) - 1) % 16);
    for (int32_t k = 0; k < kFormatKinds; ++k) x->status[k] = kStatusBase[k] + offset;
}

// Every message leaves through here, the whole event on the right outlet first, then byte by byte
// on the left. Data is masked to seven bits rather than clamped, so 128 goes out as 0 and -1 as
// 127.
void send(MidiFormat *x, FormatKind kind, t_atom_long d1, t_atom_long d2, bool threeBytes) {
    // Read once, so that the event and the bytes agree even if something connected to the right
    // outlet changes the channel during the send.
    int32_t s = x->status[kind];
    t_atom e[3];
    atom_setlong(e, s);
    atom_setlong(e + 1, d1 & 0x7F);
    atom_setlong(e + 2, d2 & 0x7F);
    outlet_anything(x->event, gensym("midievent"), threeBytes ? 3 : 2, e);
    outlet_int(x->bytes, s);
    outlet_int(x->bytes, d1 & 0x7F);
    if (threeBytes) outlet_int(x->bytes, d2 & 0x7F);
}

void *midiformatNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<MidiFormat *>(object_alloc(midiformatClass));
    if (!x) return nullptr;
    // Outlets are also made right to left, so the event outlet has to come before the byte outlet.
    x->event = outlet_new_sym(x, nullptr);
    x->bytes = outlet_new_sym(x, gensym("int"));
    // Right to left: the inlet made last is the leftmost.
    intin(x, 7);
    // The only inlet served by a proxy: pitch bend must accept floats as well as integers, and
    // both arrive at the shared "int" and "float" methods, which tell the inlet by its number.
    x->bendProxy = proxy_new(x, kBendInlet, &x->inletnum);
    intin(x, 5);
    intin(x, 4);
    for (const char *s : {"in3", "in2", "in1"}) inlet_new_sym(x, x, gensym("list"), gensym(s));
    int16_t n = int16_t(argc > INT16_MAX ? INT16_MAX : argc);
    // Only an integer first argument sets the channel; with a float, a symbol or no argument it is
    // 1. The call is needed in each case, since it is what fills the status bytes.
    setChannel(x, n > 0 && atom_gettype(argv) == ATOMTYPE_LONG ? atom_getlong(argv) : 1);
    attr_args_process(x, n, argv);
    return x;
}

void midiformatFree(MidiFormat *x) {
    if (x->bendProxy) proxy_delete(x->bendProxy);
}

// A third item is a release velocity and selects a real note-off, but only when the velocity is 0
// and the release is above 0. "60 0 64" sends 0x80 60 64 on channel 1, while "60 0" and "60 0 0"
// send a note-on with velocity 0. Lists shorter than two items are ignored.
void *midiformatNote(MidiFormat *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 2) return nullptr;
    t_atom_long pitch = atom_getlong(argv), second = atom_getlong(argv + 1);
    if (argc == 3 && second == 0 && atom_getlong(argv + 2) > 0) send(x, kNoteOff, pitch, atom_getlong(argv + 2), true);
    else send(x, kNoteOn, pitch, second, true);
    return nullptr;
}

void *midiformatPoly(MidiFormat *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc >= 2) send(x, kKeyPressure, atom_getlong(argv), atom_getlong(argv + 1), true);
    return nullptr;
}

void *midiformatControl(MidiFormat *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc >= 2) send(x, kControl, atom_getlong(argv), atom_getlong(argv + 1), true);
    return nullptr;
}

// Program change and channel pressure have one data byte, so the 0 passed as the second is never
// sent.
void *midiformatProgram(MidiFormat *x, t_atom_long v) {
    send(x, kProgram, v, 0, false);
    return nullptr;
}

void *midiformatPressure(MidiFormat *x, t_atom_long v) {
    send(x, kChannelPressure, v, 0, false);
    return nullptr;
}

// Sends nothing itself; the new channel shows in the next message.
void *midiformatChannel(MidiFormat *x, t_atom_long n) {
    setChannel(x, n);
    return nullptr;
}

// Splits a value from 0 to 16383 into two data bytes, low seven bits first. The centre, 8192,
// becomes 0 and 64.
void sendBend(MidiFormat *x, int32_t v14) {
    send(x, kPitchBend, v14 & 0x7F, (v14 >> 7) & 0x7F, true);
}

void bendFromFloat(MidiFormat *x, double f) {
    f = std::clamp(f, -1.0, 1.0);
    // The two halves have different sizes, 8192 steps below the centre and 8191 above it, so each
    // is scaled apart. With the 0.5 for rounding, -1 gives 0, 0 gives 8192, 0.5 gives 12288 and 1
    // gives 16383.
    double scaled = f < 0 ? f * 8192.0 : f * 8191.0;
    sendBend(x, int32_t(std::trunc(scaled + 8192.0 + 0.5)));
}

// The meaning of an integer depends on the "hires" mode. A value outside the three modes sends
// nothing.
void bendFromInt(MidiFormat *x, t_atom_long v) {
    switch (x->hires) {
    case kHiresOff: {
        if (v < 0) {
            send(x, kPitchBend, 0, 0, true);
            return;
        }
        v = std::min<t_atom_long>(v, 127);
        // Here v is the high byte and the low byte is derived from it. Up to 65 the low byte is 0,
        // so 64 gives exactly the centre, 8192; above that it grows with v, and 100 goes out as 72
        // and 100.
        send(x, kPitchBend, v <= 65 ? 0 : 2 * v - 128, v, true);
        return;
    }
    // Shifts the signed range up to start at 0: -8192 becomes 0 and 8191 becomes 16383. Input
    // beyond either end is held there.
    case kHiresFixed: sendBend(x, int32_t(std::clamp<t_atom_long>(v + 8192, 0, kBendMax))); return;
    case kHiresFloat: bendFromFloat(x, double(v)); return;
    default: return;
    }
}

// Numbers reach the object's own "int" and "float" only through the pitch
// bend's proxy.
void *midiformatInt(MidiFormat *x, t_atom_long v) {
    if (proxy_getinlet(&x->ob) == kBendInlet) bendFromInt(x, v);
    return nullptr;
}

void *midiformatFloat(MidiFormat *x, double f) {
    if (proxy_getinlet(&x->ob) != kBendInlet) return nullptr;
    // The fraction counts only in float mode. In the other modes the number is made an integer
    // first and follows the same path as one.
    if (x->hires == kHiresFloat) bendFromFloat(x, f);
    else bendFromInt(x, tessel::builtins::truncateThrough32(f));
    return nullptr;
}

void *midiformatAssist(MidiFormat *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    static const char *inlets[] = {" Note-on or Note-off (list: Pitch, Velocity)",
                                   " Poly Key Pressure (list: Key, Value)",
                                   " Control Change (list: Controller Number, Value)",
                                   " Program Change",
                                   " After Touch",
                                   nullptr,
                                   " Set MIDI Channel"};
    if (direction == 2) midiAssistText(s, index == 0 ? " MIDI Message Output" : "midievent Message Output");
    else if (index == kBendInlet) midiAssistText(s, midiPitchBendText(x->hires));
    else midiAssistText(s, index >= 0 && index < 7 ? inlets[index] : nullptr);
    return nullptr;
}

void *midiformatInletinfo(MidiFormat *, void *, t_atom_long index, char *cold) {
    // The channel inlet only stores a value and triggers no output, so it is marked cold. For the
    // other inlets the caller's value is left as it was.
    if (cold && index == 6) *cold = 1;
    return nullptr;
}

} // namespace

} // namespace tessel::midi

using namespace tessel::midi;

void midiformat_initclass(void) {
    if (midiformatClass) return;
    using M = method;
    t_class *c = class_new("midiformat", M(midiformatNew), M(midiformatFree), int32_t(sizeof(MidiFormat)), nullptr,
                           ATOMTYPE_GIMME, 0);
    // midiformatNew makes all seven inlets itself, so the class must not add a default one.
    class_noinlet(&c);
    class_addmethod(c, M(midiformatNote), "in1", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(midiformatPoly), "in2", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(midiformatControl), "in3", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(midiformatProgram), "in4", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(midiformatPressure), "in5", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(midiformatInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(midiformatFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(midiformatChannel), "in7", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(midiformatAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midiformatInletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    // The type named here must match the field's: "char" for the one-byte hires.
    midiAddHiresAttribute(c, "char", int32_t(offsetof(MidiFormat, hires)));
    // midiformatNew allocates from this pointer, so it is set before the class is registered; it
    // also makes a second call return early.
    midiformatClass = c;
    class_register(gensym("box"), c);
}
