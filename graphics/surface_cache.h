// The referenced-surface cache: one shared surface per image file, keyed by
// the file's name and folder. It holds no reference of its own, so an entry
// lives exactly as long as its surface.
#pragma once

#include "tessel/graphics/surface.h"

namespace tessel::graphics {

// Drops the key when it still names this surface.
void surfaceCacheForget(t_symbol *key, t_jsurface *s);

} // namespace tessel::graphics
