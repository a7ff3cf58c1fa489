// What the files of the box layer share: telling a box from other objects,
// the common attributes, the keys a box writes, and the box classes the
// patcher layer registers.
#pragma once

#include "tessel/box/jbox.h"
#include "tessel/kernel/types.h"

namespace tessel::box {

// The box record of an object whose class was declared with
// jbox_initclass, or null.
t_jbox *asBox(void *x);
// Marks the class as one whose instances begin with a t_jbox.
void markBoxClass(t_class *c);

// Declares the common box attributes on a box class.
void declareBoxAttributes(t_class *c);
// The keys a box writes from its current state, in the order a new box
// writes them.
bool isBoxKey(t_symbol *key);
// Writes the box's entry: the keys it was made with, in their order, with
// the current values of its box keys; then the box keys and saved class
// attributes it did not have.
t_max_err boxAppendToDictionary(t_jbox *b, t_dictionary *d);
// The class name a box writes and answers as "tesselclass".
t_symbol *boxClassName(t_jbox *b);

// The box classes of this layer, registered by the patcher layer's set-up.
void objectBoxInitClass();
void placeholderInitClass();

// An object box's conversion of the older arguments (x, y, width, font,
// then the box text) into box keys.
void objectBoxFromLegacyArgs(t_dictionary *d, t_symbol *word, t_atom_long argc, t_atom *argv);

} // namespace tessel::box
