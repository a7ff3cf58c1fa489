// "midiparse": reads MIDI bytes one at a time (as "midiin" sends them) and
// sends each channel message's numbers out of the outlet of its kind, with
// the channel first and a "midievent" message last. Data bytes after a
// complete message start another one with the same status (running
// status). Also the "hires" attribute both byte converters share.
#include <cstdio>

#include "builtins/midi/midi_object.h"
#include "builtins/objects/builtin_class.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::midi {

namespace {

// Lies outside both the data bytes (0 to 127) and the status bytes, so a first data byte of 0 is
// not mistaken for a missing one.
constexpr int32_t kNone = -1;
// Brings -8192 to 8191 into the range from -1 to just under 1.
constexpr double kBendScale = 1.0 / 8192.0;

// Outlets from left to right. The values index the outlet array, the type table in midiparseNew
// and the assistance texts, so all of them must change together.
enum ParseOutlet { kNote, kPoly, kControl, kProgram, kAftertouch, kBend, kChannel, kEvent, kParseOutlets };

// The parser's whole state between bytes is the status and at most one waiting data byte.
// midiparseInt moves it on with each number and sends a message as soon as its last data byte is
// in.
struct MidiParse {
    t_object ob;
    t_outlet *out[kParseOutlets];
    int32_t status; // running status, kNone for none
    int32_t first;  // first data byte of a message in progress, kNone for none
    t_atom_long hires;
};

t_class *midiparseClass = nullptr;

void *midiparseNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<MidiParse *>(object_alloc(midiparseClass));
    if (!x) return nullptr;
    t_symbol *intType = gensym("int");
    t_symbol *listType = gensym("list");
    // The two null entries are untyped outlets: pitch bend sends an integer or a float depending
    // on "hires", and the last outlet sends "midievent" messages.
    t_symbol *types[kParseOutlets] = {listType, listType, listType, intType, intType, nullptr, intType, nullptr};
    // The outlet made last is the leftmost, so the loop counts down to put kNote at the left.
    for (int32_t i = kParseOutlets - 1; i >= 0; --i) x->out[i] = outlet_new_sym(x, types[i]);
    x->status = kNone;
    x->first = kNone;
    // Set before the attribute arguments are applied, or the default would overwrite a mode given
    // in the box.
    x->hires = kHiresOff;
    attr_args_process(x, int16_t(argc > INT16_MAX ? INT16_MAX : argc), argv);
    return x;
}

void sendPair(t_outlet *o, t_atom_long a, t_atom_long b) {
    t_atom l[2];
    atom_setlong(l, a);
    atom_setlong(l + 1, b);
    outlet_list(o, nullptr, 2, l);
}

// n is the length of the message, 2 or 3; with 2 the third atom is filled in but not sent.
void sendEvent(MidiParse *x, int32_t n, t_atom_long b0, t_atom_long b1, t_atom_long b2) {
    t_atom e[3];
    atom_setlong(e, b0);
    atom_setlong(e + 1, b1);
    atom_setlong(e + 2, b2);
    outlet_anything(x->out[kEvent], gensym("midievent"), int16_t(n), e);
}

// The low byte arrives first in the stream. Seven-bit mode drops it and sends the high byte alone.
// The other modes join the two: 0 and 64 give 64 * 128 + 0 - 8192 = 0, the centre, and 127 and 127
// give 8191, or about 0.9999 as a float.
void sendBend(MidiParse *x, int32_t low, int32_t high) {
    if (x->hires == kHiresOff) outlet_int(x->out[kBend], high);
    else if (x->hires == kHiresFixed) outlet_int(x->out[kBend], high * 128 + low - 8192);
    else outlet_float(x->out[kBend], (high * 128 + low - 8192) * kBendScale);
}

