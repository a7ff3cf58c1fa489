// The steps a box class's constructor takes once its record's own fields
// are set, in one place: the box part from the box dictionary, the saved
// attributes, and the box made ready. Main thread only.
#pragma once

#include <cstdint>

#include "tessel/box/jbox.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/object.h"

namespace tessel::box {

// The optional steps, as bits: the style from the dictionary again before
// the saved attributes (for the boxes whose own fields can hide what
// jbox_new's style gave), and the attributes' set flags cleared after them
// (so that nothing read from the file counts as set by the user).
enum BoxMakingStep : uint32_t {
    kBoxRestyle = 1u << 0,
    kBoxClearSetFlags = 1u << 1,
};

// Makes the box part of the new record `b` (whose fields are set) with
// `flags`, applies the dictionary `d` as the steps ask, and makes the box
// ready. When jbox_new fails the record is freed (its free method sees the
// fields as they were set) and the answer is false.
bool finishNewBox(t_jbox *b, int32_t flags, uint32_t steps, t_dictionary *d, t_atom_long argc, t_atom *argv);

// A new box of class `c` from its dictionary argument, or null without one
// or when the box cannot be made. `init` sets the record's own fields before
// the box part is made. The record begins with its t_jbox, as every box's.
template <class Box, class Init>
Box *newBoxFromDictionary(t_class *c, int32_t flags, uint32_t steps, t_atom_long argc, t_atom *argv, Init init) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d || !c) return nullptr;
    auto *x = static_cast<Box *>(object_alloc(c));
    if (!x) return nullptr;
    init(x);
    return finishNewBox(reinterpret_cast<t_jbox *>(x), flags, steps, d, argc, argv) ? x : nullptr;
}

} // namespace tessel::box
