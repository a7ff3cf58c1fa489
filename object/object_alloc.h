// Inside view of object allocation: object_alloc with room for bytes after
// the instance, for objects that keep a small variable part in their own block.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::object {

// As object_alloc, the block extra bytes longer (cleared with the instance
// unless the class keeps its bytes). The extra bytes start at the class's
// instance size.
void *objectAllocWithExtra(t_class *c, uint64_t extra);

} // namespace tessel::object
