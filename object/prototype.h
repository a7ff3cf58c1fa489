// Inside view of class prototypes: the step registration runs for each
// class attribute, and the copy of the defaults a given dictionary lacks.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::object {

// Stores the attribute's "default" (or "defaultname") value in the class
// prototype under the attribute's name; nothing without either.
void prototypeStep(t_class *c, t_object *attr);
// Copies into d the prototype entries it lacks (owned objects as clones).
void prototypeCopyMissing(t_dictionary *d, t_class *c);

// A box dictionary whose maker puts its class defaults off ends the keys it
// was read with by "#jbox_readkeys_end" of 2 (1 otherwise): its maker knows
// that each default is the value the box starts with, and the defaults are
// copied in, after the mark as always, only when something asks for them
// (mergeDeferredDefaults). The mark goes with the rest of the box's making.
constexpr t_atom_long kDefaultsPutOff = 2;
bool defaultsDeferred(t_dictionary *d);
// Copies the put-off class defaults of c into d now, and the mark says so;
// nothing for a dictionary whose defaults are not put off.
void mergeDeferredDefaults(t_dictionary *d, t_class *c);

// While one lives on the main thread (a patcher file's boxes being made),
// the values the older form gives a class's defaults (each prototype value,
// or its attribute's "legacydefault" in its place) are read once per class
// for every box that takes them, instead of from the attributes again for
// each box: neither the prototype nor its attributes change while a file's
// boxes are made, as the current form's put-off defaults also hold.
// Scopes nest (an abstraction's file read inside a box's making); what was
// read goes when the outermost ends.
class ClassDefaultsDecidedOnce {
public:
    ClassDefaultsDecidedOnce();
    ~ClassDefaultsDecidedOnce();
    ClassDefaultsDecidedOnce(const ClassDefaultsDecidedOnce &) = delete;
    ClassDefaultsDecidedOnce &operator=(const ClassDefaultsDecidedOnce &) = delete;

private:
    bool active_;
};
// The outermost such scope running now on the main thread, 0 outside one
// (or on another thread): what a layer above reads once per class while it
// lives keys on it.
uint64_t classDefaultsDecidedScope();

} // namespace tessel::object
