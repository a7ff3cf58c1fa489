// The declaration kit of the runtime's own object classes. Each class has
// one init function that makes its record with class_new, adds its
// messages and registers it through these helpers, which keep what every
// built-in class shares: an obex slot in the instance, the alias entered
// after the registration, method attributes, and assistance texts written
// with a bound into the box layer's buffer.
#pragma once

#include <cstddef>

#include "object/method_cast.h"
#include "object/patcher_place.h"
#include "tessel/kernel/types.h"

namespace tessel::builtins {

// Room an assistance text may fill behind the box's description prefix
// (the box layer's buffer holds 512 bytes, the prefix at most half of it).
constexpr size_t kAssistRoom = 256;

// The direction argument of "assist".
enum : t_atom_long { kAssistInlet = 1, kAssistOutlet = 2 };

// The leftmost outlet of an object (the head of its outlet list).
inline t_outlet *leftOutlet(const void *x) {
    return static_cast<t_outlet *>(static_cast<const t_object *>(x)->o_outlet);
}

// The object bound to the first atom of a "send" message (name, ...); null
// when nothing is bound, and null after "missing or incorrect arguments to
// send" against x when the first atom is missing or no symbol.
t_object *sendTargetOf(t_object *x, t_atom_long argc, const t_atom *argv);

// Gives instances of `c` their obex at `offset` (every built-in instance
// keeps one right after its header).
void useObexAt(t_class *c, size_t offset);

// Registers the class in "box", then its alias when it has one; the class.
t_class *registerBoxClass(t_class *c, const char *alias = nullptr);
t_class *registerNoboxClass(t_class *c);

// Attaches an attribute (a long or a symbol) to the method object of one of
// the class's messages.
void addMethodAttributeLong(t_class *c, const char *selector, const char *attribute, t_atom_long value);
void addMethodAttributeSymbol(t_class *c, const char *selector, const char *attribute, const char *value);

// Writes an assistance text (a printf format) into the buffer the box
// layer passes, within kAssistRoom.
void assistf(char *dst, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// The box being made, the patcher being built, and those an object was
// made in (object/patcher_place.h).
using object::boxBeingMade;
using object::obexBox;
using object::obexPatcher;
using object::patcherBeingBuilt;

// A float truncated toward zero through a signed 32-bit integer and
// widened with its sign, as the older integer conversions do (out of range
// and NaN give the lowest 32-bit value).
t_atom_long truncateThrough32(double f);
// A float truncated toward zero to 64 bits; out of range saturates and NaN
// gives 0.
t_atom_long truncateTo64(double f);

// The debugging switch of the global object ("debug").
bool debuggingOn();

} // namespace tessel::builtins
