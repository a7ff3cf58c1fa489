// The patcher's object-format keys in its dictionary: the default colours
// of its boxes. The patcher writes back what it was read with, so a file
// keeps them through every read and save.
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

// Applies the keys the dictionary holds to the patcher's format attributes
// and remembers which they were; the fill keys are kept as read.
void readFormatKeys(t_jpatcher *x, t_dictionary *d);
// Writes the remembered keys with the attributes' current values.
void writeFormatKeys(t_jpatcher *x, t_dictionary *d);
// Frees what readFormatKeys kept.
void freeFormatKeys(t_jpatcher *x);

} // namespace tessel::patcher