// On channel 3 the bytes 146 60 100 send 3 from the channel outlet, "60 100" from the note outlet
// and then "midievent 146 60 100". If 62 and 0 follow, they form a second note message, because
// the status is kept.
void *midiparseInt(MidiParse *x, t_atom_long b) {
    if (b > 127) {
        x->status = int32_t(b & 0xFF);
        // A new status drops a half-finished message, so its first byte cannot become part of the
        // next one.
        x->first = kNone;
        return nullptr;
    }
    int32_t status = x->status;
    // Covers three cases: no status yet, a number such as 256 whose low eight bits are no status
    // byte, and system messages from 0xF0 up. The last are stored as a status too, so the data
    // bytes of a system exclusive message are dropped until a channel status arrives.
    if (status < 0x80 || status >= 0xF0) return nullptr;
    int32_t d = int32_t(b & 0x7F);
    int32_t kind = status & 0xF0;
    int32_t channel = (status & 15) + 1;
    // Program change and channel pressure are complete after one data byte; the other kinds need
    // two.
    bool oneByte = kind == 0xC0 || kind == 0xD0;
    if (oneByte) {
        outlet_int(x->out[kChannel], channel);
        outlet_int(x->out[kind == 0xC0 ? kProgram : kAftertouch], d);
        sendEvent(x, 2, status, d, 0);
        return nullptr;
    }
    if (x->first == kNone) {
        x->first = d;
        return nullptr;
    }
    int32_t first = x->first;
    // Cleared before any output: if a connected object sends a byte back in during the sends
    // below, that byte starts a new message. The status, too, is used from the local copy taken
    // above.
    x->first = kNone;
    outlet_int(x->out[kChannel], channel);
    switch (kind) {
    // A note-off is reported as velocity 0. Its release velocity appears only in the "midievent"
    // message.
    case 0x80: sendPair(x->out[kNote], first, 0); break;
    case 0x90: sendPair(x->out[kNote], first, d); break;
    case 0xA0: sendPair(x->out[kPoly], first, d); break;
    case 0xB0: sendPair(x->out[kControl], first, d); break;
    case 0xE0: sendBend(x, first, d); break;
    }
    sendEvent(x, 3, status, first, d);
    return nullptr;
}

void *midiparseFloat(MidiParse *x, double f) { return midiparseInt(x, tessel::builtins::truncateThrough32(f)); }

// Forgets the running status, so data bytes are ignored until the next status byte. A waiting
// first byte needs no clearing here, since that status byte clears it.
void *midiparseBang(MidiParse *x) {
    x->status = kNone;
    return nullptr;
}

void *midiparseAssist(MidiParse *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    static const char *outlets[kParseOutlets] = {"Note-on and Note-off (list: Pitch, Velocity)",
                                                 "Poly Key Pressure (list: Key, Value)",
                                                 "Control Change (list: Controller Number, Value)",
                                                 "Program Change",
                                                 "Aftertouch",
                                                 nullptr,
                                                 "MIDI Channel",
                                                 "midievent Message"};
    if (direction == 1) midiAssistText(s, " MIDI Message Input");
    else if (index == kBend) midiAssistText(s, midiPitchBendText(x->hires));
    else midiAssistText(s, index >= 0 && index < kParseOutlets ? outlets[index] : nullptr);
    return nullptr;
}

} // namespace

// The type must match the field at the offset, "long" in one class and "char" in the other; a
// wider type would overwrite the fields next to it. No accessors are given, so the attribute works
// on the field directly, and the sending code reads the new mode at the next pitch bend.
void midiAddHiresAttribute(t_class *c, const char *type, int32_t offset) {
    t_symbol *sym = gensym("symbol");
    class_addattr(c, attr_offset_new("hires", gensym(type), 0, nullptr, nullptr, offset));
    // With this style the stored value is the position in the list of texts, so their order must
    // stay that of HiresMode: 0 off, 1 float, 2 fixed.
    class_attr_addattr_parse(c, "hires", "style", sym, 0, "enumindex");
    t_atom values[3];
    atom_setsym(values, gensym(str_tr("Off (0-127)")));
    atom_setsym(values + 1, gensym(str_tr("Float (-1 to 1)")));
    atom_setsym(values + 2, gensym(str_tr("14-bit Fixed (-8192 to 8191)")));
    class_attr_addattr_atoms(c, "hires", "enumvals", gensym("atom"), 0, 3, values);
    t_atom label;
    atom_setsym(&label, gensym(str_tr("High-resolution Pitch Bend")));
    class_attr_addattr_atoms(c, "hires", "label", sym, 0, 1, &label);
    class_attr_addattr_parse(c, "hires", "basic", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "hires", "category", sym, 0, "Behavior");
    class_attr_addattr_parse(c, "hires", "introduced", sym, 0, "7.2.0");
    class_attr_addattr_parse(c, "hires", "default", gensym(type), 0, "0");
}

const char *midiPitchBendText(t_atom_long hires) {
    if (hires == kHiresFixed) return "Pitch Bend (-8192 to 8191)";
    if (hires == kHiresFloat) return "Pitch Bend (-1 to 1)";
    return "Pitch Bend (0-127)";
}

} // namespace tessel::midi

using namespace tessel::midi;

void midiparse_initclass(void) {
    if (midiparseClass) return;
    using M = method;
    t_class *c =
        class_new("midiparse", M(midiparseNew), nullptr, int32_t(sizeof(MidiParse)), nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(midiparseInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(midiparseFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(midiparseBang), "bang", 0);
    class_addmethod(c, M(midiparseAssist), "assist", ATOMTYPE_CANT, 0);
    midiAddHiresAttribute(c, "long", int32_t(offsetof(MidiParse, hires)));
    // Set before registration, since midiparseNew allocates from it.
    midiparseClass = c;
    class_register(gensym("box"), c);
}
