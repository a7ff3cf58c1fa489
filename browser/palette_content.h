// The palette window's content as the runtime knows it: the object classes
// of its registry and of the plug-ins it finds on the search path, grouped
// by the object data's categories, each in a colour of its own. Main
// thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::browser {

// The most categories a palette shows (one tab each).
constexpr int kPaletteMostCategories = 6;

// A new dictionary of the palette's form ("categories": an array of
// dictionaries with "name", "color", "primary_classes" (interface
// objects) and "secondary_classes" (the others)); the caller frees it.
t_dictionary *palette_knowncontent();

} // namespace tessel::browser
