// What the sixteen port-bound MIDI classes share: the argument parser that
// every one of them is made through, the binding to a port of the port
// table, and the messages and the "name" attribute through which a port is
// chosen later or lost when it is deleted. Four families differ in the
// direction of their port and in how a choice binds.
#pragma once

#include <cstdint>

#include "tessel/builtins/midi.h"
#include "tessel/object/through.h"

namespace tessel::midi {

enum class Family { RawInput, ChannelInput, RawOutput, ChannelOutput };

inline bool isInputFamily(Family f) { return f == Family::RawInput || f == Family::ChannelInput; }
inline bool isRawFamily(Family f) { return f == Family::RawInput || f == Family::RawOutput; }

// The binding state of an object, kept right after its header.
struct MidiBinding {
    Family family;
    t_sysmidiport *port;  // null: none (all devices, for the channel families)
    uint8_t abbrev;       // the letter it was bound by, 0 for none
    uint8_t enabled;      // "enable"
    uint8_t portFixed;    // channel output: the port was named, not derived from the channel
    t_object *plug;       // a host plug-in's interface, or null
};

struct MidiObject {
    t_object ob;
    MidiBinding bind;
};

// What the parser hands a class's maker.
struct ParsedArgs {
    int32_t id = 0;
    int32_t number1 = 0;
    int32_t number2 = 0;
    int16_t count = 0; // arguments after the port argument, before the attributes
    int16_t abbrev = 0;
    int16_t found = 0;
};

using MidiMaker = MidiObject *(*)(t_symbol *classname, const ParsedArgs &args);

// Parses a box's arguments, calls the maker, then applies the attribute
// arguments; null when an argument is bad or the maker made nothing.
void *midiobjectParseArgs(MidiMaker maker, int32_t isinput, t_symbol *classname, t_atom_long argc, t_atom *argv);

// Opens the drivers' ports and looks for a host plug-in interface in the
// patcher being made; sets the binding's family and defaults.
void midiobjectBegin(MidiObject *x, Family family, int16_t abbrev);

// Every MIDI object ends with this in its free function: a port deleted
// later is not reported to it.
void midiobjectEnd(MidiObject *x);

// The port to use: with a plug-in interface and no port of its own, the
// one the interface gives ("midiinport" or "midioutport").
t_sysmidiport *midiobjectPort(MidiObject *x);

// Adds the port-choosing messages, "enable", "inportdeleted" or
// "outportdeleted", the object menu messages and the "name" attribute.
void midiobjectAddCommon(t_class *c, Family family);

} // namespace tessel::midi

namespace tessel::midi {

// Writes an assistance text into the box layer's buffer (512 bytes).
void midiAssistText(char *buffer, const char *text);

// A MIDI input class joins the relay named after it: counted once more
// when bound to a relay, made when unbound; null, with "%s: already
// exists", when the name is bound to something else.
t_through *midiJoinRelay(const char *prefix, t_symbol *classname, t_object *x);
void midiLeaveRelay(t_through *relay, t_object *x);

} // namespace tessel::midi

namespace tessel::midi {

// The "hires" attribute of "midiparse" and "midiformat": how pitch bend is
// expressed (0 seven bits, 1 a float from -1 to 1, 2 fourteen bits from
// -8192 to 8191), stored as the type given at the offset.
enum HiresMode { kHiresOff = 0, kHiresFloat = 1, kHiresFixed = 2 };
void midiAddHiresAttribute(t_class *c, const char *type, int32_t offset);
// The outlet text of the pitch bend for a mode.
const char *midiPitchBendText(t_atom_long hires);

} // namespace tessel::midi
