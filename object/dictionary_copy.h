// A partial copy of a dictionary for the box layer, which keeps the keys a
// box was read with and leaves out those the object layer added after them.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::object {

// Copies src's entries in key order into dest as dictionary_clone copies
// them, leaving out the keys of the null-terminated skip list and stopping
// before the key until (null: every entry).
void dictionaryCopyUntil(t_dictionary *src, t_dictionary *dest, t_symbol *until, t_symbol *const *skip);
// The same copy into a new dictionary, which makes the copied entries in
// its own block. Null without memory.
t_dictionary *dictionaryNewCopyUntil(t_dictionary *src, t_symbol *until, t_symbol *const *skip);

} // namespace tessel::object
