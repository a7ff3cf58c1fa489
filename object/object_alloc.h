// Inside view of object allocation: object_alloc with room for bytes after
// the instance, for objects that keep a small variable part in their own block.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::object {

// As object_alloc, the block extra bytes longer. The instance is cleared as
// object_alloc clears it; the extra bytes, which start at the class's
// instance size, are left for the caller to fill.
void *objectAllocWithExtra(t_class *c, uint64_t extra);
// The same in a kernel block that makeBlock(holder, bytes) makes (a held
// block of a read's region), or in a block of its own when it makes none.
void *objectAllocWithExtraIn(t_class *c, uint64_t extra, char *(*makeBlock)(void *holder, uint64_t bytes),
                             void *holder);

} // namespace tessel::object
